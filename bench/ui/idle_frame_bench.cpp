// idle-frame: how much of a full frame of the widget gallery a frame costs when nothing on the
// screen changed (headline: unchanged / full, goal at most 0.05), and when only the music switch
// moved (goal at most 0.2). The three kinds of frame are interleaved in one run, so that they
// meet the same caches and the same machine load; each figure is the median of its frames.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/ui/gallery_frames.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace {
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long long pixels(const std::vector<engine::render::RectI>& regions) {
  long long n = 0;
  for (const auto& r : regions) n += static_cast<long long>(r.x1 - r.x0) * (r.y1 - r.y0);
  return n;
}
}  // namespace

int main() {
  engine::testing::Harness h;
  bench_support::LoadGallery(h);
  auto* toggle = h.node("Gallery/Controls/Music/Switch").get_component<engine::ui::Toggle>();
  auto* knob = h.node("Gallery/Controls/Music/Switch/Knob").get_component<engine::ui::RectTransform>();
  const engine::Vec2 on = knob->anchored_position(), off{on.x - 62, on.y};

  auto timed = [&h] {
    const auto t0 = std::chrono::steady_clock::now();
    h.step_frames();
    return bench_support::MillisecondsSince(t0);
  };
  std::vector<double> full, unchanged, switched;
  long long unchanged_pixels = 0, switch_pixels = 0;
  for (int i = 0; i < 200; ++i) {
    h.screen().repaint_all();
    full.push_back(timed());
    unchanged.push_back(timed());
    unchanged_pixels = std::max(unchanged_pixels, pixels(h.screen().repainted_regions()));
    // The switch flips and its knob slides to the other end, as a player's tap leaves it.
    toggle->set_is_on(!toggle->is_on());
    knob->set_anchored_position(toggle->is_on() ? on : off);
    switched.push_back(timed());
    switch_pixels = std::max(switch_pixels, pixels(h.screen().repainted_regions()));
  }
  const double f = median(full), u = median(unchanged), s = median(switched);
  std::printf("idle-frame-full: %.3f ms\n", f);
  std::printf("idle-frame-unchanged: %.3f ms\n", u);
  std::printf("idle-frame-switch: %.3f ms\n", s);
  std::printf("idle-frame-unchanged-repainted: %lld px\n", unchanged_pixels);
  std::printf("idle-frame-switch-repainted: %lld px\n", switch_pixels);
  std::printf("idle-frame-switch-ratio: %.4f\n", s / f);
  std::printf("idle-frame: %.4f\n", u / f);
}
