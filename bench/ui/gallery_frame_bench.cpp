// gallery-frame: the median time of one offscreen frame of the widget gallery at 1080 × 1920
// (layout, world, every canvas drawn into the frame picture, all of it painted again rather than
// only what changed), on one core.
// `gallery-frame --screenshot FILE` also writes the last frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gallery/gallery.h"
#include "engine/testing/harness.h"

int main(int argc, char** argv) {
  std::string shot;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--screenshot") == 0) shot = argv[i + 1];
  engine::testing::Harness h;
  engine::gallery::register_gallery_components();
  h.load_scene(engine::gallery::kSceneName);
  h.step_frames(29);  // with the first, 30 frames warm the glyph and layout caches
  std::vector<double> ms;
  for (int i = 0; i < 200; ++i) {
    h.screen().repaint_all();
    auto t0 = std::chrono::steady_clock::now();
    h.step_frames();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  if (!shot.empty()) h.screenshot(shot);
  std::printf("gallery-frame-p90: %.3f ms\n", ms[ms.size() * 9 / 10]);
  std::printf("gallery-frame-min: %.3f ms\n", ms.front());
  std::printf("gallery-frame: %.3f ms\n", ms[ms.size() / 2]);
}
