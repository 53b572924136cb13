// A new player's first minutes against the real back end and room server: a guest account,
// the tutorial drawn through by people's drawings and judged by the real recogniser, then the
// final dialog's button bringing in the menu, which opens the match-making page the tutorial asked for.
#include <fstream>
#include <sstream>

#include "drawing/tutorial/TutorialController.h"
#include "tests/match_play/match_play_fixture.h"
#include "tools/finger/SyntheticFinger.h"
#include "tools/finger/TutorialHand.h"
#include "ui/menu/MenuController.h"

namespace match_play {
namespace {

using Project::Tutorial::TutorialController;

class FirstCompetition : public MatchPlayFixture {
 protected:
  static void SetUpTestSuite() { StartServers(QuickMatches("12")); }
  static void TearDownTestSuite() { StopServers(); }

  std::string SessionFile() {
    std::ifstream file(Kavlo::Helpers::GameData::path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(FirstCompetition, ThreeRecognisedDrawingsLeadFromTheTutorialToTheFirstCompetitionInTheMenu) {
  if (!finger::SyntheticFinger::HasDrawings()) GTEST_SKIP() << "no doodle folder to draw from";
  SignIn();
  ASSERT_FALSE(DataManager::gameData().localData.tutorialIsCompleted);

  // As the welcome screen opens it: loaded held, let in once ready.
  UiNavigationManager::LoadSceneData load = TutorialController::LoadTutorialScene();
  auto& host = h_.scenes().persistent_scene().create_node("Welcome flow").add_component<Host>();
  host.start_routine(UiNavigationManager::ActivateWhenLoaded(load));

  finger::TutorialHand hand;
  std::vector<std::string> said;
  hand.report = [&](const std::string& line) { said.push_back(line); };
  ASSERT_TRUE(RunUntil([&] { return !hand.Play(h_.input()); }, 150s)) << "the tutorial did not end in time";
  std::string story;
  for (const std::string& line : said) story += line + "\n";
  ASSERT_EQ(hand.Problem(), "") << story;
  EXPECT_EQ(hand.Recognised(), 3);

  // The menu comes in place of the tutorial; once the game information is in, the home screen
  // opens the match-making page the tutorial asked for and the menu starts on Home again.
  ASSERT_TRUE(RunUntil([&] { return h_.scenes().find_scene("menu") != nullptr; }, 20s));
  using Project::Menu::Common::MenuController;
  using Project::Menu::Common::MenuPage;
  auto matchMakingOpen = [] {
    const auto page = MenuController::MenuPages.find(MenuPage::MatchMaking);
    return page != MenuController::MenuPages.end() && page->second && page->second->node().active_in_hierarchy();
  };
  ASSERT_TRUE(RunUntil(matchMakingOpen, 20s)) << "the menu did not open the match-making page";
  EXPECT_EQ(h_.scenes().find_scene("tutorial"), nullptr);
  EXPECT_EQ(MenuController::ShownPage(), MenuPage::MatchMaking);
  EXPECT_EQ(MenuController::StartPage, MenuPage::Home) << "a later menu opens on Home";
  // The back end lists no "tutorial" kind, so the page joins the first kind it lists.
  const auto& rooms = DataManager::gameData().Rooms;
  ASSERT_FALSE(rooms.empty()) << "the game information came with the room kinds";
  EXPECT_EQ(MatchMakingController::RoomID, rooms.front().RoomID.value_or(""));
  EXPECT_NE(SessionFile().find("<tutorialIsCompleted>true</tutorialIsCompleted>"), std::string::npos)
      << "a later start goes straight to the menu";
  EXPECT_TRUE(DataManager::gameData().user.token.has_value()) << "the guest account stays signed in";
}

}  // namespace
}  // namespace match_play
