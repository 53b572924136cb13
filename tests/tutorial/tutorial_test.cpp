// The drawing tutorial in the shipped scene: the real canvas, recognition input and predictor,
// the round controller running offline, and the tutorial's hints, pairs, skip and final dialog.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "match/MatchMakingController.h"
#include "tests/support/screenshots.h"
#include "tests/tutorial/tutorial_fixture.h"
#include "tools/finger/SyntheticFinger.h"
#include "tools/finger/TutorialHand.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/LoadingController.h"

namespace tutorial_test {
namespace {

using Project::Game::Scripts::GameManager;
using Project::Game::Scripts::MatchMakingController;
using Tensor = platform::inference::Tensor;

// Offers two ways to draw. Predicted hands a made-up network output straight to the tutorial,
// which makes the result exact and immediate; Stroke goes through the real touch input, for tests
// about timers and hints. The remaining helpers turn what is on screen into values that can be
// compared.
class TutorialScene : public TutorialFixture {
 protected:
  // Where the scene puts the clear hint's hand in its holder.
  static constexpr float kHandRest = -90;
  // A network output whose best classes are `best` (best first); the rest far below.
  std::shared_ptr<Tensor> Output(const std::vector<int>& best) {
    // Every class starts at -5 and the listed ones get 8, 7, 6 and so on: {76, 77, 5} gives class
    // 76 the value 8, class 77 the value 7 and class 5 the value 6. The order of the list is thus
    // the ranking the tutorial sees.
    std::vector<float> values(Persian().size(), -5.0f);
    for (std::size_t i = 0; i < best.size(); ++i) values[static_cast<std::size_t>(best[i])] = 8 - static_cast<float>(i);
    return std::make_shared<Tensor>(std::vector<int>{1, static_cast<int>(values.size())}, values);
  }
  // One single-channel picture of 32 × 32 = 1024 equal values; the ranking under test comes from
  // Output alone.
  static std::shared_ptr<Tensor> Input() {
    return std::make_shared<Tensor>(std::vector<int>{1, 32, 32, 1}, std::vector<float>(1024, 255.0f));
  }
  // What the predictor hands over when a stroke ends.
  void Predicted(const std::vector<int>& best) { Tutorial()->OnPredictFinish(Output(best), Input()); }
  // A short stroke across the board, as a finger makes it.
  void Stroke() {
    const engine::Vec2 c = h_.centre("TutorialCanvas/DrawingBoard/DrawingArea");
    h_.press({c.x - 120, c.y});
    // Six moves of 40 across and 10 along the other axis lead from c.x - 120 to c.x + 120 and c.y
    // + 60, exactly where the release follows.
    for (int i = 1; i <= 6; ++i) h_.move({c.x - 120 + 40.0f * i, c.y + 10.0f * i});
    h_.release({c.x + 120, c.y + 60});
  }
  engine::Vec2 HandAt() {
    return h_.node("TutorialCanvas/ClearHint/Hand").get_component<engine::ui::RectTransform>()->anchored_position();
  }
  // Reads the same word file the client ships, so the tests follow a new choice of words. Entries
  // 0 and 1 are the first pair, 2 and 3 the second.
  std::vector<int> ShippedPairs() {
    std::ifstream file(std::string(TRAMZO_RESOURCE_DIR) + "/Common/AIModel/Words.json");
    return nlohmann::json::parse(file).at("tutorialWordIndexes").get<std::vector<int>>();
  }
  std::string GuessColour() {
    const engine::Color c = h_.node("TutorialCanvas/Guess").get_component<engine::ui::Text>()->color;
    char hex[8];
    // Adding 0.5 rounds to the nearest step: a channel stored as 27/255 may come back as 26.99,
    // which plain truncation would print as 1A instead of 1B. Six digits and the terminator fit
    // the eight bytes.
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f),
                  static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
    return hex;
  }
  static bool Has(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  int Count(const std::vector<std::string>& events, const std::string& event) {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  static engine::Vec2 Centre(const engine::Node& node) {
    const auto& box = node.get_component<engine::ui::RectTransform>()->screen_rect();
    return {box.x + box.w / 2, box.y + box.h / 2};
  }
  // The open final dialog's copy of the message template, or null.
  engine::Node* FinalDialog() {
    // A dialog that is closing can still be among the children, so those being destroyed or
    // inactive are passed over.
    for (engine::Node* dialog : NavigationManager::DialogsContainer()->children())
      if (!dialog->is_destroying() && dialog->active_in_hierarchy()) return dialog;
    return nullptr;
  }
};

// Checks the state one second after the scene came in, before any input: the words, the hint, what
// is still hidden, and the exact events sent so far.
TEST_F(TutorialScene, TheFirstPairIsTheRecognisersEasyWordsUnderTheIdleHint) {
  TutorialController& tutorial = Load();
  const std::vector<int> pairs = ShippedPairs();
  ASSERT_EQ(std::vector<int>(tutorial.wordIndexes.begin(), tutorial.wordIndexes.end()), pairs)
      << "the scene offers the recogniser's six easy classes, as the training tools chose them";
  EXPECT_EQ(Text("Words/Word1/Text"), Persian()[static_cast<std::size_t>(pairs[0])]);
  EXPECT_EQ(Text("Words/Word2/Text"), Persian()[static_cast<std::size_t>(pairs[1])]);
  EXPECT_TRUE(Shown("Words/Word1") && Shown("Words/Word2"));
  EXPECT_EQ(Hint(), TutorialController::kIdleText);
  EXPECT_FALSE(Shown("Buttons/Skip")) << "skip comes after the first recognised drawing";
  EXPECT_FALSE(Shown("DarkBackground"));
  EXPECT_FALSE(Shown("ClearHint/Hand"));
  EXPECT_TRUE(GameManager::Instance()->OfflineMode());

  const std::vector<std::string> designs = Designs();
  // Compared as a whole list, so an extra, missing or reordered event fails. LoadWords finishes
  // after Init does, since the words are still coming in when Init ends.
  const std::vector<std::string> expected = {"Welcome:Tutorial:Loaded",
                                             "Welcome:Tutorial:Init:Started",
                                             "Welcome:Tutorial:LoadWords:Started",
                                             "Welcome:Tutorial:ShowIdleText:Started",
                                             "Welcome:Tutorial:ShowIdleText:Finished",
                                             "Welcome:Tutorial:Init:Finished",
                                             "Welcome:Tutorial:LoadWords:Finished"};
  EXPECT_EQ(designs, expected);
  EXPECT_EQ(Recordings(), std::vector<std::string>{"Tutorial:Init:Finished"});
  EXPECT_EQ(Of("recording", "user", "user_id"), std::vector<std::string>{std::to_string(kAccount)});
  EXPECT_EQ(Attributions(), std::vector<std::string>{"tut0st"});
}

// The times add up with the second Load has already spent: 1 + 3.5 = 4.5 seconds is before the
// demonstration, and one more second, 5.5, is past its start at five.
TEST_F(TutorialScene, TheDemonstrationDrawsAfterFiveSecondsAndGoesAtTheFirstStroke) {
  Load();  // one second in
  EXPECT_FALSE(Shown("DrawTutorial/Hand"));
  h_.step_seconds(3.5);
  EXPECT_FALSE(Shown("DrawTutorial/Hand")) << "four and a half seconds: not yet";
  h_.step_seconds(1);
  ASSERT_TRUE(Shown("DrawTutorial/Hand"));
  ASSERT_TRUE(Shown("DrawTutorial/Line"));
  auto* hand = h_.node("TutorialCanvas/DrawTutorial/Hand").get_component<engine::ui::RectTransform>();
  // Two positions half a second apart show that the hand is moving, without tying the test to its
  // path.
  const engine::Vec2 before = hand->anchored_position();
  h_.step_seconds(0.5);
  EXPECT_FALSE(hand->anchored_position() == before) << "the hand traces the drawing";
  Stroke();
  h_.step_frames();
  EXPECT_FALSE(Shown("DrawTutorial/Hand"));
  EXPECT_FALSE(Shown("DrawTutorial/Line"));
}

// Each case draws, perhaps clears, and looks at the hint at a chosen time. The looks fall half a
// second past the 8 and 20 second marks, so a frame more or less does not matter.
TEST_F(TutorialScene, HintsFollowTheFirstStrokeOnTimersThatAClearCancels) {
  struct Case {
    const char* name;
    double clearAfter;  // seconds after the first stroke; < 0: never
    // Also counted from the first stroke, so it must not be smaller than clearAfter.
    double lookAfter;
    const char* hint;
    bool handShown;
  };
  const Case cases[] = {
      {"drawing for a moment", -1, 1, TutorialController::kStartedDrawingText, false},
      {"drawing past eight seconds", -1, 8.5, TutorialController::kGoOnText, false},
      {"drawing past twenty seconds", -1, 20.5, TutorialController::kClearHintText, true},
      {"cleared before eight seconds, looked at later", 5, 21, TutorialController::kIdleText, false},
      {"cleared after the hand came", 21, 30, TutorialController::kIdleText, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sink and session for every case, so the event counts below see this case alone.
    TearDown();
    SetUp();
    Load();
    Stroke();
    Stroke();  // a second stroke of the same drawing starts nothing new
    if (c.clearAfter >= 0) {
      h_.step_seconds(c.clearAfter);
      h_.tap("TutorialCanvas/Buttons/Clear");
      EXPECT_FALSE(Tutorial()->StartedDrawing());
      // Steps only the rest of the time: with a clear at 5 and a look at 21, another 16 seconds.
      h_.step_seconds(c.lookAfter - c.clearAfter);
    } else {
      h_.step_seconds(c.lookAfter);
    }
    EXPECT_EQ(Hint(), c.hint);
    EXPECT_EQ(Shown("ClearHint/Hand"), c.handShown);
    EXPECT_EQ(Shown("DarkBackground"), c.handShown);
    // Two strokes, one event: the start of a drawing is reported once, not per stroke.
    EXPECT_EQ(Count(Designs(), "Welcome:Tutorial:StartedDrawing"), 1);
    EXPECT_EQ(Count(Recordings(), "Tutorial:StartedDrawing"), 1);
    // Over a second and a half the hand bobs between its place and the button, or rests.
    float low = HandAt().y, high = low;
    for (int frame = 0; frame < 90; ++frame) {
      h_.step_frames();
      low = std::min(low, HandAt().y);
      high = std::max(high, HandAt().y);
    }
    if (c.handShown) {
      // Sampled once a frame, the hand may not be caught exactly at its turning points, hence the
      // tolerance of 3. A resting hand has to match its place as a float.
      EXPECT_NEAR(low, TutorialController::kHandY, 3) << "down to the clear button";
      EXPECT_NEAR(high, kHandRest, 3) << "and back up";
    } else {
      EXPECT_FLOAT_EQ(low, kHandRest);
      EXPECT_FLOAT_EQ(high, kHandRest);
    }
  }
}

// Pins the rule from both sides: third place is enough, fourth is not, and a word counts only
// while its own pair is offered.
TEST_F(TutorialScene, OnlyTheOfferedWordsAmongTheBestThreeMoveTheTutorialOn) {
  struct Case {
    const char* name;
    std::vector<int> best;  // classes, best first
    bool recognised;
  };
  const std::vector<int> pairs = ShippedPairs();
  const Case cases[] = {
      {"the first word", {pairs[0]}, true},
      {"the second word", {pairs[1]}, true},
      {"an offered word third best", {76, 77, pairs[1]}, true},
      {"an offered word fourth best", {76, 77, 78, pairs[0]}, false},
      {"a word of the next pair", {pairs[2], pairs[3]}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    TutorialController& tutorial = Load();
    Predicted(c.best);
    h_.step_frames();
    EXPECT_EQ(tutorial.NumberOfDrawings(), c.recognised ? 1 : 0);
    // The guess line names the best class, even where an offered word further down is the one that
    // counts.
    const std::string guess = Persian()[static_cast<std::size_t>(c.best.front())];
    if (!c.recognised) {
      // An unrecognised drawing leaves the guess as a question, with the Persian question mark.
      EXPECT_EQ(Text("Guess"), guess + "؟");
      continue;
    }
    EXPECT_EQ(GuessColour(), "1BD005") << "a recognised drawing turns the guess green";
    EXPECT_TRUE(h_.node("TutorialCanvas/Check").active_self());
    // The same output again before the next pair is in; without a guard the count would reach 2.
    Predicted(c.best);  // the player draws on while the drawing is celebrated
    // The change runs in stages: about a second after the recognition the guess line is reset and
    // skip appears, and a second later the next pair and the idle hint are in place.
    h_.step_seconds(1.1);
    EXPECT_EQ(tutorial.NumberOfDrawings(), 1) << "one drawing counts once";
    EXPECT_EQ(GuessColour(), "EFD300") << "the guess line turns yellow for the next pair";
    EXPECT_EQ(Text("Guess"), " ");
    EXPECT_TRUE(Shown("Buttons/Skip"));
    EXPECT_FALSE(Shown("DrawTutorial"));
    h_.step_seconds(1);
    EXPECT_EQ(Text("Words/Word1/Text"), Persian()[static_cast<std::size_t>(pairs[2])]);
    EXPECT_EQ(Text("Words/Word2/Text"), Persian()[static_cast<std::size_t>(pairs[3])]);
    EXPECT_EQ(Hint(), TutorialController::kIdleText);
    EXPECT_TRUE(Has(Designs(), "Welcome:Tutorial:ShowNextWords:NumberOfDrawings_1"));
    EXPECT_TRUE(Has(Recordings(), "Tutorial:ShowNextWords:NumberOfDrawings_1"));
    // The full list of tokens, so the repeated prediction must not have sent a second "tut1dr".
    EXPECT_EQ(Attributions(), (std::vector<std::string>{"tut0st", "tut1dr"}));
  }
}

// Plays the tutorial from end to end with recorded drawings and the real network, so nothing here
// fixes which frame a recognition falls on. The checks wait for states instead of counting
// seconds.
TEST_F(TutorialScene, ThreePeoplesDrawingsRecognisedLeadToTheFinalDialog) {
  if (!finger::SyntheticFinger::HasDrawings()) GTEST_SKIP() << "no doodle folder to draw from";
  TutorialController& tutorial = Load();
  finger::TutorialHand hand;
  std::vector<std::string> said;
  hand.report = [&](const std::string& line) { said.push_back(line); };
  bool secondPairSeen = false;
  // hand.Done() ends the wait even if no dialog came; the assertion on DialogShown then fails with
  // the hand's own account instead of a bare timeout.
  ASSERT_TRUE(RunUntil([&] { return tutorial.DialogShown() || hand.Done(); },
                       [&] {
                         hand.Play(h_.input());
                         // Looks once, in the moment after the first recognition when the second
                         // pair has settled. The flag is checked at the end, so the inner
                         // expectations cannot be skipped unnoticed.
                         if (tutorial.NumberOfDrawings() == 1 && !tutorial.ShowingNextWords() && !secondPairSeen) {
                           secondPairSeen = true;
                           EXPECT_TRUE(Shown("Buttons/Skip"));
                           EXPECT_EQ(GuessColour(), "EFD300");
                         }
                       }))
      << "the tutorial did not end in time";
  std::string story;
  for (const std::string& line : said) story += line + "\n";
  ASSERT_TRUE(tutorial.DialogShown()) << hand.Problem() << "\n" << story;
  RecordProperty("story", story);
  EXPECT_EQ(tutorial.NumberOfDrawings(), 3);
  EXPECT_EQ(hand.Recognised(), 3);
  EXPECT_TRUE(secondPairSeen);
  EXPECT_EQ(Hint(), TutorialController::kEndOfDrawingsText);
  // Gives the dialog time to come in before it is looked up.
  h_.step_seconds(1.2);
  engine::Node* dialog = FinalDialog();
  ASSERT_NE(dialog, nullptr);
  for (const std::string design :
       {"Welcome:Tutorial:ShowNextWords:NumberOfDrawings_3", "Welcome:Tutorial:ShowNextWords:EndOfTutorialDrawings",
        "Welcome:Tutorial:ShowStartFirstCompetitionDialog"})
    EXPECT_TRUE(Has(Designs(), design)) << design;
  EXPECT_TRUE(Has(Recordings(), "Tutorial:ShowStartFirstCompetitionDialog"));
  EXPECT_FALSE(Has(Designs(), "Welcome:Tutorial:SkipTutorial")) << "nobody pressed skip";
  // One token for the start, one for each drawing and one for the finish, in that order and
  // without repeats.
  EXPECT_EQ(Attributions(), (std::vector<std::string>{"tut0st", "tut1dr", "tut2dr", "tut3dr", "tut0fn"}));
  EXPECT_TRUE(std::filesystem::exists(folder / "data.xml")) << "the session was saved";
  EXPECT_FALSE(DataManager::gameData().localData.tutorialIsCompleted) << "complete only once the competition opens";
}

// Takes the short way to the dialog: one recognised drawing, which brings the skip button, and
// then a tap on it.
TEST_F(TutorialScene, TheFinalDialogResistsTheBackKeyAndItsButtonOpensTheFirstCompetition) {
  TutorialController& tutorial = Load();
  Predicted({tutorial.OfferedWord(0)});
  // Covers the two seconds or so in which the first drawing is celebrated and the next pair comes
  // in.
  h_.step_seconds(2.5);
  h_.tap("TutorialCanvas/Buttons/Skip");
  h_.step_seconds(1.2);
  engine::Node* dialog = FinalDialog();
  ASSERT_NE(dialog, nullptr);
  engine::Node* title = dialog->find("MessageController/Dialog/Top/title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->get_component<engine::ui::Text>()->text(), TutorialController::kDialogTitle);
  EXPECT_EQ(dialog->find("MessageController/Dialog/Top/Button"), nullptr) << "no close button";
  // The depth of the navigation stack before the back key is pressed; the same depth afterwards
  // shows that no press removed an entry, even one beneath the dialog.
  const std::size_t depth = NavigationManager::NavigationItems.Count();
  for (int press = 0; press < 3; ++press) {
    h_.back();
    h_.step_seconds(0.5);
  }
  EXPECT_EQ(FinalDialog(), dialog) << "the back key does not close it";
  EXPECT_FALSE(h_.engine().quit_requested()) << "nor does it leave the game";
  EXPECT_EQ(NavigationManager::NavigationItems.Count(), depth);
  EXPECT_TRUE(Has(Designs(), "Welcome:Tutorial:SkipTutorial"));
  EXPECT_TRUE(Has(Recordings(), "Tutorial:SkipTutorial"));

  engine::Node* go = dialog->find(std::string("MessageController/Dialog/Buttons/") + TutorialController::kDialogButton);
  ASSERT_NE(go, nullptr);
  h_.tap(go->path());
  h_.step_frames();
  // Drops the session held in memory, so the next line sees what was written to the file and not
  // merely a flag set in the running game.
  DataManager::Forget();
  EXPECT_TRUE(DataManager::gameData().localData.tutorialIsCompleted) << "saved before the competition opens";
  h_.step_seconds(0.6);
  EXPECT_TRUE(MorvaneEssentials::LoadingController::IsShowing());
  EXPECT_EQ(MatchMakingController::RoomID, "tutorial");
  EXPECT_EQ(Project::Menu::Common::MenuController::StartPage, Project::Menu::Common::MenuPage::MatchMaking);
  EXPECT_TRUE(Has(Designs(), "Welcome:Tutorial:StartFirstCompetition:Try"));
  // The menu scene loads over many frames, so this waits for it, up to 30 seconds of real time,
  // and only then checks that the tutorial has gone.
  ASSERT_TRUE(RunUntil([&] { return h_.scenes().find_scene("menu") != nullptr; }, {}, std::chrono::seconds(30)));
  EXPECT_EQ(h_.scenes().find_scene("tutorial"), nullptr) << "the menu replaces the tutorial";
}

// A key that is missing or malformed costs the recording only: exactly one error is logged, no
// recording start reaches the sink, and the words and hint appear as usual.
TEST_F(TutorialScene, ASessionRecordingThatCannotStartIsLoggedAndTheTutorialGoesOn) {
  struct Case {
    const char* name;
    std::string key;
    bool starts;
  };
  const Case cases[] = {
      {"a 40-digit hexadecimal key", kRecordingKey, true},
      {"no key", "", false},
      {"a key in capitals", "3F9A0C21B7D84E65A1C0F2E9D3B47A86C5E1F0D2", false},
      {"a key one digit short", std::string(kRecordingKey).substr(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Has to stand between SetUp, which installs the valid key, and Load, which tries to start the
    // recording.
    UseRecordingKey(c.key);
    // Opened before Load, because the error is logged while the scene starts.
    engine::LogCapture log;
    Load();
    EXPECT_EQ(log.count(engine::LogLevel::Error, "session recording not started"), c.starts ? 0 : 1);
    EXPECT_EQ(sink->of("recording", "start").size(), c.starts ? 1u : 0u);
    EXPECT_EQ(Hint(), TutorialController::kIdleText) << "the tutorial goes on";
    EXPECT_FALSE(Text("Words/Word1/Text").empty());
    EXPECT_TRUE(Has(Designs(), "Welcome:Tutorial:Init:Finished"));
  }
}

// Pictures of the tutorial as a new player sees it (see tests/support/screenshots.h).
class TutorialScreenshots : public TutorialScene {
 protected:
  void Save(const std::string& name) { h_.screenshot(test_support::screenshot_folder("tutorial") / (name + ".png")); }
  // Samples the single pixel at the node's centre, so the limits used with it describe that point
  // and not the whole area.
  float Brightness(const std::string& path) {
    return test_support::brightness(test_support::pixel_at(h_, h_.centre("TutorialCanvas/" + path)));
  }
};

// Uses the real network on a drawing that matches neither offered word, so the tutorial stays on
// its first pair while the picture is taken.
TEST_F(TutorialScreenshots, APersonsDrawingAndTheGameGuess) {
  if (!finger::SyntheticFinger::HasDrawings()) GTEST_SKIP() << "no doodle folder to draw from";
  TutorialController& tutorial = Load();
  finger::SyntheticFinger hand;
  // A drawing of neither word, so the guess stays on screen with its question mark.
  ASSERT_TRUE(hand.Prepare("cat", 1)) << hand.Problem();
  while (hand.Feed(h_.input())) h_.step_frames();
  // The network answers from a worker in real time, so this waits for the guess to leave its blank
  // value rather than for a number of frames.
  ASSERT_TRUE(RunUntil([&] { return GameManager::Instance()->PreviousDetectedClass() != GameManager::kBlankGuess; }, {},
                       std::chrono::seconds(30)));
  h_.step_frames(40);
  Save("tutorial_drawing_and_guess");
  EXPECT_EQ(tutorial.NumberOfDrawings(), 0);
  EXPECT_NE(Text("Guess"), " ");
  EXPECT_EQ(Hint(), TutorialController::kStartedDrawingText);
  EXPECT_GT(Brightness("Hint"), 0.9f) << "the white hint card";
  EXPECT_GT(Brightness("Words/Word1"), 0.85f) << "the word cards";
}

TEST_F(TutorialScreenshots, TheDemonstrationAndTheClearHint) {
  Load();
  h_.step_seconds(5.5);
  Save("tutorial_demonstration");
  EXPECT_TRUE(Shown("DrawTutorial/Hand"));
  Stroke();
  h_.step_seconds(20.5);
  Save("tutorial_clear_hint");
  // The two limits belong together: the board must be darkened while the button the hand points to
  // stays visible.
  EXPECT_LT(Brightness("DrawingBoard"), 0.6f) << "the board is dimmed behind the hint";
  EXPECT_GT(Brightness("Buttons/Clear"), 0.3f) << "the clear button stays bright";
}

TEST_F(TutorialScreenshots, TheFinalDialog) {
  TutorialController& tutorial = Load();
  // Called directly, because the skip button is hidden until a first drawing has been recognised.
  tutorial.SkipTutorial();
  h_.step_seconds(1.5);
  Save("tutorial_final_dialog");
  engine::Node* dialog = FinalDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_GT(test_support::brightness(test_support::pixel_at(h_, Centre(*dialog->find("MessageController/Dialog")))),
            0.8f);
}

}  // namespace
}  // namespace tutorial_test
