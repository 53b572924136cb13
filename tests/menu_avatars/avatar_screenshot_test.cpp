// Pictures of the avatar screens as the player sees them (see tests/support/screenshots.h): the
// avatar page with owned, priced and locked tiles, and the editor with a composed face.
#include <string>

#include "menu/avatars/ChangeAvatarController.h"
#include "tests/menu_avatars/avatars_fixture.h"
#include "tests/support/screenshots.h"

namespace avatars_test {
namespace {

class AvatarScreenshots : public AvatarsTest {
 protected:
  void SetUp() override {
    AvatarsTest::SetUp();
    folder_ = test_support::screenshot_folder("menu_avatars");
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("avatars_" + name + ".png")); }
  engine::Color of(const std::string& path) { return test_support::pixel_at(h_, h_.centre(path)); }
  // Lets every picture arrive from the back end.
  void settle_pictures() { run_seconds(3); }
  std::filesystem::path folder_;
};

TEST_F(AvatarScreenshots, TheAvatarPageWithOwnedPricedAndLockedTiles) {
  player(5, 800);
  // The free cat is worn.
  auto& data = DataManager::gameData();
  data.user.avatar = data.avatars.front().image;
  open_avatar_page();
  h_.tap(kPage + "/Frame/Grid/Avatar 404");
  settle_pictures();
  save("page");
  const std::string grid = kPage + "/Frame/Grid/";
  EXPECT_EQ(h_.text(grid + "Avatar 403/Badge/Text"), "<sprite=1>250");
  EXPECT_EQ(h_.text(grid + "Avatar 407/Badge/Text"), "<sprite=2>6");
  EXPECT_GT(test_support::brightness(of(kPage + "/Frame")), 0.9f) << "the white card";
  const engine::Vec2 pill = h_.centre(grid + "Avatar 403/Badge");
  EXPECT_LT(test_support::brightness(test_support::pixel_at(h_, {pill.x - 58, pill.y})), 0.35f) << "the dark pill";
  EXPECT_TRUE(shown(grid + "Avatar 401/Current")) << "the worn mark";
  // The pick (the lion) shows large in the preview, not the placeholder's pale lilac disc.
  EXPECT_LT(of(kPage + "/Frame/Stage/Preview/Picture").b, 0.5f);
}

TEST_F(AvatarScreenshots, TheAvatarEditorWithAComposedFace) {
  player(3, 500);
  open_editor();
  auto& editor = *h_.node(kEditor).get_component<::Controllers::ChangeAvatarController>();
  // A face of parts from every list, the hair coloured, then the glasses tab open.
  const auto& parts = DataManager::gameData().AvatarObj;
  ASSERT_EQ(parts.size(), 5u);
  for (std::size_t p = 0; p < parts.size(); ++p) editor.SetObj(parts[p].at(p % parts[p].size()));
  editor.seceltedObjPos = ::Controllers::ChangeAvatarController::AvObj::Brain;
  editor.SetObjColor("E25822");
  h_.tap(kEditor + "/Parts/Tabs/Glasses");
  settle_pictures();
  save("editor");
  EXPECT_GT(test_support::brightness(of(kEditor + "/Parts")), 0.85f) << "the white parts card";
  EXPECT_TRUE(shown(kEditor + "/Parts/Colors"));
  EXPECT_TRUE(shown(kEditor + "/Stage/Face/Glasses"));
}

}  // namespace
}  // namespace avatars_test
