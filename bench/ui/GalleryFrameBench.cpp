// gallery-frame: the median time of one offscreen frame of the widget gallery at 1080 × 1920
// (layout, world, every canvas drawn into the frame picture), on one core.
// `gallery-frame --screenshot FILE` also writes the last frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/gallery/Gallery.h"
#include "engine/ui/Screen.h"

int main(int argc, char** argv) {
  std::string shot;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--screenshot") == 0) shot = argv[i + 1];
  engine::FakeClock clock(0);
  engine::Engine engine({&clock, nullptr});
  engine::input::Input input;
  engine::ui::Screen screen(engine, input, 1080, 1920);
  engine::gallery::register_gallery_scene(engine.scene_manager());
  engine.scene_manager().load(engine::gallery::kSceneName);
  auto frame = [&] {
    clock.advance(16'667);
    engine.step();
    input.begin_frame();
  };
  for (int i = 0; i < 30; ++i) frame();  // warm the glyph and layout caches
  std::vector<double> ms;
  for (int i = 0; i < 200; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  if (!shot.empty()) screen.frame().savePng(shot);
  std::printf("gallery-frame-p90: %.3f ms\n", ms[ms.size() * 9 / 10]);
  std::printf("gallery-frame-min: %.3f ms\n", ms.front());
  std::printf("gallery-frame: %.3f ms\n", ms[ms.size() / 2]);
}
