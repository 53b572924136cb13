#pragma once
// The widget gallery's frame, the yardstick other frame benchmarks are measured against in the
// same run: the gallery loaded and warmed in a harness, then frames painted whole, each timed.

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/gallery/gallery.h"
#include "engine/testing/harness.h"

namespace bench_support {

inline double MillisecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Loads the gallery into `h`; with the first, 30 frames warm the glyph and layout caches.
inline void LoadGallery(engine::testing::Harness& h) {
  engine::gallery::register_gallery_components();
  h.load_scene(engine::gallery::kSceneName);
  h.step_frames(29);
}

// `count` frames of the loaded gallery, each painted whole; their times in ms, sorted.
inline std::vector<double> FullGalleryFrames(engine::testing::Harness& h, int count = 200) {
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    h.screen().repaint_all();
    const auto t0 = std::chrono::steady_clock::now();
    h.step_frames();
    ms.push_back(MillisecondsSince(t0));
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

}  // namespace bench_support
