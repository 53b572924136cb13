#pragma once
// The round controller of the game scene (and of the tutorial's drawing round): offers the
// player a pair of words, feeds every canvas point to the recognition input and to the room,
// asks the predictor for a guess after each finished stroke, reports a drawing that the
// network took for one of the two words, and follows the room's state: the countdown, the
// start and end of the competition, each player's progress, pair and connection, and every
// rival's strokes on its board. Online when a room exists at scene start, offline otherwise
// (then it sends nothing to any server).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_player.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "match/MatchContext.h"
#include "match/RivalBoardManager.h"
#include "match/RoundTutorial.h"
#include "match/RoomMessages.h"
#include "ui/navigation/SceneController.h"
#include "platform/inference/tensor.h"

namespace drawing {
class DrawingManager;
class DrawingPredictor;
class InputGeneratorForAI;
struct Vector3;
}  // namespace drawing

namespace Project::Game::Scripts {

class FinishDialogController;
class PensController;
class RivalBoardManager;
class TimerController;
class TimesUpController;

class GameManager : public engine::Component, public GameContext {
 public:
  using TensorPtr = std::shared_ptr<platform::inference::Tensor>;

  enum class QuestionMode { Exercise = 0, Competition = 1, Challenge = 2 };
  enum class ScoringMethod { Time = 0, MaxDrawingCount = 1 };

  static constexpr const char* kGameScene = "game";
  static constexpr const char* kTutorialScene = "tutorial";
  static constexpr const char* kQuestionSign = "؟";
  static constexpr const char* kUnknownGuess = "?";
  static constexpr const char* kGuessColour = "EFD300";
  static constexpr const char* kCorrectColour = "1BD005";
  static constexpr const char* kExitTitle = "خروج";
  static constexpr const char* kExitMessage = "مطمئنی میخوای انصراف بدی؟";
  static constexpr const char* kExitYes = "ﻪﻠﺑ ";
  static constexpr const char* kExitNo = "ﺮﯿﺧ ";
  static constexpr int kBlankGuess = -1;
  static constexpr int kUnknownGuessClass = -2;
  static constexpr int kUnlimitedPen = 6;

  // Match settings given by the loader.
  inline static float _answeringTime = 20;
  inline static ScoringMethod _scoringMethod = ScoringMethod::MaxDrawingCount;
  // Whether the freeze-time help is offered in this match.
  inline static bool _canUseHelpFreezeTime = false;
  inline static QuestionMode _questionMode = QuestionMode::Competition;

  // The running controller; set when it starts.
  static GameManager* Instance() { return _instance.get(); }

  // --- settings ---
  int numOfBestGuesses = 3;
  float timeToShowSkipBtnAnim = 15;
  float scaleDuration = 1;
  float scaleMagnitude = 0.2f;
  float timeToWaitForTimesUpAnim = 3;

  // --- scene references ---
  engine::Node* gameCanvases = nullptr;
  FinishDialogController* finishDialog = nullptr;
  engine::Node* startingTimer = nullptr;
  TimerController* timerController = nullptr;
  TimesUpController* timesUpController = nullptr;
  PensController* pensController = nullptr;
  drawing::DrawingManager* drawingManager = nullptr;
  drawing::InputGeneratorForAI* inputGeneratorForAI = nullptr;
  drawing::DrawingPredictor* drawingPredictor = nullptr;
  // Only in the tutorial scene.
  RoundTutorial* tutorialController = nullptr;
  engine::ui::Text* word1Text = nullptr;
  engine::ui::Text* word2Text = nullptr;
  engine::ui::Text* word1ScoreText = nullptr;
  engine::ui::Text* word2ScoreText = nullptr;
  engine::Node* orText = nullptr;
  engine::ui::Text* guessText = nullptr;
  engine::ui::Text* playerProgress = nullptr;
  engine::ui::Text* playerUsername = nullptr;
  engine::Node* playersBoards = nullptr;
  std::shared_ptr<const engine::Prefab> lineTemplate;
  engine::ui::Button* skipBtn = nullptr;
  engine::ui::Text* skipPriceText = nullptr;
  engine::ui::Button* btnFreezTime = nullptr;
  engine::Node* freezeTimePos = nullptr;
  engine::Node* loadingSpinner = nullptr;
  engine::Node* checkAinm = nullptr;
  engine::Node* changeWordAnim = nullptr;
  std::shared_ptr<const engine::audio::AudioClip> guessAudio, correctGuessAudio, countdownAudio, eraserAudio,
      nextWordAudio, pointUpAudio, drawingAudio;

