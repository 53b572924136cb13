/*
 * Runs one match in the game scene: it wires the room's events, shows the word pairs, judges the
 * player's strokes, mirrors the rivals' drawings and hands over to the results page. A finished
 * stroke goes to the predictor, and its result comes back through OnPredictFinish to
 * CheckUserDrawing, which sends a recognised drawing to the room. The room answers by changing the
 * player's currentPaint, and OnPlayerChange leads from there to the next pair. _isSending spans
 * that round trip: it blocks judging, skipping and clearing, and tells an accepted drawing from a
 * skip. _wordCounter is the index of the current pair. InitRoom can run again after a rejoin and
 * rebuilds the subscriptions and rival boards from the state.
 */
#include "match/GameManager.h"

#include <algorithm>
#include <string>

#include "app/sound/SoundEffectsController.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/InputGeneratorForAI.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"
#include "engine/ui/world.h"
#include "match/FinishDialogController.h"
#include "match/MatchMakingController.h"
#include "match/MatchResources.h"
#include "match/PensController.h"
#include "match/RivalBoardManager.h"
#include "match/TimerController.h"
#include "menu/adverts/ADController.h"
#include "menu/shop/ShopController.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageController.h"

namespace Project::Game::Scripts {

using Kavlo::Helpers::AnalyticsHelper;
using Project::Common::Controllers::DataManager;
using Project::Common::Scripts::SoundEffectsController;

namespace {

constexpr float kWordsShowDelay = 0.15f;
constexpr float kOwnProgressDelay = 0.75f;
// As long as kNextWordsDelay, so the check mark goes as the next pair comes.
constexpr float kCheckMarkSeconds = 1;
constexpr float kNextWordsDelay = 1;
constexpr float kShowWordsRetry = 1;
// How often OnCompetitionEnd looks again for a reward message that has not arrived.
constexpr float kRewardPoll = 0.1f;
constexpr float kAfterSending = 0.2f;
constexpr float kFreezeMove = 0.5f;

// Takes the digits without the "#". The parse result is dereferenced unchecked, so it must be
// given a colour that parses.
engine::Color Hex(const char* rgb) { return *engine::Color::parse(std::string("#") + rgb); }

void Show(engine::Node* node, bool shown) {
  if (node) node->set_active(shown);
}

// The words are shown and hidden through the node around the label, so whatever else sits in it
// goes along. A label without a parent stands for itself; a null label gives null.
engine::Node* ParentOf(engine::ui::Text* text) {
  return text && text->node().parent() ? text->node().parent() : (text ? &text->node() : nullptr);
}

std::string TextOf(engine::ui::Text* text) { return text ? text->text() : std::string(); }

// An empty token means no event is set for this level, and nothing is sent.
void SendAttribution(const std::vector<std::string>& tokens, int level) {
  const std::string token = Kavlo::Settings::MatchLevelTokens::ForLevel(tokens, level);
  if (!token.empty()) Kavlo::Helpers::PlatformServices::Analytics().attribution_event(token);
}

const char* StatusName(PlayerStatus status) {
  switch (status) {
    case PlayerStatus::Unknown: return " Status == Unknown";
    case PlayerStatus::Connected: return " Status == Connected";
    case PlayerStatus::PendingForReconnection: return " Status == PendingForReconnection";
    case PlayerStatus::ConnectionLose: return " Status == ConnectionLose";
  }
  // Reached for a number outside the enum, which is possible because OnPlayerChange casts the
  // status from a raw integer.
  return " Status == Unknown";
}

}  // namespace

// --- scene start ------------------------------------------------------------------------------

void GameManager::start() {
  // Recorded before any pulse has changed it; RestartSkipPulse puts the button back to this scale.
  if (skipBtn) skipButtonFirstScale = skipBtn->node().transform().local_scale();
  _instance = this;
  const engine::Scene* scene = engine().scene_manager().active_scene();
  // Has to be known before InitScene, which may start the match at once and so reach
  // ShowNextWords, where the tutorial shows no scores.
  _isTutorial = scene && scene->name() == kTutorialScene;
  InitScene();
  EnterTheGamePage();
  if (drawingPredictor) drawingPredictor->SetPredictFinishListener(*this);
  if (drawingManager) {
    drawingManager->OnNewLine.connect([this] { OnNewLine(); }, this);
    // This signal and the two below are emptied before connecting, so earlier listeners are
    // dropped and the manager's handler is the one left. OnNewLine above keeps the listeners it
    // has.
    drawingManager->OnNewPoint = {};
    drawingManager->OnNewPoint.connect([this](drawing::Vector3 p, bool first) { OnUserNewPoint(p, first); }, this);
    drawingManager->OnClean = {};
    if (inputGeneratorForAI) drawingManager->OnClean.connect([this] { inputGeneratorForAI->OnClean(); }, this);
    drawingManager->OnLineFinished = {};
    drawingManager->OnLineFinished.connect([this] { OnLineFinished(); }, this);
  }
  // Last: the tutorial takes the predictor's results over from the round.
  if (tutorialController) tutorialController->Init();
}

void GameManager::EnterTheGamePage() {
  // The back key asks before it leaves a match. The match's page sits on the scene's entry, so
  // a dialog opened over the match closes onto the page: uncovering the entry would unload the
  // scene.
  for (UiNavigationManager::NavigationItem* item : UiNavigationManager::NavigationManager::NavigationItems.Items()) {
    // The list also holds items that are not scenes; the cast gives null for those and they are
    // passed over.
    auto* entry = dynamic_cast<UiNavigationManager::SceneController*>(item);
    if (!entry || entry->SceneName() != kGameScene) continue;
    // Both the scene's entry and the page on it are guarded, so the key asks first whichever of
    // the two receives it.
    GuardTheBackKey(*entry);
    auto* page = gameCanvases ? gameCanvases->get_component<MorvaneEssentials::UiNavigationManager::PageController>()
                              : nullptr;
    if (!page) continue;
    GuardTheBackKey(*page);
    page->Load();
  }
}

// Turns off the item's own going back and puts the exit question in its place. The listener holds
// the manager weakly and does nothing if it is gone.
void GameManager::GuardTheBackKey(UiNavigationManager::NavigationItem& item) {
  item.canGoBack = false;
  engine::Weak<GameManager> self(this);
  item.customOnBack.add_listener(
      [self] {
        // While the results are open the question stays away, because the results page has its own
        // handler for the key.
        if (GameManager* manager = self.get(); manager && !FinishDialogController::IsEnable) manager->ShowExitDialog();
      },
      this);
}

// Sets up the scene for a match in a room, or for offline play when there is no room. The hooks
// are in place before InitRoom runs, and the check for a match already under way comes after it,
// because starting needs the state that InitRoom reads.
void GameManager::InitScene() {
  Show(startingTimer, true);
  if (skipBtn) {
    if (MatchMakingController::SkipIsEnable) {
      SetSkipPriceLabel();
    } else {
      skipBtn->node().set_active(false);
    }
  }
  // Freeze time only stops this phone's clock; where the match does not offer it, it is not shown.
  if (btnFreezTime) btnFreezTime->node().set_active(_canUseHelpFreezeTime);
  if (MatchMakingController::_room) {
    // A rejoin brings a new room object, on which none of the old subscriptions exist, so the
    // whole wiring is done again.
    MatchMakingController::OnReconnect.Set(*this, [this] { InitRoom(); });
    MatchMakingController::OnReadyTimerChange.Set(*this, [this](std::uint8_t v) { OnReadyTimerChange(v); });
    MatchMakingController::OnCompetitionStart.Set(*this, [this] { OnCompetitionStart(); });
    MatchMakingController::OnCompetitionEnd.Set(*this, [this] { OnCompetitionEnd(); });
    InitRoom();
    SendAttribution(Kavlo::Settings::ClientSettings::Current().matchLevelTokens.load, PlayerLevel());
    // The match may have started while the scene was still loading. The start event has then
    // passed unheard, so its handler is run by hand.
    if (const auto state = MatchMakingController::State(); state && state->Status() == GameStatus::Started) {
      engine::Log::info("LoadBug: room is started but game scene loaded later");
      OnCompetitionStart();
    }
  } else {
    // Without a room nothing is sent, and no countdown will come to hide the starting timer.
    _offlineMode = true;
    Show(startingTimer, false);
  }
  // The words stay hidden until the match starts. If OnCompetitionStart already ran above, its
  // delayed call comes after this and shows them again.
  if (!_offlineMode) {
    Show(ParentOf(word1Text), false);
    Show(ParentOf(word2Text), false);
    Show(orText, false);
  }
}

// --- room wiring ----------------------------------------------------------------------------

void GameManager::Unwire() {
  // Each entry removes the subscriptions it was stored for. The entries hold weak pointers, so one
  // whose room, player or line is gone does nothing.
  for (auto& undo : _unsubscribe) undo();
  _unsubscribe.clear();
  _wiredRoom.reset();
}

// The key under which the state lists the own player; empty when there is no room.
std::string GameManager::OwnKey() const {
  return MatchMakingController::_room ? MatchMakingController::_room->session_id() : std::string();
}

std::shared_ptr<Player> GameManager::OwnPlayer() const {
  const auto state = MatchMakingController::State();
  return state ? state->players->get(OwnKey()) : nullptr;
}

// Builds everything that hangs on the room object: message handlers, player listeners and rival
// boards. It can be called repeatedly, since it starts by undoing the previous wiring.
void GameManager::InitRoom() {
  const std::shared_ptr<room::JoinedRoom> room = MatchMakingController::_room;
  if (!room) return;
  // Run again after a rejoin (a new room object) or on the same room: either way the old
  // subscriptions go first, so nothing is heard twice.
  Unwire();
  _wiredRoom = room;
  SetUsersInfo();
  engine::Weak<GameManager> self(this);
  const room::ListenerId reward = Project::Game::Scripts::OnReward(*room, [self](const Rewards& rewards) {
    GameManager* manager = self.get();
    if (!manager) return;
    manager->StopDrawingSound();
    // The rewards are kept for OnCompetitionEnd, which may run before or after this message. The
    // results page works from this copy, so the room can be left right away.
    manager->_rewardsMessage = rewards;
    // A flag of its own instead of a test for an empty list: an empty reward message also lets the
    // match end.
    manager->_hasRewards = true;
    if (MatchMakingController::_room) MatchMakingController::_room->leave(true);
  }, [](const std::string& type, const std::string& json) { engine::Log::error("malformed " + type + ": " + json); });
  const room::ListenerId pen = Project::Game::Scripts::OnUpdateUserPen(*room, [self](std::int32_t charge) {
    if (GameManager* manager = self.get()) manager->OnUpdateUserPen(charge);
  }, [](const std::string& type, const std::string& json) { engine::Log::error("malformed " + type + ": " + json); });
  // Held weakly, so that the stored undo step does not keep a replaced room alive.
  std::weak_ptr<room::JoinedRoom> weak = room;
  _unsubscribe.push_back([weak, reward, pen] {
    if (auto r = weak.lock()) {
      r->remove_on_message(message::kReward, reward);
      r->remove_on_message(message::kUpdateUserPen, pen);
    }
  });
}

void GameManager::SetUsersInfo() {
  const auto& user = DataManager::gameData().user;
  if (playerUsername) playerUsername->set_text(user.username.value_or(""));
  // Boards and counters are reset together. The boards come back empty, and counters left from
  // before would make WireRival skip announced lines as already shown.
  _rivalSectionManagers.clear();
  _linesShown.clear();
  _pointsShown.clear();
  const auto state = MatchMakingController::State();
  if (!state) return;
  const std::string own = OwnKey();
  int rival = 0;
  for (const auto& [key, player] : state->players->entries()) {
    // The player owns the listener, so a strong pointer inside it would keep the player alive
    // through itself.
    std::weak_ptr<Player> weakPlayer = player;
    const std::string playerKey = key;
    const room::ListenerId changes =
        player->on_change([this, playerKey, weakPlayer](const std::vector<room::DataChange>& list) {
          if (auto p = weakPlayer.lock()) OnPlayerChange(playerKey, p, list);
        });
    _unsubscribe.push_back([weakPlayer, changes] {
      if (auto p = weakPlayer.lock()) p->remove_on_change(changes);
    });
    if (key == own) {
      if (playerProgress) playerProgress->set_text(std::to_string(player->point));
      // Takes the pair from the state, so a player who rejoins goes on where they were and not at
      // pair 0.
      _wordCounter = player->currentPaint;
      continue;
    }
    ++rival;
    // Rivals are counted from 1 and take the child of that number; child 0 is not given to a
    // rival. With four children, rivals 1 to 3 get a board, and a fourth is listened to but not
    // drawn.
    if (!playersBoards || rival >= static_cast<int>(playersBoards->child_count())) continue;
    auto board = std::make_unique<RivalBoardManager>(lineTemplate, &playersBoards->child(static_cast<std::size_t>(rival)),
                                                     player, pensController);
    if (player->Status() == PlayerStatus::ConnectionLose) board->OnPlayerLeave();
    RivalBoardManager& ref = *board;
    // Must be stored before WireRival, because OnRivalLine finds the board by its key. The move
    // leaves ref valid: the board itself stays where it is on the heap.
    _rivalSectionManagers[key] = std::move(board);
    WireRival(key, player, ref);
  }
}

void GameManager::WireRival(const std::string& key, const std::shared_ptr<Player>& player, RivalBoardManager& board) {
  // What the rival has drawn on this pair already (a rejoin, or a scene that came in late).
  const auto lines = player->painting->to_vector();
  for (std::size_t i = 0; i < lines.size(); ++i) OnRivalLine(key, static_cast<int>(i) + 1, lines[i]);
  // Then every line to come. The subscription moves over to the array that replaces this one
  // when the rival clears.
  std::weak_ptr<Player> weakPlayer = player;
  const auto painting = player->painting;
  const room::ListenerId added =
      painting->on_add([this, key, weakPlayer](const std::shared_ptr<LineStatus>& line, const int& index) {
        if (!MatchMakingController::IsConnected) return;
        auto p = weakPlayer.lock();
        if (!p) return;
        // Announced lines the board already shows (taken from the state) are not started again.
        if (index + 1 <= _linesShown[key]) return;
        OnRivalLine(key, index + 1, line);
      });
  // Asks the player for painting again when undoing: after a clear the listener sits on the new
  // array, not on the one captured above.
  _unsubscribe.push_back([weakPlayer, added] {
    if (auto p = weakPlayer.lock()) p->painting->remove_listener(added);
  });
  (void)board;
}

// Starts one rival line, draws the points it has so far and subscribes to the rest. It serves both
// the lines found in the state and those announced later; a rival without a board is ignored.
void GameManager::OnRivalLine(const std::string& key, int lineID, const std::shared_ptr<LineStatus>& line) {
  if (!MatchMakingController::IsConnected) return;
  const auto board = _rivalSectionManagers.find(key);
  if (board == _rivalSectionManagers.end()) return;
  board->second->MakeNewLine(lineID);
  // Kept at the highest id started, so an earlier line that is drawn again does not lower it. A
  // clear sets it back to 0 in OnPlayerChange.
  _linesShown[key] = std::max(_linesShown[key], lineID);
  int& shown = _pointsShown[{key, lineID}];
  // Ids are used again after a clear, so the count of the former line with this id must not carry
  // over.
  shown = 0;
  std::vector<drawing::Vector3> points;
  for (const auto& point : line->points->to_vector()) points.push_back({point->x, point->y, 0});
  // Set before the subscription below, which compares against it; otherwise points already in the
  // state could be drawn twice.
  shown = static_cast<int>(points.size());
  board->second->AddPointsToCurrentLine(lineID, points);
  std::weak_ptr<LineStatus> weakLine = line;
  const room::ListenerId added =
      line->points->on_add([this, key, lineID](const std::shared_ptr<Point>& point, const int& index) {
        if (!MatchMakingController::IsConnected) return;
        const auto target = _rivalSectionManagers.find(key);
        if (target == _rivalSectionManagers.end()) return;
        int& count = _pointsShown[{key, lineID}];
        // With five points taken from the state the count is 5: index 4 is skipped, index 5 is
        // drawn and raises the count to 6.
        if (index < count) return;  // taken from the state when the line was started
        count = index + 1;
        target->second->AddPointsToCurrentLine(lineID, {{point->x, point->y, 0}});
      });
  _unsubscribe.push_back([weakLine, added] {
    if (auto l = weakLine.lock()) l->points->remove_listener(added);
  });
}

// Null for the own player and for rivals who found no free board.
RivalBoardManager* GameManager::RivalBoard(const std::string& key) const {
  const auto it = _rivalSectionManagers.find(key);
  return it == _rivalSectionManagers.end() ? nullptr : it->second.get();
}

// --- countdown and start ----------------------------------------------------------------------

void GameManager::OnReadyTimerChange(std::uint8_t remindTime) {
  // Just the last three counts are shown; 0 and anything above 3 are ignored.
  if (remindTime < 1 || remindTime > 3) return;
  // Played at 2 alone, so it sounds once per countdown.
  if (remindTime == 2) SoundEffectsController::PlayOneShot(countdownAudio);
  MorvaneEssentials::LoadingController::Hide();
  if (!startingTimer || startingTimer->child_count() == 0) return;
  // The number is expected as the first child of the timer node.
  engine::Node& number = startingTimer->child(0);
  if (auto* text = number.get_component<engine::ui::Text>()) text->set_text(std::to_string(remindTime));
  PopIn(number);
}

// Reached through the room's start event, or from InitScene when the scene loaded after the start.
// Each run counts as one started game and is saved at once; the rating prompt on the results page
// relies on that count.
void GameManager::OnCompetitionStart() {
  auto& data = DataManager::gameData();
  data.localData.NumberOfStartedGames += 1;
  data.Save();
  const std::string& roomId = MatchMakingController::RoomID;
  AnalyticsHelper::DesignEvent("Game:Started:" + roomId + ":GameNumber_" +
                               std::to_string(data.localData.NumberOfStartedGames));
  AnalyticsHelper::SendUserBehavior("Game:Started", "room id: " + roomId);
  MorvaneEssentials::LoadingController::Hide();
  if (timerController) timerController->SetTimerOn(_answeringTime, {});
  engine::Weak<GameManager> self(this);
  // ShowNextWords below fills the labels right away, so when they appear 0.15 s later they already
  // hold the first pair.
  invoke(kWordsShowDelay, [this] {
    Show(ParentOf(word1Text), true);
    Show(ParentOf(word2Text), true);
    Show(orText, true);
  });
  ShowNextWords();
  Show(startingTimer, false);
}

// --- word pairs -------------------------------------------------------------------------------

const std::vector<std::string>& GameManager::PersianClasses() const {
  // A lasting empty list, so that a reference can be returned without a predictor. Looking up a
  // word in it with at() throws, which ShowNextWords turns into a retry.
  static const std::vector<std::string> none;
  return drawingPredictor ? drawingPredictor->PersianClasses() : none;
}

// Clears the board and shows the pair at _wordCounter. If anything needed is missing it throws,
// and the catch block tries the whole step again a second later.
void GameManager::ShowNextWords() {
  try {
    RestartSkipPulse();
    if (guessText) guessText->color = Hex(kGuessColour);
    SoundEffectsController::PlayOneShot(nextWordAudio);
    if (drawingManager) drawingManager->CleanBoard();
    // Also resets the last detected class, so the first guess for the new pair counts as a change
    // and is shown.
    changeGuessText(kBlankGuess, false);
    const auto state = MatchMakingController::State();
    if (!state) throw std::runtime_error("no room state");
    // The counter can be ahead of the list. With four pairs in the state and the counter at 4 this
    // throws, and the retries go on until a fifth pair is there.
    if (_wordCounter < 0 || static_cast<std::size_t>(_wordCounter) >= state->words->size())
      throw std::out_of_range("no word pair " + std::to_string(_wordCounter) + " yet");
    const auto& pair = state->words->at(static_cast<std::size_t>(_wordCounter));
    const auto& classes = PersianClasses();
    if (word1Text) word1Text->set_text(classes.at(pair->firstWord));
    if (word2Text) word2Text->set_text(classes.at(pair->twoWord));
    if (!_isTutorial) {
      if (word1ScoreText) word1ScoreText->set_text(std::to_string(pair->firstWordScore));
      if (word2ScoreText) word2ScoreText->set_text(std::to_string(pair->twoWordScore));
    }
    if (changeWordAnim) engine::ui::play_clip(*changeWordAnim, "Change_Word");
    // Lowered last, once the pair is really on screen. While retries run after an accepted
    // drawing, judging and skipping stay blocked.
    _isSending = false;
  } catch (const std::exception& e) {
    invoke(kShowWordsRetry, [this] { ShowNextWords(); });
    Kavlo::Helpers::PlatformServices::Analytics().error_event(platform::analytics::ErrorSeverity::Critical,
                                                               "Show Next Words Error, Trying Again");
    engine::Log::exception(e, "ShowNextWords");
  }
}

// --- strokes ----------------------------------------------------------------------------------

void GameManager::OnNewLine() {
  if (inputGeneratorForAI) inputGeneratorForAI->OnNewLine();
  // Just one sound handle is kept; starting a new sound over it would leave the previous one with
  // nothing to stop it.
  StopDrawingSound();
  if (drawingAudio) _currentDrawingSoundAudioSource = SoundEffectsController::Play(drawingAudio, 1, true);
}

void GameManager::OnUserNewPoint(const drawing::Vector3& position, bool isFirstPoint) {
  // Counts the points of the whole match, sent or not, for the report in OnCompetitionEnd.
  ++pointCount;
  SendPoints(position, isFirstPoint);
  if (inputGeneratorForAI) inputGeneratorForAI->OnNewPoint(position);
}

void GameManager::SendPoints(const drawing::Vector3& position, bool isFirstPoint) {
  if (_offlineMode || !MatchMakingController::_room) return;
  SendUpdatePoints(*MatchMakingController::_room, isFirstPoint, position.x, position.y);
}

void GameManager::StopDrawingSound() {
  // The sound may be gone already, in which case the handle gives null.
  if (auto* player = _currentDrawingSoundAudioSource.get()) player->stop();
  _currentDrawingSoundAudioSource.reset();
}

void GameManager::OnLineFinished() {
  StopDrawingSound();
  // Judging starts when a stroke ends, and not while a recognised drawing waits for its answer.
  if (!_isSending && drawingPredictor) drawingPredictor->Predict(drawing::PredictionType::OnFinished);
}

// --- judging ----------------------------------------------------------------------------------

void GameManager::OnPredictFinish(TensorPtr output, TensorPtr input) {
  // -1 for both words means there is no pair to compare with. CheckUserDrawing then still shows
  // its best guess but recognises nothing.
  if (_offlineMode) {
    CheckUserDrawing(std::move(output), std::move(input), -1, -1);
    return;
  }
  const auto state = MatchMakingController::State();
  // The state may be gone, or may not hold this pair yet, by the time the prediction is ready.
  if (!state || _wordCounter < 0 || static_cast<std::size_t>(_wordCounter) >= state->words->size()) {
    CheckUserDrawing(std::move(output), std::move(input), -1, -1);
    return;
  }
  const auto& pair = state->words->at(static_cast<std::size_t>(_wordCounter));
  CheckUserDrawing(std::move(output), std::move(input), pair->firstWord, pair->twoWord);
}

// Looks for one of the two words among the best numOfBestGuesses classes. A hit is sent to the
// room; otherwise the top class is shown as a guess. The method owns both tensors and has to
// release them on every way out, which is what dispose is for.
void GameManager::CheckUserDrawing(TensorPtr output, TensorPtr input, int firstWord, int secondWord) {
  auto dispose = [&] {
    if (output) output->release();
    if (input) input->release();
  };
  // A prediction begun before the last hit can arrive after it; it is dropped, so that one pair is
  // not answered twice.
  if (_isSending || !output) {
    dispose();
    return;
  }
  const std::vector<int> ranked = output->arg_sort_ascending();
  int guess = kUnknownGuessClass;
  bool questionSign = true;
  bool recognised = false;
  if (firstWord != -1 && secondWord != -1 && numOfBestGuesses >= 1) {
    const int best = std::min<int>(numOfBestGuesses, static_cast<int>(ranked.size()));
    for (int rank = 0; rank < best; ++rank) {
      // The ranking ascends, so the best class is at the end: with 10 classes, rank 0 reads index
      // 9 and rank 2 reads index 7.
      const int cls = ranked[ranked.size() - 1 - static_cast<std::size_t>(rank)];
      // With words 12 and 40 and the best classes 7, 40, 12, rank 0 misses and rank 1 hits 40. If
      // numOfBestGuesses were 1, this drawing would not be recognised.
      if (cls != firstWord && cls != secondWord) continue;
      const int word = cls == firstWord ? firstWord : secondWord;
      // Copied before dispose releases the tensor, since SendUserDrawing sends these values along
      // with the word.
      _aiInputArray.assign(input->values().begin(), input->values().end());
      // Raised before sending: OnWordsChange reads it to know that the next change of currentPaint
      // is a point and not a skip.
      _isSending = true;
      if (!_offlineMode) {
        const auto own = OwnPlayer();
        SendUserDrawing(word, own ? own->currentPaint : _wordCounter);
      } else {
        // No room answers offline, so the flag comes down at once and the tutorial moves on by
        // itself.
        _isSending = false;
        if (tutorialController) tutorialController->ShowNextWords();
      }
      guess = cls;
      questionSign = false;
      recognised = true;
      break;
    }
  }
  if (!recognised && !ranked.empty()) {
    const int best = ranked.back();
    // The top class is named only when its value is above -1: at -0.4 the word is shown, at -1.3
    // the unknown text.
    guess = output->values()[static_cast<std::size_t>(best)] > -1.0f ? best : kUnknownGuessClass;
  }
  // An unchanged guess is left alone; otherwise the sound and the pop would repeat with every
  // stroke.
  if (guess != _previousDetectedClass) changeGuessText(guess, questionSign);
  dispose();
}

// Shows a class as the guess text and remembers it for the comparison in CheckUserDrawing. Two
// special values stand beside the class indexes: one for the unknown text, one for a blank.
void GameManager::changeGuessText(int guessClass, bool showQuestionSign) {
  _previousDetectedClass = guessClass;
  std::string text;
  if (guessClass == kUnknownGuessClass) {
    text = kUnknownGuess;
  } else if (guessClass == kBlankGuess) {
    text = " ";
  } else {
    const auto& classes = PersianClasses();
    // An index outside the class list gives an empty text instead of an invalid read.
    text = guessClass >= 0 && guessClass < static_cast<int>(classes.size()) ? classes[guessClass] : std::string();
    if (showQuestionSign) text += kQuestionSign;
  }
  // The blank text is how the label gets cleared, so it makes no sound.
  if (text != " ") SoundEffectsController::PlayOneShot(guessAudio);
  if (!guessText) return;
  guessText->set_text(text);
  PopIn(guessText->node());
}

void GameManager::SendUserDrawing(int wordId, int currentPaint) {
  if (!MatchMakingController::_room) return;
  SendNext(*MatchMakingController::_room, wordId, currentPaint, _aiInputArray);
  start_routine(SendRoutine());
}

engine::Routine GameManager::SendRoutine() { co_await engine::wait_seconds(kAfterSending); }

// --- player changes ---------------------------------------------------------------------------

void GameManager::OnPlayerChange(const std::string& key, const std::shared_ptr<Player>& player,
                                 const std::vector<room::DataChange>& changes) {
  if (!MatchMakingController::IsConnected) return;
  for (const room::DataChange& change : changes) {
    // An entry whose value did not move is no event; handling one for currentPaint could pay for a
    // skip that never happened.
    if (change.value == change.previous_value) continue;
    if (change.field == "point") {
      OnProgressChange(key, player, room::value_as<std::uint8_t>(change.value));
    } else if (change.field == "currentPaint") {
      // A rival's move to another pair needs nothing here, as the clearing of their board arrives
      // as a change of painting.
      if (key == OwnKey()) OnWordsChange(key);
    } else if (change.field == "status") {
      OnPlayerStatusChange(key, static_cast<PlayerStatus>(room::value_as<std::int32_t>(change.value)));
    } else if (change.field == "painting" && key != OwnKey()) {
      if (RivalBoardManager* board = RivalBoard(key)) board->ClearBoard();
      _linesShown[key] = 0;
    }
  }
}

// A rival's score is shown at once. The own one waits 0.75 s, which is when the flying score of
// ScoreAnimation lands on it (0.25 s delay plus 0.5 s of flight).
void GameManager::OnProgressChange(const std::string& key, const std::shared_ptr<Player>& player, std::uint8_t newValue) {
  if (key == OwnKey()) {
    std::weak_ptr<Player> weak = player;
    invoke(kOwnProgressDelay, [this, weak] {
      // Reads the score when the wait is over, so a second point in the meantime shows its latest
      // value.
      if (auto p = weak.lock(); p && playerProgress) playerProgress->set_text(std::to_string(p->point));
    });
    return;
  }
  if (RivalBoardManager* board = RivalBoard(key)) board->UpdateProgress(newValue);
}

void GameManager::OnWordsChange(const std::string& key) {
  const auto own = OwnPlayer();
  if (!own) return;
  // Must come before ShowNextWords, whether called below or later from PlayPointAnimation, as it
  // reads the pair at this index.
  _wordCounter = own->currentPaint;
  // currentPaint moves on for two reasons. With a drawing under way it is an accepted answer: the
  // point is celebrated, and the next pair follows after the animation.
  if (_isSending) {
    PlayPointAnimation();
    return;
  }
  // The answer to a skip: the server has taken its price already; the session follows it.
  auto& data = DataManager::gameData();
  // Same choice as in OnSkipClick: a free skip is used up before coins. With 2 skips left, one
  // goes and the coins stay; with none and a price of 50, 50 coins go.
  if (data.user.skips < 1) {
    if (MatchMakingController::SkipPrice != 0)
      MatchResources::Change(-MatchMakingController::SkipPrice, 0, 0, "Auxiliary",
                             MatchMakingController::RoomID + ".Skip");
  } else {
    data.user.skips -= 1;
    data.Save();
    SetSkipPriceLabel();
  }
  AnalyticsHelper::DesignEvent("Game:Skip:Done");
  ShowNextWords();
  // OnSkipClick switched the button off until this answer came.
  SetSkipClickable(true);
}

void GameManager::OnPlayerStatusChange(const std::string& key, PlayerStatus status) {
  const auto state = MatchMakingController::State();
  const auto player = state ? state->players->get(key) : nullptr;
  engine::Log::info((player ? player->username : key) + StatusName(status));
  const bool own = key == OwnKey();
  switch (status) {
    case PlayerStatus::Unknown: break;
    case PlayerStatus::Connected:
      Show(loadingSpinner, false);
      if (!own)
        if (RivalBoardManager* board = RivalBoard(key)) board->OnPlayerRejoin();
      break;
    case PlayerStatus::PendingForReconnection:
      // A rival's pending reconnection shows nothing; their board is marked when the connection
      // counts as lost.
      if (own) Show(loadingSpinner, true);
      break;
    case PlayerStatus::ConnectionLose:
      if (own) {
        Show(loadingSpinner, true);
      } else if (RivalBoardManager* board = RivalBoard(key)) {
        // The board stays in place, so OnPlayerRejoin can undo the mark if the rival returns.
        board->OnPlayerLeave();
      }
      break;
  }
}

// --- correct guess ------------------------------------------------------------------------------

void GameManager::PlayPointAnimation() {
  if (checkAinm) {
    checkAinm->set_active(true);
    // Held weakly because the scene may be gone before the second is over.
    engine::Weak<engine::Node> check(checkAinm);
    invoke(kCheckMarkSeconds, [check] {
      if (engine::Node* node = check.get()) node->set_active(false);
    });
  }
  if (!_isTutorial) ScoreAnimation();
  SoundEffectsController::PlayOneShot(correctGuessAudio);
  // Stays until ShowNextWords sets the normal colour back.
  if (guessText) guessText->color = Hex(kCorrectColour);
  // Offline, CheckUserDrawing has already passed control to the tutorial, which brings the next
  // words itself.
  if (!_offlineMode) invoke(kNextWordsDelay, [this] { ShowNextWords(); });
}

// Flies the won score from its word to the own progress label. Copies do the moving, so the real
// labels keep their place and are just hidden meanwhile. The word copy swells and is removed at
// 0.75 s, the same moment the score copy lands.
void GameManager::ScoreAnimation() {
  if (!word1Text || !word2Text || !word1ScoreText || !word2ScoreText || !playerProgress) return;
  // The word is found by comparing label texts. This works because a recognised guess is shown
  // without the question sign; when nothing matches, the first word is taken.
  const bool second = guessText && TextOf(guessText) == TextOf(word2Text);
  engine::ui::Text* scoreText = second ? word2ScoreText : word1ScoreText;
  engine::Node* word = ParentOf(second ? word2Text : word1Text);
  engine::Node& score = scoreText->node();
  if (!word || !word->parent()) return;
  engine::Tweens& tweens = engine().tweens();
  // Hidden before the word is cloned: if the score sits inside the word, the clone would otherwise
  // show a second one beside the flying copy.
  score.set_active(false);
  engine::Node& wordCopy = engine::instantiate(*word, word->parent());
  wordCopy.set_name(word->name() + " (scored)");
  engine::Node& scoreCopy = engine::instantiate(score, &wordCopy);
  word->set_active(false);
  // Cloned from a hidden node, so it has to be switched on.
  scoreCopy.set_active(true);
  // The callbacks run up to 1.2 s from now, when any of these nodes may be gone, so each is looked
  // up again through a weak handle.
  engine::Weak<engine::Node> wordNode(word), scoreNode(&score), copyNode(&wordCopy), flyingScore(&scoreCopy);
  engine::Weak<engine::Node> progress(&playerProgress->node());
  engine::Weak<GameManager> self(this);

  tweens.scale(wordCopy, 1.2f, 0.25f).set_ease(engine::Ease::OutBack);
  tweens.scale(wordCopy, 1.0f, 0.25f).set_delay(0.5f).set_ease(engine::Ease::InQuad).on_complete([=] {
    engine::Node* copy = copyNode.get();
    if (engine::Node* flying = flyingScore.get(); flying && copy && copy->parent()) {
      const engine::Vec2 at = flying->transform().position();
      // The flying score is a child of the word copy and would be destroyed with it, so it moves
      // up a level first. Its position is put back so that it does not jump. This tween and the
      // flight end at the same 0.75 s, and if the flight's callback ran first there is nothing
      // left to move.
      flying->set_parent(copy->parent(), true);
      flying->transform().set_position(at);
    }
    if (engine::Node* original = wordNode.get()) original->set_active(true);
    if (copy) copy->destroy();
  });
  tweens.scale(scoreCopy, 1.5f, 0.15f).set_delay(0.25f).set_ease(engine::Ease::InBack);
  tweens.scale(scoreCopy, 1.0f, 0.35f).set_delay(0.4f);
  tweens.move(scoreCopy, playerProgress->node().transform().position(), 0.5f)
      .set_delay(0.25f)
      .set_ease(engine::Ease::InBack)
      .on_complete([=] {
        if (engine::Node* flying = flyingScore.get()) flying->destroy();
        engine::Node* target = progress.get();
        GameManager* manager = self.get();
        if (!target || !manager) return;
        engine::Tweens& t = manager->engine().tweens();
        t.scale(*target, 1.2f, 0.25f).set_ease(engine::Ease::OutBack);
        t.scale(*target, 1.0f, 0.25f).set_delay(0.25f);
        SoundEffectsController::PlayOneShot(manager->pointUpAudio);
      });
  // The next pair normally arrives after 1 s, so at 1.2 s the label comes back with the new score
  // and not the one just won.
  invoke(1.2f, [scoreNode] {
    if (engine::Node* node = scoreNode.get()) node->set_active(true);
  });
}

// --- skip -------------------------------------------------------------------------------------

void GameManager::SetSkipPriceLabel() {
  if (!skipBtn) return;
  skipBtn->node().set_active(true);
  if (!skipPriceText) return;
  const int skips = DataManager::gameData().user.skips;
  // Coins are named just when they would be taken: 3 skips show "3", no skips at a price of 50
  // show the sprite and "50", and no skips at price 0 show "0".
  if (MatchMakingController::SkipPrice != 0 && skips <= 0) {
    skipPriceText->set_text("<sprite=1>" + std::to_string(MatchMakingController::SkipPrice));
  } else {
    skipPriceText->set_text(std::to_string(skips));
  }
}

// Brings the skip button to rest and sets its pulse to start again after timeToShowSkipBtnAnim.
// ShowNextWords calls it, so the pulse comes when a player has been on one pair for a while.
void GameManager::RestartSkipPulse() {
  if (!skipBtn) return;
  engine::Node& button = skipBtn->node();
  engine::Tweens& tweens = engine().tweens();
  // The cast gives the address of the complete object, whichever base class the reference is held
  // as. A pulse still waiting is cancelled, then a running one is stopped, and last the scale is
  // reset; otherwise the next pulse would start from a scale caught in mid-swing and the button
  // would drift in size.
  tweens.cancel_delayed_calls(dynamic_cast<const void*>(&button));
  tweens.kill(&button);
  button.transform().set_local_scale(skipButtonFirstScale);
  engine::Weak<engine::Node> weak(&button);
  // Copied, so that the delayed call does not have to reach into the manager.
  const float magnitude = scaleMagnitude, half = scaleDuration;
  tweens.delayed_call(timeToShowSkipBtnAnim, [weak, magnitude, half] {
    engine::Node* node = weak.get();
    engine::Engine* running = engine::Engine::current();
    if (!node || !running) return;
    const engine::Vec2 now = node->transform().local_scale();
    // From a scale of 1 with a magnitude of 0.1 the button swings between 1 and 1.1.
    running->tweens()
        .scale(*node, engine::Vec2{now.x + magnitude, now.y + magnitude}, half)
        .set_loops(engine::kEndless, engine::LoopType::Yoyo)
        .set_ease(engine::Ease::OutBack);
  }, &button);
}

void GameManager::SetSkipClickable(bool clickable) {
  if (skipBtn) skipBtn->interactable = clickable;
}

int GameManager::PlayerLevel() { return DataManager::gameData().user.level; }

// Asks the room for a skip. Nothing is paid here: the free skip or the coins are taken in
// OnWordsChange, when the room has moved the player on.
void GameManager::OnSkipClick() {
  if (_offlineMode || _isSending || !MatchMakingController::_room) return;
  SendAttribution(Kavlo::Settings::ClientSettings::Current().matchLevelTokens.skip, PlayerLevel());
  const auto& user = DataManager::gameData().user;
  // Coins matter only without a free skip: with 0 skips and 30 coins at a price of 50 the dialog
  // opens and nothing is sent.
  if (user.skips < 1 && user.coin < MatchMakingController::SkipPrice) {
    Kavlo::Controllers::MessageController::ShowNotEnoughCoin("Game:Skip:NotEnoughCoin", false);
    return;
  }
  // Keeps a second click from asking for another skip before the first is answered.
  SetSkipClickable(false);
  AnalyticsHelper::DesignEvent("Game:Skip:Clicked");
  changeGuessText(kBlankGuess, false);
  SendSkip(*MatchMakingController::_room);
}

// --- clear ------------------------------------------------------------------------------------

void GameManager::OnClearClick(bool isFromTutorial) {
  // A recognised drawing is on its way, and its board is cleared by ShowNextWords anyway.
  if (_isSending) return;
  if (!isFromTutorial) AnalyticsHelper::DesignEvent("Game:Clear:Clicked");
  changeGuessText(kBlankGuess, false);
  SoundEffectsController::PlayOneShot(eraserAudio);
  if (drawingManager) drawingManager->CleanBoard();
  if (!_offlineMode && MatchMakingController::_room) SendClear(*MatchMakingController::_room);
  if (!isFromTutorial)
    SendAttribution(Kavlo::Settings::ClientSettings::Current().matchLevelTokens.clear, PlayerLevel());
}

// --- freeze time ------------------------------------------------------------------------------

void GameManager::OnFreezeTimeClick() {
  const auto& config = DataManager::gameData().config;
  // The balance decides whether the help may be used, but it is not lowered.
  if (DataManager::gameData().user.coin < config.CostHelpFreezeTime) {
    Kavlo::Controllers::MessageController::ShowNotEnoughCoin("Help:FreezeTime:NotEnoughCoin", true);
    return;
  }
  if (timerController) timerController->PauseTime();
  if (!btnFreezTime) return;
  engine::Node& button = btnFreezTime->node();
  // The button's parts are found by position: child 1 is hidden, and the first child of child 0
  // carries the image that fills up. The counts are checked first because a prefab may lack them.
  if (button.child_count() > 1) button.child(1).set_active(false);
  engine::Tweens& tweens = engine().tweens();
  if (freezeTimePos) tweens.move(button, freezeTimePos->transform().position(), kFreezeMove).set_ease(engine::Ease::OutQuart);
  // Not switched on again when the clock resumes.
  btnFreezTime->interactable = false;
  const float seconds = config.HelpFreezeTimeSecond;
  if (button.child_count() > 0 && button.child(0).child_count() > 0) {
    if (auto* fill = button.child(0).child(0).get_component<engine::ui::Image>()) {
      engine::Weak<engine::ui::Image> weak(fill);
      // Fills from 0 to 1 in the same number of seconds as the pause, so a full image marks the
      // moment the clock goes on.
      tweens.value<float>(0, 1, seconds, [weak](const float& v) {
        if (auto* image = weak.get()) image->fill_amount = v;
      }).set_ease(engine::Ease::InOutCubic).link(*fill);
    }
  }
  invoke(seconds, [this] {
    if (timerController) timerController->ResumeTime();
  });
  // The room knows no help and the back end no price for it: charging here would leave the
  // phone's balance apart from the back end's, so the pause is all that happens.
}

// --- pen charge -------------------------------------------------------------------------------

void GameManager::OnUpdateUserPen(std::int32_t remainingCharge) {
  // Takes the charge the room reports and keeps the pen in use and its entry in the pencil list in
  // step. A pen that has run out is replaced by the default one.
  auto& data = DataManager::gameData();
  if (!data.user.pen) return;
  Kavlo::Models::PenModel& pen = *data.user.pen;
  auto selected = std::find_if(data.pencils.begin(), data.pencils.end(),
                               [&](const Kavlo::Models::ProductModel& p) { return p.id == pen.item; });
  const auto fallback = std::find_if(data.pencils.begin(), data.pencils.end(),
                                     [&](const Kavlo::Models::ProductModel& p) { return p.id == data.config.defaultPenID; });
  // An unlimited pen has no charge to lose. Both the list entry and the pen's own record are
  // asked, as the pen may be missing from the list.
  if (selected != data.pencils.end() && selected->chargeType == kUnlimitedPen) return;
  if (pen.chargeType == kUnlimitedPen) return;
  if (selected != data.pencils.end()) selected->remainingCharge = remainingCharge;
  pen.value = remainingCharge;
  // Suppose the pen at list index 3 reports 0: chargePenIndex becomes 3, the default pen's id,
  // type and colour are taken over, and pen.value, just set to 0, becomes the default's own
  // charge.
  if (remainingCharge < 1 && fallback != data.pencils.end()) {
    // The menu offers to recharge the pen that ran out.
    if (selected != data.pencils.end())
      Kavlo::Controllers::ShopController::chargePenIndex = static_cast<std::int32_t>(selected - data.pencils.begin());
    pen.item = fallback->id;
    pen.type = fallback->penType;
    pen.color = fallback->color;
    pen.chargeType = fallback->chargeType;
    pen.value = fallback->chargeValue;
  }
  data.Save();
  if (pensController) pensController->SetPenProperties(pen);
}

// --- match end --------------------------------------------------------------------------------

void GameManager::OnCompetitionEnd() {
  AnalyticsHelper::DesignEvent("Game:Info:TotalSendPointCount", pointCount);
  // The end of the match and the reward message can come in either order. Until the rewards are
  // in, the method calls itself again every 0.1 s.
  if (!_hasRewards) {
    invoke(kRewardPoll, [this] { OnCompetitionEnd(); });
    return;
  }
  // The animation is started once and its result becomes the wait in ShowFinishDialog; if it has
  // been played already, the earlier wait stands.
  if (timesUpController && !timesUpController->isPlayed) timeToWaitForTimesUpAnim = timesUpController->ShowTimesUpAnim();
  start_routine(ShowFinishDialog());
}

engine::Routine GameManager::ShowFinishDialog() {
  co_await engine::wait_seconds(timeToWaitForTimesUpAnim);
  // Asked after the wait, not before: another run may have opened the results meanwhile, and a
  // second EndGameShow would credit the coins again.
  if (FinishDialogController::IsEnable) co_return;
  // Covers the change from the match to the results; EndGameShow hides it when the table is
  // filled.
  MorvaneEssentials::LoadingController::Show();
  Show(gameCanvases, false);
  if (finishDialog) finishDialog->EndGameShow(_rewardsMessage);
}

void GameManager::TurnOffTimer() {
  if (timerController) timerController->SetTimerOff();
}

// --- leaving ----------------------------------------------------------------------------------

void GameManager::ShowExitDialog() {
  using Kavlo::Controllers::ButtonDetails;
  std::vector<ButtonDetails> buttons;
  // Unloading the scene is all it takes to quit: on_destroy leaves the room, and OnGoToMenu
  // restores the menu.
  buttons.emplace_back(kExitYes, [] { UiNavigationManager::NavigationManager::UnloadCurrentScene(); }, false);
  buttons.emplace_back(kExitNo, Kavlo::Models::Function{});
  Kavlo::Controllers::MessageController::ShowAlertDialog(kExitTitle, kExitMessage, std::move(buttons), nullptr,
                                                         Kavlo::Controllers::DialogShowType::ImmediatelyAboveOthers,
                                                         true, false, false, false);
}

// Handed to LoadScene by LoadGameScene, to run when the player returns from the match. The
// experience is credited last, when the matchmaking page is closed and the menu lies open for the
// level road.
void GameManager::OnGoToMenu() {
  AnalyticsHelper::DesignEvent("Game:GoBackToMenu");
  // Hidden when the player went into matchmaking; back in the menu it shows again.
  Kavlo::Controllers::ADController::ShowBanner();
  Project::Menu::Common::MenuController::CloseMatchMakingPage();
  FinishDialogController::CreditContinuedExperience();
}

void GameManager::Test() {
  engine::Log::info("Disconnected");
  if (MatchMakingController::_room) MatchMakingController::_room->leave(false);
}

UiNavigationManager::LoadSceneData GameManager::LoadGameScene(bool canUseHelpFreezeTime, QuestionMode questionMode,
                                                              float answeringTime) {
  // Stored before the scene is loaded, because InitScene and OnCompetitionStart read these values
  // as soon as it starts.
  _canUseHelpFreezeTime = canUseHelpFreezeTime;
  _questionMode = questionMode;
  _answeringTime = answeringTime;
  return UiNavigationManager::NavigationManager::LoadScene(kGameScene, engine::LoadMode::Additive, &GameManager::OnGoToMenu,
                                                           true);
}

// Takes the manager out of everything that could still call it. Hooks and subscriptions go before
// the boards, since their handlers draw on them, and the room is left after that, so that leaving
// it is not heard here.
void GameManager::on_destroy() {
  MatchMakingController::ClearHooksOf(*this);
  Unwire();
  _rivalSectionManagers.clear();
  StopDrawingSound();
  if (MatchMakingController::_room) MatchMakingController::_room->leave(true);
  // The handlers for rival lines and player changes test this flag first and return while it is
  // false.
  MatchMakingController::IsConnected = false;
}

// The strings are the names by which fields and click handlers are found, so they have to match
// the prefabs. "OnClearClick" is bound to OnClearClicked, not to the method of its own name, which
// takes a bool.
void GameManager::reflect(engine::Reflection<GameManager>& r) {
  r.field("numOfBestGuesses", &GameManager::numOfBestGuesses)
      .field("timeToShowSkipBtnAnim", &GameManager::timeToShowSkipBtnAnim)
      .field("scaleDuration", &GameManager::scaleDuration)
      .field("scaleMagnitude", &GameManager::scaleMagnitude)
      .field("timeToWaitForTimesUpAnim", &GameManager::timeToWaitForTimesUpAnim)
      .field("gameCanvases", &GameManager::gameCanvases)
      .field("finishDialog", &GameManager::finishDialog)
      .field("startingTimer", &GameManager::startingTimer)
      .field("timerController", &GameManager::timerController)
      .field("timesUpController", &GameManager::timesUpController)
      .field("pensController", &GameManager::pensController)
      .field("drawingManager", &GameManager::drawingManager)
      .field("inputGeneratorForAI", &GameManager::inputGeneratorForAI)
      .field("drawingPredictor", &GameManager::drawingPredictor)
      .field("tutorialController", &GameManager::tutorialController)
      .field("word1Text", &GameManager::word1Text)
      .field("word2Text", &GameManager::word2Text)
      .field("word1ScoreText", &GameManager::word1ScoreText)
      .field("word2ScoreText", &GameManager::word2ScoreText)
      .field("orText", &GameManager::orText)
      .field("guessText", &GameManager::guessText)
      .field("playerProgress", &GameManager::playerProgress)
      .field("playerUsername", &GameManager::playerUsername)
      .field("playersBoards", &GameManager::playersBoards)
      .field("lineTemplate", &GameManager::lineTemplate)
      .field("skipBtn", &GameManager::skipBtn)
      .field("skipPriceText", &GameManager::skipPriceText)
      .field("btnFreezTime", &GameManager::btnFreezTime)
      .field("freezeTimePos", &GameManager::freezeTimePos)
      .field("loadingSpinner", &GameManager::loadingSpinner)
      .field("checkAinm", &GameManager::checkAinm)
      .field("changeWordAnim", &GameManager::changeWordAnim)
      .field("guessAudio", &GameManager::guessAudio)
      .field("correctGuessAudio", &GameManager::correctGuessAudio)
      .field("countdownAudio", &GameManager::countdownAudio)
      .field("eraserAudio", &GameManager::eraserAudio)
      .field("nextWordAudio", &GameManager::nextWordAudio)
      .field("pointUpAudio", &GameManager::pointUpAudio)
      .field("drawingAudio", &GameManager::drawingAudio)
      .method("OnClearClick", &GameManager::OnClearClicked)
      .method("OnSkipClick", &GameManager::OnSkipClick)
      .method("OnFreezeTimeClick", &GameManager::OnFreezeTimeClick)
      .method("ShowExitDialog", &GameManager::ShowExitDialog);
}

}  // namespace Project::Game::Scripts
