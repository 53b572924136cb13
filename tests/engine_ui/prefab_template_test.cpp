// UI nodes from prefabs: the rect shorthands and a template instantiated by its resource path.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/resources.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/widgets.h"
#include "tests/engine_ui/ui_test_support.h"

namespace {

using namespace ui_test;

class UiPrefabs : public HarnessTest {
 protected:
  // A resource folder of the tests' own beside the game's, for a template whose look they pin.
  void SetUp() override {
    register_ui_components();
    // The resource roots belong to one shared instance, so the old list is kept here and put back
    // in TearDown; otherwise the extra folder would leak into later tests.
    saved_roots_ = engine::Resources::instance().roots();
    auto roots = saved_roots_;
    roots.push_back(std::string(TRAMZO_SOURCE_DIR) + "/tests/fixtures/ui-templates");
    engine::Resources::instance().set_roots(roots);
  }
  void TearDown() override { engine::Resources::instance().set_roots(saved_roots_); }
  // A 1000 × 800 panel at (40, 100) on the canvas, for the children under test.
  Node& frame_node() {
    Node& root = add_canvas(h_.scene(), "Canvas");
    Node& frame = root.create_child("Frame");
    // Offsets from the anchor count y upwards, so -100 from the top-left corner means 100 down the
    // screen. The pivot set next is the same corner, which makes the offset that of the frame's
    // own top-left.
    frame.add_component<RectTransform>().place({0, 1}, {1000, 800}, {40, -100});
    frame.get_component<RectTransform>()->pivot = {0, 1};
    return frame;
  }

  std::vector<std::filesystem::path> saved_roots_;
};

// One case: the JSON keys spliced into a node, and the screen rect they must give inside the frame
// at (40, 100).
struct Placement {
  const char* keys;
  render::RectF on_screen;
};

TEST_F(UiPrefabs, RectAndStretchPlaceTheNodeInItsParent) {
  const Placement cases[] = {
      {R"("rect": [10, 20, 300, 50])", {50, 120, 300, 50}},  // from the parent's top-left, y down
      {R"("rect": [-30, 0, 60, 60])", {10, 100, 60, 60}},
      {R"("stretch": [])", {40, 100, 1000, 800}},
      {R"("stretch": [10, 20, 30, 40])", {50, 140, 960, 740}},  // left, bottom, right, top
  };
  Node& frame = frame_node();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Node& node = Prefab::parse(std::string(R"({"name": "Box", )") + c.keys + "}", "Box")->instantiate(&frame);
    h_.step_frames();
    const render::RectF r = node.get_component<RectTransform>()->screen_rect();
    // The frame's corner is added to the shorthand: [10, 20, 300, 50] lands at (50, 120). For the
    // last stretch case the width is 1000 - 10 - 30 = 960 and the height 800 - 20 - 40 = 740.
    EXPECT_NEAR(r.x, c.on_screen.x, 0.01);
    EXPECT_NEAR(r.y, c.on_screen.y, 0.01);
    EXPECT_NEAR(r.w, c.on_screen.w, 0.01);
    EXPECT_NEAR(r.h, c.on_screen.h, 0.01);
    // The shorthand must give the node a single RectTransform, not a second one beside it.
    EXPECT_EQ(node.get_components<RectTransform>().size(), 1u);
    // Each case removes its node, so the next starts with an empty frame.
    node.destroy();
    h_.step_frames();
  }
}

TEST_F(UiPrefabs, AMalformedRectNamesTheNodeAndWhatItWants) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("rect": [1, 2, 3])", "\"rect\": [x, y, w, h]"},
      {R"("rect": "wide")", "\"rect\": [x, y, w, h]"},
      {R"("stretch": [1, 2])", "\"stretch\": [] or [left, bottom, right, top]"},
      {R"("stretch": [1, 2, 3, "top"])", "expected a number"},
  };
  Node& frame = frame_node();
  for (const auto& [keys, says] : cases) {
    SCOPED_TRACE(keys);
    try {
      // Parsing and instantiating share the try block, so the error may come from either step. The
      // second argument is the prefab name that the message has to repeat.
      Prefab::parse(std::string(R"({"name": "Box", )") + keys + "}", "Boxes")->instantiate(&frame);
      ADD_FAILURE() << "accepted";
    } catch (const PrefabError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("prefab Boxes: node Box"), std::string::npos) << text;
      EXPECT_NE(text.find(says), std::string::npos) << text;
    }
  }
  // A refused prefab must not leave a half-built node behind in the parent.
  EXPECT_EQ(frame.child_count(), 0u);
}

