#pragma once
// An engine on a fake clock with a screen and input, plus helpers that build UI nodes and act
// as a finger.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"

namespace ui_test {

using namespace engine;
using namespace engine::ui;

class UiFixture : public ::testing::Test {
 protected:
  static constexpr Microseconds kFrame = 16'667;
  explicit UiFixture(int w = 1080, int h = 1920) : screen_(engine_, input_, w, h) {}

  FakeClock frame_clock_{0};
  FakeClock wall_clock_{1'700'000'000'000'000};
  Engine engine_{{&frame_clock_, &wall_clock_}};
  input::Input input_;
  Screen screen_;

  Scene& scene() {
    if (!scene_) scene_ = &engine_.scene_manager().create_scene("test");
    return *scene_;
  }
  void step() {
    frame_clock_.advance(kFrame);
    engine_.step();
    input_.begin_frame();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  Node& canvas(const std::string& name, int sorting = 0) {
    Node& n = scene().create_node(name);
    n.add_component<RectTransform>();
    n.add_component<Canvas>().sorting_order = sorting;
    n.add_component<CanvasScaler>();
    return n;
  }
  // A node with a fixed-size rect; `center` is its centre in screen pixels of a 1080 × 1920
  // canvas at scale 1 (y down), which is how the tests think.
  Node& box(Node& parent, const std::string& name, Vec2 center, Vec2 size, bool withImage = true) {
    Node& n = parent.create_child(name);
    auto& rt = n.add_component<RectTransform>();
    rt.place({0, 1}, size, {center.x, -center.y});
    rt.pivot = {0.5f, 0.5f};
    if (withImage) n.add_component<Image>();
    return n;
  }
  // A vertical scroll view (box placed as above) whose content, `contentHeight` tall, hangs
  // from its top edge.
  ScrollRect& scroll_view(Node& parent, Vec2 center, Vec2 size, float contentHeight) {
    Node& view = box(parent, "view", center, size);
    auto& sr = view.add_component<ScrollRect>();
    Node& content = view.create_child("content");
    auto& crt = content.add_component<RectTransform>();
    crt.anchor_min = {0, 1};
    crt.anchor_max = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.size_delta = {0, contentHeight};
    sr.content = &crt;
    return sr;
  }
  void press(Vec2 p) {
    input_.mouse_button(true, p);
    step();
  }
  void move(Vec2 p) {
    input_.mouse_moved(p);
    step();
  }
  void release(Vec2 p) {
    input_.mouse_button(false, p);
    step();
  }
  void tap(Vec2 p) {
    press(p);
    release(p);
  }
  void drag(Vec2 from, Vec2 to, int moves = 6) {
    press(from);
    for (int i = 1; i <= moves; ++i) move(from + (to - from) * (static_cast<float>(i) / moves));
  }

 private:
  Scene* scene_ = nullptr;
};

}  // namespace ui_test
