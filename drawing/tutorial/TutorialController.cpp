/*
 * Leads a new player through a loop of offering two words, judging the drawing and celebrating it,
 * and ends in a dialog that opens the first match. Init starts the loop; predictions pass through
 * OnPredictFinish to the round controller, and ShowNextWords moves on to the next pair.
 * _numberOfDrawings selects the pair and decides when the loop ends, while _showingNextWords and
 * _dialogShown keep late guesses out. Longer sequences are routines, and the hints are delayed
 * calls bound to this component so that they can be cancelled together.
 */
#include "drawing/tutorial/TutorialController.h"

#include <algorithm>
#include <stdexcept>

#include "app/sound/SoundEffectsController.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/tutorial/DrawingDemonstration.h"
#include "drawing/tutorial/TutorialProgress.h"
#include "engine/core/component_type.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/world.h"
#include "match/MatchMakingController.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"

namespace Project::Tutorial {

using Kavlo::Helpers::AnalyticsHelper;
using Kavlo::Helpers::PlatformServices;
using Project::Common::Controllers::DataManager;

namespace {

// Report sends one step under both prefixes: "SkipTutorial" goes out as
// "Welcome:Tutorial:SkipTutorial" for the design event and as "Tutorial:SkipTutorial" for the
// recording.
constexpr const char* kDesignPrefix = "Welcome:Tutorial:";
constexpr const char* kRecordingPrefix = "Tutorial:";
// Waits in seconds. After the last drawing kNextWordsWait and kBeforeDialog add up, so the dialog
// comes 1.5 s after the celebration starts.
constexpr float kNextWordsWait = 1;
constexpr float kWordsShowWait = 0.5f;
constexpr float kBeforeDialog = 0.5f;
constexpr float kBeforeCompetition = 0.5f;
constexpr std::size_t kRecordingKeyLength = 40;

void Design(const std::string& step) { AnalyticsHelper::DesignEvent(kDesignPrefix + step); }

// An empty token sends nothing, so an event without a configured token is simply left out.
void Attribution(const std::string& token) {
  if (!token.empty()) PlatformServices::Analytics().attribution_event(token);
}

// Accepts null, as SetText does, so a scene that leaves a reference unset still runs.
void Show(engine::Node* node, bool shown) {
  if (node) node->set_active(shown);
}

void SetText(engine::ui::Text* text, const std::string& value) {
  if (text) text->set_text(value);
}

// The first child's text of a word button.
engine::ui::Text* WordText(engine::Node* word) {
  return word && word->child_count() > 0 ? word->child(0).get_component<engine::ui::Text>() : nullptr;
}

// The length test also rejects an empty key, which all_of alone would accept. Capital A to F do
// not pass.
bool IsRecordingKey(const std::string& key) {
  return key.size() == kRecordingKeyLength &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

void TutorialController::Report(const std::string& step) {
  Design(step);
  PlatformServices::Analytics().recording_event(kRecordingPrefix + step);
}

UiNavigationManager::LoadSceneData TutorialController::LoadTutorialScene() {
  AnalyticsHelper::DesignEvent("Welcome:Tutorial:Loaded");
  return UiNavigationManager::NavigationManager::LoadScene(kSceneName, engine::LoadMode::Single, {}, true);
}

// With one drawing done, the pair is entries 2 and 3. With six entries and three drawings done,
// entry 6 does not exist and the result is -1. Any value of which other than 0 means the second
// word.
int TutorialController::OfferedWord(int which) const {
  const std::size_t at = static_cast<std::size_t>(2 * _numberOfDrawings + (which == 0 ? 0 : 1));
  return at < wordIndexes.size() ? wordIndexes[at] : -1;
}

// --- start ----------------------------------------------------------------------------------

void TutorialController::awake() {
  // Before the round's start initialises the tutorial, which puts the hand at rest.
  if (hand)
    if (auto* rect = hand->get_component<engine::ui::RectTransform>()) _handRest = rect->anchored_position();
}

void TutorialController::start() {
  if (drawTutorial) {
    engine::Weak<TutorialController> self(this);
    // This call is bound to drawTutorial and not to this component, so CancelHints does not
    // address it. The callback therefore checks the state for itself when it fires.
    engine().tweens().delayed_call(
        kDemonstrationDelay,
        [self] {
          // A player who has begun drawing has no need of it.
          TutorialController* tutorial = self.get();
          if (!tutorial || tutorial->_startedDrawing || !tutorial->drawTutorial) return;
          engine::Node* node = tutorial->drawTutorial;
          // NextWords hides this node after the first drawing, and then there is nothing left to
          // demonstrate.
          if (!node->active_in_hierarchy()) return;
          if (auto* player = node->get_component<DrawingDemonstration>()) player->Play();
        },
        drawTutorial);
  }
}

void TutorialController::Init() {
  Design("Init:Started");
  StartSessionRecording();
  start_routine(LoadWords());
  engine::Weak<TutorialController> self(this);
  if (drawingManager)
    drawingManager->OnNewLine.connect(
        [self] {
          if (TutorialController* tutorial = self.get()) tutorial->OnNewLine();
        },
        this);
  if (drawingPredictor) drawingPredictor->SetPredictFinishListener(*this);
  IdleText();
  Attribution(Kavlo::Settings::ClientSettings::Current().attributionTokens.tutorialStarted);
  Report("Init:Finished");
}

// Failures end in the log, so a bad key or a failing service costs the recording but not the
// tutorial. The throw takes a bad key down the same path as an error from the service.
void TutorialController::StartSessionRecording() {
  try {
    const std::string& key = Kavlo::Settings::ClientSettings::Current().sessionRecordingKey;
    if (!IsRecordingKey(key))
      throw std::invalid_argument("the session-recording key is not 40 lowercase hexadecimal characters");
    platform::analytics::AnalyticsService& analytics = PlatformServices::Analytics();
    analytics.start_session_recording(key);
    analytics.set_recording_user(std::to_string(DataManager::gameData().user.id));
  } catch (const std::exception& e) {
    engine::Log::error(std::string("Tutorial: session recording not started: ") + e.what());
  }
}

// --- words ----------------------------------------------------------------------------------

engine::Routine TutorialController::LoadWords() {
  Design("LoadWords:Started");
  co_await engine::end_of_frame();
  if (gameManager && gameManager->changeWordAnim) engine::ui::play_clip(*gameManager->changeWordAnim, "Change_Word");
  const auto& classes = drawingPredictor ? drawingPredictor->PersianClasses() : std::vector<std::string>{};
  // An index outside the list gives an empty label, which covers the -1 that OfferedWord returns
  // when the pairs run out.
  auto name = [&classes](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < classes.size() ? classes[static_cast<std::size_t>(index)]
                                                                          : std::string();
  };
  SetText(WordText(word1Object), name(OfferedWord(0)));
  SetText(WordText(word2Object), name(OfferedWord(1)));
  co_await engine::wait_seconds(kWordsShowWait);
  if (gameManager) Project::Common::Scripts::SoundEffectsController::PlayOneShot(gameManager->nextWordAudio);
  for (engine::Node* word : {word1Object, word2Object}) {
    if (!word) continue;
    word->set_active(true);
    // The new pair pops in, so the change is seen.
    word->transform().set_local_scale({0.85f, 0.85f});
    engine().tweens().scale(*word, 1.0f, 0.35f).set_ease(engine::Ease::OutBack);
  }
  // The loading screen goes only now, when the words are in place.
  MorvaneEssentials::LoadingController::Hide();
  Design("LoadWords:Finished");
}

// --- hints ----------------------------------------------------------------------------------

void TutorialController::IdleText() {
  Design("ShowIdleText:Started");
  SetText(hintText, kIdleText);
  Show(darkBackground, false);
  if (hand) {
    // The bobbing started by ClearHint never ends by itself. It has to be killed before the
    // position is restored, or its next step would move the hand away again.
    engine().tweens().kill(hand);
    if (auto* rect = hand->get_component<engine::ui::RectTransform>()) rect->set_anchored_position(_handRest);
  }
  Show(hand, false);
  Design("ShowIdleText:Finished");
}

void TutorialController::OnNewLine() {
  // Only the first line of an attempt counts. OnClearClick resets the flag, so the first line
  // after a clear starts the timers afresh.
  if (_startedDrawing) return;
  Report("StartedDrawing");
  SetText(hintText, kStartedDrawingText);
  engine::Tweens& tweens = engine().tweens();
  engine::Weak<TutorialController> self(this);
  // Both timers count from the first line, so the "go on" text stands for 12 s, from second 8 to
  // second 20.
  tweens.delayed_call(
      kGoOnDelay,
      [self] {
        if (auto* tutorial = self.get()) tutorial->GoOnText();
      },
      this);
  tweens.delayed_call(
      kClearHintDelay,
      [self] {
        if (auto* tutorial = self.get()) tutorial->ClearHint();
      },
      this);
  // Only the line and the hand of the demonstration are hidden; the node itself stays active until
  // NextWords hides it.
  if (drawTutorial) {
    for (std::size_t i = 0; i < drawTutorial->child_count() && i < 2; ++i) drawTutorial->child(i).set_active(false);
  }
  _startedDrawing = true;
}

void TutorialController::GoOnText() { SetText(hintText, kGoOnText); }

void TutorialController::ClearHint() {
  SetText(hintText, kClearHintText);
  if (auto* rect = hand ? hand->get_component<engine::ui::RectTransform>() : nullptr) {
    // The hand's place in its holder (the layout keeps it there), bobbing towards the button.
    engine().tweens().kill(hand);
    // Copied, because the tween's callback runs long after this method has returned.
    const engine::Vec2 rest = _handRest;
    engine::Weak<engine::ui::RectTransform> moved(rect);
    // Each pass takes 0.75 s from the resting height to kHandY, and the yoyo brings the hand back,
    // so one full bob lasts 1.5 s. The hand is set as the target so that the kill calls on it end
    // this tween.
    engine()
        .tweens()
        .value<float>(rest.y, kHandY, kHandSeconds,
                      [moved, rest](const float& y) {
                        if (auto* r = moved.get()) r->set_anchored_position({rest.x, y});
                      })
        .set_ease(engine::Ease::InSine)
        .set_loops(engine::kEndless, engine::LoopType::Yoyo)
        .set_target(dynamic_cast<const void*>(hand))
        .link(*hand);
  }
  Show(darkBackground, true);
  Show(hand, true);
}

// Stops hints that are still waiting. A hand that is already bobbing goes on until IdleText kills
// its tween.
void TutorialController::CancelHints() { engine().tweens().cancel_delayed_calls(this); }

void TutorialController::OnClearClick() {
  _startedDrawing = false;
  // Without this, a board cleared 15 s into an attempt would get the clear hint 5 s later,
  // although the player has just cleared it.
  CancelHints();
  IdleText();
}

// --- judging --------------------------------------------------------------------------------

void TutorialController::OnPredictFinish(TensorPtr outputTensor, TensorPtr inputTensor) {
  // Guesses can still arrive during the celebration or behind the dialog, and judging them could
  // count one drawing twice. Nobody else takes the tensors on this path, so they are released
  // here.
  if (_showingNextWords || _dialogShown || !gameManager || _numberOfDrawings >= kDrawings) {
    if (outputTensor) outputTensor->release();
    if (inputTensor) inputTensor->release();
    return;
  }
  Report("OnPredictFinish");
  // The tensors are moved to the round controller and must not be used here afterwards.
  gameManager->CheckUserDrawing(std::move(outputTensor), std::move(inputTensor), OfferedWord(0), OfferedWord(1));
}

void TutorialController::ShowNextWords() {
  if (_showingNextWords) return;
  // Set before the routine starts, so a second call or a further guess during the celebration is
  // ignored.
  _showingNextWords = true;
  start_routine(NextWords());
}

engine::Routine TutorialController::NextWords() {
  // The drawing has been recognised, so its remaining hints no longer apply.
  CancelHints();
  if (gameManager) gameManager->PlayPointAnimation();
  // Read before the count goes up: the first drawing uses token 0. A list with fewer tokens than
  // drawings just sends fewer events.
  if (static_cast<std::size_t>(_numberOfDrawings) < tutorialEventTokens.size())
    Attribution(tutorialEventTokens[static_cast<std::size_t>(_numberOfDrawings)]);
  // From here OfferedWord refers to the next pair, although its words are shown only when
  // LoadWords runs.
  ++_numberOfDrawings;
  Report("ShowNextWords:NumberOfDrawings_" + std::to_string(_numberOfDrawings));
  co_await engine::wait_seconds(kNextWordsWait);
  // This branch leaves _showingNextWords set, so no further guess is judged after the last
  // drawing.
  if (_numberOfDrawings >= kDrawings) {
    Report("ShowNextWords:EndOfTutorialDrawings");
    DataManager::gameData().Save();
    SetText(hintText, kEndOfDrawingsText);
    co_await engine::wait_seconds(kBeforeDialog);
    // Does nothing if the skip button has already opened the dialog; the attribution event below
    // is sent either way.
    showDialog();
    Attribution(Kavlo::Settings::ClientSettings::Current().attributionTokens.tutorialFinished);
    co_return;
  }
  // With one drawing done the player knows the task, so the demonstration goes and skipping is
  // offered.
  if (_numberOfDrawings == 1) {
    Show(skipBtn, true);
    Show(drawTutorial, false);
  }
  // The parsed colour is used without a check, so kGuessColour must remain a valid hexadecimal
  // colour.
  if (guessText) guessText->color = *engine::Color::parse(std::string("#") + kGuessColour);
  if (drawingManager) drawingManager->CleanBoard();
  SetText(guessText, " ");
  if (gameManager) gameManager->OnClearClick(true);
  // Resets the hints and _startedDrawing, so the first line for the new pair starts its own
  // timers.
  OnClearClick();
  // Cleared only after the board is clean, so a guess raised during the clean-up is still dropped
  // and not judged against the new pair.
  _showingNextWords = false;
  start_routine(LoadWords());
}

// --- the end --------------------------------------------------------------------------------

void TutorialController::SkipTutorial() {
  Report("SkipTutorial");
  // The same dialog as after the last drawing, but without the tutorialFinished attribution, which
  // only NextWords sends.
  showDialog();
}

void TutorialController::showDialog() {
  // Skip pressed while the last drawing is celebrated would bring a second dialog.
  if (_dialogShown) return;
  // From now on OnPredictFinish drops each guess and another call returns at once.
  _dialogShown = true;
  CancelHints();
  Report("ShowStartFirstCompetitionDialog");
  engine::Weak<TutorialController> self(this);
  // The dialog cannot be closed, so its button is the way on. The weak reference covers a button
  // pressed after this component is gone.
  Kavlo::Controllers::MessageController::ShowAlertDialog(
      kDialogTitle, kDialogMessage,
      Kavlo::Controllers::ButtonDetails(kDialogButton,
                                        [self] {
                                          if (auto* tutorial = self.get())
                                            tutorial->start_routine(tutorial->FirstCompetition());
                                        }),
      nullptr, Kavlo::Controllers::DialogShowType::ImmediatelyAboveOthers, /*canClose=*/false,
      /*showResourceBar=*/false, /*showSettingsButton=*/false, /*showPlusButton=*/false);
}

engine::Routine TutorialController::FirstCompetition() {
  auto& data = DataManager::gameData();
  // Saved before the wait and the scene change, so a player who quits in between still counts as
  // having completed the tutorial.
  data.localData.tutorialIsCompleted = true;
  data.Save();
  co_await engine::wait_seconds(kBeforeCompetition);
  MorvaneEssentials::LoadingController::Show();
  AnalyticsHelper::DesignEvent("Welcome:Tutorial:StartFirstCompetition:Try");
  // Set before the menu scene is loaded, so the room is already chosen when the matchmaking page
  // opens.
  Project::Game::Scripts::MatchMakingController::RoomID = kFirstCompetitionRoom;
  Project::Menu::Common::MenuController::LoadMenuScene(Project::Menu::Common::MenuPage::MatchMaking);
}

// The current engine may be null at this point, so it is asked for and checked before the timers
// are cancelled.
void TutorialController::on_destroy() {
  // The canvas, the hand and their tweens go with the scene; only this component's timers stay.
  if (engine::Engine* running = engine::Engine::current()) running->tweens().cancel_delayed_calls(this);
}

// The strings are the names scene data uses, so renaming one means changing the prefabs too. The
// two methods are listed so that buttons can be bound to them in the scene.
void TutorialController::reflect(engine::Reflection<TutorialController>& r) {
  r.field("hintText", &TutorialController::hintText)
      .field("leftArrow", &TutorialController::leftArrow)
      .field("rightArrow", &TutorialController::rightArrow)
      .field("darkBackground", &TutorialController::darkBackground)
      .field("hand", &TutorialController::hand)
      .field("drawingManager", &TutorialController::drawingManager)
      .field("drawingPredictor", &TutorialController::drawingPredictor)
      .field("gameManager", &TutorialController::gameManager)
      .field("word1Object", &TutorialController::word1Object)
      .field("word2Object", &TutorialController::word2Object)
      .field("skipBtn", &TutorialController::skipBtn)
      .field("drawTutorial", &TutorialController::drawTutorial)
      .field("guessText", &TutorialController::guessText)
      .field("tutorialEventTokens", &TutorialController::tutorialEventTokens)
      .field("wordIndexes", &TutorialController::wordIndexes)
      .method("OnClearClick", &TutorialController::OnClearClick)
      .method("SkipTutorial", &TutorialController::SkipTutorial);
}

// Call this before a prefab that names these types is loaded.
void RegisterDrawingTutorialComponents() {
  engine::register_component<TutorialController>("TutorialController");
  engine::register_component<DrawingDemonstration>("DrawingDemonstration");
  engine::register_component<TutorialProgress>("TutorialProgress");
}

}  // namespace Project::Tutorial