TEST_F(UiPrefabs, ATemplateIsOneCallAwayAndEveryCopyIsItsOwn) {
  Node& frame = frame_node();
  Node& first = instantiate_prefab("Samples/Card", &frame);
  Node& second = instantiate_prefab("Samples/Card", &frame);
  first.find("Text")->get_component<Text>()->set_text("ﻢﯾﺮﺑ");
  // Moving this copy well below the first keeps the two cards apart, so the pixels sampled for one
  // never belong to the other.
  second.get_component<RectTransform>()->set_anchored_position({220, -500});
  h_.step_frames(2);

  // The text set on the first copy must not reach the second, or the two would share state.
  EXPECT_EQ(second.find("Text")->get_component<Text>()->text(), "");
  const render::RectF r = first.get_component<RectTransform>()->screen_rect();
  EXPECT_NEAR(r.x, 40, 0.01);
  EXPECT_NEAR(r.y, 100, 0.01);
  EXPECT_NEAR(r.w, 440, 0.01);
  EXPECT_NEAR(r.h, 120, 0.01);
  // The dark card is drawn where the prefab puts it, with the white label in its middle.
  const render::Image& shot = h_.screen().frame();
  // This point is 20 pixels inside the card's left edge, clear of the area where the label is
  // counted.
  const Pixel card = shot.at(60, 160);
  EXPECT_EQ(card.r, 0x2b);
  EXPECT_EQ(card.b, 0x50);
  // Counts bright pixels instead of matching glyph shapes: more than 50 of the 7200 in this area
  // is enough to show that the label was drawn.
  int white = 0;
  for (int y = 130; y < 190; ++y)
    for (int x = 200; x < 320; ++x) white += shot.at(x, y).g > 200;
  EXPECT_GT(white, 50);
  // The empty copy shows its card but no label.
  int lit = 0;
  for (int y = 530; y < 590; ++y)
    for (int x = 160; x < 320; ++x) lit += shot.at(x, y).g > 200;
  EXPECT_EQ(lit, 0);
  EXPECT_EQ(shot.at(180, 560).r, 0x2b);
}

}  // namespace

namespace {

using namespace ui_test;

// Counts its calls, so a test can see whether a click bound in a prefab arrived. The name given in
// reflect is the one the JSON binding uses for the method.
class Chime : public Component {
 public:
  int rings = 0;
  void ring() { ++rings; }
  static void reflect(Reflection<Chime>& r) { r.method("Ring", &Chime::ring); }
};

TEST_F(UiPrefabs, AButtonCallsWhatThePrefabBindsToItsClickAfterItsCodeListeners) {
  // The prefab refers to this component by name, so it is registered before the JSON is parsed.
  register_component<Chime>("Chime");
  Node& frame = frame_node();
  Node& panel = Prefab::parse(R"({"name": "Panel", "rect": [0, 0, 1000, 800],
      "components": [ {"type": "Chime"} ],
      "children": [ {"name": "Ring", "rect": [100, 100, 300, 120],
        "components": [ {"type": "Image"},
          {"type": "Button", "fields": {"on_click": [{"node": "", "component": "Chime", "method": "Ring"}]}} ]} ]})",
                              "Panel")
                    ->instantiate(&frame);
  auto& chime = *panel.get_component<Chime>();
  // Starts at -1 so that a listener that never ran differs from one that ran before the first ring
  // and saw 0.
  int ringsSeenByCode = -1;
  panel.find("Ring")->get_component<Button>()->on_click.connect([&] { ringsSeenByCode = chime.rings; });
  h_.step_frames();
  h_.tap("Canvas/Frame/Panel/Ring");
  // The Chime that rings sits on Panel, while the button is on its child. The listener added in
  // code ran first and saw 0 rings; the prefab's binding then made it 1.
  EXPECT_EQ(chime.rings, 1);
  EXPECT_EQ(ringsSeenByCode, 0);
  // Switching the button off must stop the prefab's binding as well, so the count stays at 1.
  panel.find("Ring")->get_component<Button>()->interactable = false;
  h_.tap("Canvas/Frame/Panel/Ring");
  EXPECT_EQ(chime.rings, 1);
}

}  // namespace
