// A node kept across scene loads from inside a canvas is still placed and drawn by it.
#include "tests/engine_ui/ui_test_support.h"

namespace ui_test {

using KeptNode = HarnessTest;

TEST_F(KeptNode, ABarKeptFromInsideACanvasIsDrawnWhereItWasAfterASingleLoad) {
  h_.scenes().register_scene("menu", [](Scene& s) {
    Node& canvas = add_canvas(s, "Canvas");
    add_box(canvas, "Bar", {540, 100}, {1080, 200}).get_component<Image>()->color = Color::rgb(0xff0000);
    add_box(canvas, "Page", {540, 960}, {800, 800}).get_component<Image>()->color = Color::rgb(0x0000ff);
  });
  h_.scenes().register_scene("game", [](Scene& s) { s.create_node("empty"); });
  h_.load_scene("menu");
  // Bar must exist before it can be marked, so this comes after the menu load and before the load
  // that would drop it.
  h_.scenes().keep_across_loads(h_.node("Canvas/Bar"));
  h_.load_scene("game");
  h_.step_frames();
  const auto& frame = h_.screen().frame();
  EXPECT_EQ(frame.at(540, 100), (Pixel{255, 0, 0, 255}));
  // Page shared the canvas but was not kept, so its place shows the background.
  EXPECT_EQ(frame.at(540, 960), h_.screen().clear_color.premultiplied());
  // The old path still finds the bar; centre (540, 100) and size 1080 by 200 put its corner at the
  // origin.
  EXPECT_EQ(h_.node("Canvas/Bar").get_component<RectTransform>()->screen_rect(), (render::RectF{0, 0, 1080, 200}));
}

}  // namespace ui_test
