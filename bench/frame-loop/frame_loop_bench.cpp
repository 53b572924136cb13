// frame-loop: CPU time of one engine frame for a scene of 10,000 nodes with 2,000 updating
// components and 1,000 running tweens, measured as the thread's CPU time per frame.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/core.h"

namespace {

// Must equal the size of the tree built in main, which is checked after the run; the component and
// tween loops also index by it.
constexpr int kNodes = 10'000;
constexpr int kUpdating = 2'000;
constexpr int kTweening = 1'000;
constexpr int kWarmupFrames = 60;
constexpr int kMeasuredFrames = 600;

class Drift : public engine::Component {
 public:
  float speed = 30.0f;
  void update() override {
    auto& t = transform();
    t.set_local_rotation(t.local_rotation() + speed * delta_time());
    const engine::Vec2 p = t.local_position();
    t.set_local_position({p.x + delta_time(), p.y});
  }
};

// CPU time of the calling thread only, so time spent waiting or on other threads is not counted.
// Only differences between two calls are used.
double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

}  // namespace

int main() {
  engine::Log::set_console_level(engine::LogLevel::Warning);
  engine::FakeClock frame_clock, wall_clock;
  engine::Engine engine({&frame_clock, &wall_clock});
  engine::Scene& scene = engine.scene_manager().create_scene("bench");

  // 100 roots, each with 9 groups of 10 leaves plus the group nodes: 100 · (1 + 9 · 11) = 10,000.
  std::vector<engine::Node*> nodes;
  nodes.reserve(kNodes);
  for (int r = 0; r < 100; ++r) {
    engine::Node& root = scene.create_node("root" + std::to_string(r));
    nodes.push_back(&root);
    for (int g = 0; g < 9; ++g) {
      engine::Node& group = root.create_child("group" + std::to_string(g));
      nodes.push_back(&group);
      for (int l = 0; l < 10; ++l) nodes.push_back(&group.create_child("leaf" + std::to_string(l)));
    }
  }
  // Indices 0, 5, ... 9995. Each root starts a block of 100 entries, so all roots drift and carry
  // their subtrees along.
  for (int i = 0; i < kUpdating; ++i) nodes[static_cast<std::size_t>(i) * 5]->add_component<Drift>();
  for (int i = 0; i < kTweening; ++i) {
    // Indices 3, 13, ... 9993 are never multiples of 5, so no node has both a tween and a Drift
    // writing its position.
    engine::Node& n = *nodes[static_cast<std::size_t>(i) * 10 + 3];
    // Durations spread from 1.0 to 1.6 keep the tweens from all turning round together; endless
    // loops keep their number constant, which the check after the run relies on.
    engine.tweens()
        .local_move(n, {100.0f, 50.0f}, 1.0f + static_cast<float>(i % 7) * 0.1f)
        .set_ease(engine::Ease::InOutSine)
        .set_loops(engine::kEndless, engine::LoopType::Yoyo);
  }

  std::vector<double> frame_ms;
  frame_ms.reserve(kMeasuredFrames);
  for (int f = 0; f < kWarmupFrames + kMeasuredFrames; ++f) {
    // Advanced by the same amount before each step, outside the timed span.
    frame_clock.advance(16'667);
    const double begin = thread_cpu_ms();
    engine.step();
    const double spent = thread_cpu_ms() - begin;
    if (f >= kWarmupFrames) frame_ms.push_back(spent);
  }
  // A scene that shrank would give figures for less work, so the run fails without printing any.
  if (scene.node_count() != kNodes || engine.tweens().count() != kTweening) {
    std::fprintf(stderr, "frame-loop: the scene lost nodes or tweens (%zu nodes, %zu tweens)\n", scene.node_count(),
                 engine.tweens().count());
    return 1;
  }

  std::sort(frame_ms.begin(), frame_ms.end());
  // Needs the sorted list; the position is rounded down. With 600 frames, 0.95 gives 569.05, so
  // index 569, and 0.5 gives index 299, the lower of the two middle values.
  const auto at = [&](double q) { return frame_ms[static_cast<std::size_t>(q * (frame_ms.size() - 1))]; };
  double sum = 0;
  for (double v : frame_ms) sum += v;
  std::printf("frame-loop-nodes: %d nodes\n", kNodes);
  std::printf("frame-loop-updating: %d components\n", kUpdating);
  std::printf("frame-loop-tweens: %d tweens\n", kTweening);
  std::printf("frame-loop-mean: %.4f ms\n", sum / frame_ms.size());
  std::printf("frame-loop-p95: %.4f ms\n", at(0.95));
  std::printf("frame-loop: %.4f ms\n", at(0.5));
  return 0;
}
