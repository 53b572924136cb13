// The gallery through the client's headless screenshot mode, and played with a finger.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/ClientOptions.h"
#include "app/ClientRunner.h"
#include "engine/audio/audio.h"
#include "engine/gallery/gallery.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/widgets.h"
#include "engine/testing/harness_fixture.h"

namespace {

using test_support::temp_dir;

// Text ink on the white card: any clearly grey or coloured pixel.
bool ink(engine::Pixel p) { return p.r < 200 && p.g < 200; }

// Columns [x0, x1) of row band [y0, y1) that hold dark (text) ink.
std::pair<int, int> inkSpan(const engine::render::Image& img, int y0, int y1, int x0 = 0, int x1 = -1) {
  if (x1 < 0) x1 = img.width();
  int lo = x1, hi = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (ink(img.at(x, y))) lo = std::min(lo, x), hi = std::max(hi, x);
  return {lo, hi};
}

TEST(GalleryScreenshot, HeadlessRunWritesWhatAPlayerWouldSee) {
  auto file = (temp_dir() / "gallery.png").string();
  std::filesystem::remove(file);
  std::ostringstream out, err;
  auto options = client::parse_client_options({"--headless", "--scene", "gallery", "--frames", "3", "--screenshot", file});
  ASSERT_EQ(client::run_client(options, out, err), 0) << err.str();
  auto img = engine::render::Image::load_png(file);
  ASSERT_EQ(img.width(), 1080);
  ASSERT_EQ(img.height(), 1920);
  // The card's Persian lines hug the right edge of the card (x ≈ 990) and the short mixed
  // sentence stops well before the left edge.
  auto heading = inkSpan(img, 250, 300, 60, 1020);
  EXPECT_GT(heading.second, 960);
  EXPECT_LT(heading.second, 1000);
  auto mixed = inkSpan(img, 390, 435, 60, 1020);
  EXPECT_GT(mixed.second, 960);
  EXPECT_GT(mixed.first, 500);
  // The violet background and the white cards are there.
  EXPECT_GT(img.at(10, 1000).b, 150);
  EXPECT_LT(img.at(10, 1000).g, 120);
  EXPECT_EQ(img.at(540, 300), (engine::Pixel{255, 255, 255, 255}));

  auto small = client::parse_client_options({"--headless", "--scene", "gallery", "--size", "540x960", "--screenshot", file});
  ASSERT_EQ(client::run_client(small, out, err), 0);
  EXPECT_EQ(engine::render::Image::load_png(file).width(), 540);

  auto bad = client::parse_client_options({"--headless", "--scene", "gallery", "--screenshot", (temp_dir() / "no/such/dir.png").string()});
  EXPECT_EQ(client::run_client(bad, out, err), 1);
  EXPECT_NE(err.str().find("cannot write picture"), std::string::npos) << err.str();
}

class GalleryPlay : public engine::testing::HarnessTest {
 protected:
  void SetUp() override {
    engine::gallery::register_gallery_components();
    h_.load_scene(engine::gallery::kSceneName);
    h_.step_frames(1);
  }
};

TEST_F(GalleryPlay, ButtonsAndSwitchesSound) {
  h_.tap("Gallery/BottomBar/Play");
  EXPECT_EQ(h_.audio().one_shots_played(), 1);
  // The music switch sounds too, and mutes the music.
  h_.tap("Gallery/Controls/Music/Switch");
  EXPECT_EQ(h_.audio().one_shots_played(), 2);
  EXPECT_TRUE(h_.audio().music_muted());
}

TEST_F(GalleryPlay, TheRankingListScrollsAndTheDropDownOpens) {
  auto* list = h_.scenes().find_component<engine::ui::RecyclingList>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->start_data_index(), 0);
  int before = list->end_data_index();
  EXPECT_GE(before, 2);
  h_.drag({540, 1650}, {540, 1400});
  h_.step_frames(60);
  EXPECT_GT(list->start_data_index(), 0);
  auto* dropdown = h_.scenes().find_component<engine::ui::Dropdown>();
  ASSERT_NE(dropdown, nullptr);
  h_.tap("Gallery/Controls/Dropdown");
  EXPECT_TRUE(dropdown->is_expanded());
}

// Picking an option in the opened list is what the closed box then shows.
TEST_F(GalleryPlay, TheDropDownShowsTheOptionTappedInItsList) {
  EXPECT_EQ(h_.text("Gallery/Controls/Dropdown/Caption"), "نفر اول");
  h_.tap("Gallery/Controls/Dropdown");
  h_.tap("Dropdown List/List/Item 2");
  EXPECT_EQ(h_.text("Gallery/Controls/Dropdown/Caption"), "نفر سوم");
  EXPECT_THROW(h_.node("Dropdown List"), engine::testing::HarnessError);  // the list closed
}

TEST_F(GalleryPlay, TypingGoesIntoTheTappedField) {
  EXPECT_THROW(h_.type("x"), engine::testing::HarnessError);
  h_.tap("Gallery/Controls/Username");
  h_.type("sara");
  EXPECT_EQ(h_.text("Gallery/Controls/Username/Text"), "sara");
}

}  // namespace
