/*
 * Checks how a sprite gets its slicing borders and what they do to the picture when it is
 * stretched. The first test loads a sprite through the resources, draws it sliced at several sizes
 * and compares the four corners in the frame with those of the source picture. The second writes
 * its own picture and border files, loads them directly, and expects a malformed border file to
 * raise an error that names the file and the fault.
 */
#include <array>
#include <fstream>
#include <string>

#include "engine/core/resources.h"
#include "tests/engine_ui/ui_test_support.h"
#include "tests/support/temp_dir.h"

namespace ui_test {

using SpriteBorder = HarnessTest;

TEST_F(SpriteBorder, AResourceSpriteSlicesByItsBorderFileAndKeepsItsCorners) {
  auto sprite = Resources::instance().load<Sprite>("UI/Panels/sticker");
  ASSERT_TRUE(sprite && sprite->image);
  const render::Insets b = sprite->border;
  EXPECT_EQ((std::array{b.left, b.top, b.right, b.bottom}), (std::array{40.f, 32.f, 40.f, 36.f}));
  EXPECT_EQ(Services::shared().sprite("UI/Panels/sticker")->border.left, 40);

  // Drawn over nothing at all, the frame holds exactly the picture's pixels where it copies them.
  h_.screen().clear_color = {0, 0, 0, 0};
  const render::Image& pic = *sprite->image;
  const int W = pic.width(), H = pic.height();
  // Each size has room for the fixed corners, which take 40 + 40 across and 32 + 36 down. The
  // tightest, 120 x 80, leaves 40 x 12 for the stretched middle.
  const Vec2 sizes[] = {{120, 80}, {300, 90}, {640, 400}, {200, 80}};
  for (Vec2 size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
    Node& c = add_canvas(h_.scene(), "c");
    Node& n = add_box(c, "sticker", {540, 960}, size);
    auto& img = *n.get_component<Image>();
    img.sprite = sprite;
    img.type = ImageType::Sliced;
    h_.step_frames();
    // The box is centred on (540, 960) and its sides are even, so the halves are exact: 300 x 90
    // covers x 390 to 690 and y 915 to 1005, the far edges exclusive.
    const int x0 = 540 - static_cast<int>(size.x) / 2, y0 = 960 - static_cast<int>(size.y) / 2;
    const int x1 = x0 + static_cast<int>(size.x), y1 = y0 + static_cast<int>(size.y);
    int wrong = 0;
    auto compare = [&](int fx, int fy, int px, int py) { wrong += !(h_.screen().frame().at(fx, fy) == pic.at(px, py)); };
    // The loop limits are the sprite's own borders: 32 rows at the top, 36 at the bottom, 40
    // columns on either side.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 40; ++x) {
        compare(x0 + x, y0 + y, x, y);                          // top left
        compare(x1 - 40 + x, y0 + y, W - 40 + x, y);            // top right
      }
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 40; ++x) {
        compare(x0 + x, y1 - 36 + y, x, H - 36 + y);            // bottom left
        compare(x1 - 40 + x, y1 - 36 + y, W - 40 + x, H - 36 + y);  // bottom right
      }
    EXPECT_EQ(wrong, 0);
    c.destroy();
    // The destroyed canvas goes at the end of a frame, so this step keeps it out of the next
    // size's picture.
    h_.step_frames();
  }
}

TEST(SpriteBorderFile, AMalformedBorderFileIsAnErrorNamingIt) {
  const auto dir = test_support::temp_dir() / "sprite-borders";
  std::filesystem::create_directories(dir);
  const auto png = dir / "card.png";
  render::Image(64, 32, Color::white()).save_png(png.string());
  auto withBorder = [&](const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the sprite is loaded.
    std::ofstream(dir / "card.border") << text;
    return Sprite::load_resource(png, "card");
  };
  struct Case {
    const char* text;
    const char* says;
  };
  // Values are in the order left, top, right, bottom. The last row therefore fails on height: 20 +
  // 20 is more than the picture's 32 pixels.
  const Case bad[] = {
      {"12 12 12", "found 3"},
      {"1 2 3 4 5", "found 5"},
      {"", "found 0"},
      {"8 8 eight 8", "\"eight\""},
      {"8 -8 8 8", "\"-8\""},
      {"8 8.5 8 8", "\"8.5\""},
      {"40 0 30 0", "do not fit"},  // 70 across a 64 pixel picture
      {"0 20 0 20", "do not fit"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    try {
      withBorder(c.text);
      // Reached only when the load did not throw, which would otherwise let a bad file pass
      // unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const ResourceError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find((dir / "card.border").string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // Comments and line breaks are fine; without the file there are no borders.
  auto good = withBorder("# left top right bottom\n10 4\n 12 6 # pixels\n");
  EXPECT_EQ((std::array{good->border.left, good->border.top, good->border.right, good->border.bottom}),
            (std::array{10.f, 4.f, 12.f, 6.f}));
  std::filesystem::remove(dir / "card.border");
  EXPECT_EQ(Sprite::load_resource(png, "card")->border.left, 0);
}

}  // namespace ui_test
