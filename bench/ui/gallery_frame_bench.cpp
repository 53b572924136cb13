// gallery-frame: the median time of one offscreen frame of the widget gallery at 1080 × 1920
// (layout, world, every canvas drawn into the frame picture, all of it painted again rather than
// only what changed), on one core.
// `gallery-frame --screenshot FILE` also writes the last frame.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ui/gallery_frames.h"

int main(int argc, char** argv) {
  std::string shot;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--screenshot") == 0) shot = argv[i + 1];
  engine::testing::Harness h;
  bench_support::LoadGallery(h);
  const std::vector<double> ms = bench_support::FullGalleryFrames(h);
  if (!shot.empty()) h.screenshot(shot);
  std::printf("gallery-frame-p90: %.3f ms\n", ms[ms.size() * 9 / 10]);
  std::printf("gallery-frame-min: %.3f ms\n", ms.front());
  std::printf("gallery-frame: %.3f ms\n", ms[ms.size() / 2]);
}