  // --- lifecycle ---
  void start() override;
  void on_destroy() override;

  // --- operations other parts call ---
  // Stores the settings and loads the "game" scene additively, held in the background, with
  // OnGoToMenu after it unloads.
  static UiNavigationManager::LoadSceneData LoadGameScene(bool canUseHelpFreezeTime, QuestionMode questionMode,
                                                          float answeringTime);
  void CheckUserDrawing(TensorPtr output, TensorPtr input, int firstWord, int secondWord);
  void OnClearClick(bool isFromTutorial);
  void OnClearClicked() { OnClearClick(false); }
  void PlayPointAnimation();
  void OnSkipClick();
  void OnFreezeTimeClick();
  void ShowExitDialog();
  static void OnGoToMenu();
  void TurnOffTimer();
  void Test();

  // --- what the room and the canvas raise (public for the tutorial and tests) ---
  void InitRoom();
  void OnReadyTimerChange(std::uint8_t remindTime);
  void OnCompetitionStart();
  void OnCompetitionEnd();
  void ShowNextWords();
  void OnPredictFinish(TensorPtr output, TensorPtr input);

  // --- state, for the screens and tests ---
  bool OfflineMode() const { return _offlineMode; }
  bool IsSending() const { return _isSending; }
  int WordCounter() const { return _wordCounter; }
  int PointCount() const { return pointCount; }
  int PreviousDetectedClass() const { return _previousDetectedClass; }
  const std::vector<float>& AiInputArray() const { return _aiInputArray; }
  const Rewards& RewardsMessage() const { return _rewardsMessage; }
  RivalBoardManager* RivalBoard(const std::string& key) const;
  std::size_t RivalCount() const { return _rivalSectionManagers.size(); }
  const std::map<std::string, std::unique_ptr<RivalBoardManager>>& RivalBoards() const { return _rivalSectionManagers; }

  static void reflect(engine::Reflection<GameManager>& r);

 private:
  void InitScene();
  void GuardTheBackKey();
  void SetUsersInfo();
  void WireRival(const std::string& key, const std::shared_ptr<Player>& player, RivalBoardManager& board);
  void OnRivalLine(const std::string& key, int lineID, const std::shared_ptr<LineStatus>& line);
  void OnPlayerChange(const std::string& key, const std::shared_ptr<Player>& player,
                      const std::vector<room::DataChange>& changes);
  void OnProgressChange(const std::string& key, const std::shared_ptr<Player>& player, std::uint8_t newValue);
  void OnWordsChange(const std::string& key);
  void OnPlayerStatusChange(const std::string& key, PlayerStatus status);
  void OnUpdateUserPen(std::int32_t remainingCharge);
  void OnNewLine();
  void OnUserNewPoint(const drawing::Vector3& position, bool isFirstPoint);
  void SendPoints(const drawing::Vector3& position, bool isFirstPoint);
  void OnLineFinished();
  void changeGuessText(int guessClass, bool showQuestionSign);
  void SendUserDrawing(int wordId, int currentPaint);
  void ScoreAnimation();
  void SetSkipPriceLabel();
  void RestartSkipPulse();
  void StopDrawingSound();
  void SetSkipClickable(bool clickable);
  void Unwire();
  std::shared_ptr<Player> OwnPlayer() const;
  std::string OwnKey() const;
  const std::vector<std::string>& PersianClasses() const;
  static int PlayerLevel();
  engine::Routine ShowFinishDialog();
  engine::Routine SendRoutine();

  inline static engine::Weak<GameManager> _instance;

  bool _offlineMode = false;
  bool _isTutorial = false;
  int _wordCounter = 0;
  bool _isSending = false;
  int _previousDetectedClass = kBlankGuess;
  std::vector<float> _aiInputArray;
  std::map<std::string, std::unique_ptr<RivalBoardManager>> _rivalSectionManagers;
  Rewards _rewardsMessage;
  bool _hasRewards = false;
  int pointCount = 0;
  engine::Vec2 skipButtonFirstScale{1, 1};
  engine::Weak<engine::audio::AudioPlayer> _currentDrawingSoundAudioSource;

  // The room the subscriptions below belong to, and how to take each back.
  std::weak_ptr<room::JoinedRoom> _wiredRoom;
  std::vector<std::function<void()>> _unsubscribe;
  // Per rival: the lines of its current painting already on its board (the room may announce a
  // line, or a point, that was drawn from the state already).
  std::map<std::string, int> _linesShown;
  std::map<std::pair<std::string, int>, int> _pointsShown;
};

}  // namespace Project::Game::Scripts
