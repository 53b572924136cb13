#pragma once
// The drawing tutorial of the "tutorial" scene: before the first online match a new player draws
// one of two offered words while the round controller judges offline with the real recogniser;
// three recognised drawings (or the skip button) lead to a dialog that opens the first online
// competition. Hints come on timers: the idle line, a "go on" after 8 s of drawing, and after
// 20 s a hand pointing at the clear button over a dimmed screen. Every step is reported as a
// game-analytics design event and a session-recording event.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "match/GameManager.h"
#include "match/RoundTutorial.h"
#include "ui/navigation/SceneController.h"

namespace drawing {
class DrawingManager;
class DrawingPredictor;
}  // namespace drawing

namespace engine::ui {
class Text;
}

namespace Project::Tutorial {

class TutorialController : public engine::Component, public Project::Game::Scripts::RoundTutorial {
 public:
  using GameManager = Project::Game::Scripts::GameManager;
  using TensorPtr = GameManager::TensorPtr;

  static constexpr const char* kSceneName = "tutorial";
  static constexpr const char* kIdleText = "یکی از دو کلمه زیر را اون پایین نقاشی کن";
  static constexpr const char* kStartedDrawingText = "بازی خودش حدس میزنه که داری چی می کشی.";
  static constexpr const char* kGoOnText = "ادامه بده!";
  static constexpr const char* kClearHintText = "از دکمه پاک کردن استفاده کن و دوباره تلاش کن.";
  static constexpr const char* kEndOfDrawingsText = "عالی بود. حالا بریم رقابت!";
  static constexpr const char* kDialogTitle = "عالی بود";
  static constexpr const char* kDialogMessage = "حالا بریم رقابت آنلاین!";
  static constexpr const char* kDialogButton = "ﻢﯾﺮﺑ ﻥﺰﺑ";
  static constexpr const char* kFirstCompetitionRoom = "tutorial";
  static constexpr const char* kGuessColour = "EFD300";
  static constexpr int kDrawings = 3;
  static constexpr float kDemonstrationDelay = 5;
  static constexpr float kGoOnDelay = 8;
  static constexpr float kClearHintDelay = 20;
  static constexpr float kHandY = -170;
  static constexpr float kHandSeconds = 0.75f;

  // --- scene references ---
  engine::ui::Text* hintText = nullptr;
  engine::Node* leftArrow = nullptr;
  engine::Node* rightArrow = nullptr;
  engine::Node* darkBackground = nullptr;
  engine::Node* hand = nullptr;
  drawing::DrawingManager* drawingManager = nullptr;
  drawing::DrawingPredictor* drawingPredictor = nullptr;
  GameManager* gameManager = nullptr;
  engine::Node* word1Object = nullptr;
  engine::Node* word2Object = nullptr;
  engine::Node* skipBtn = nullptr;
  engine::Node* drawTutorial = nullptr;
  engine::ui::Text* guessText = nullptr;
  // One attribution token per completed drawing 1 to 3.
  std::vector<std::string> tutorialEventTokens;
  // Pairs of label classes: entries 2n and 2n + 1 are offered for drawing n.
  std::vector<std::int16_t> wordIndexes;

  // Loads the tutorial scene in place of the current one, held until the caller activates it.
  static UiNavigationManager::LoadSceneData LoadTutorialScene();

  void awake() override;
  void start() override;
  void on_destroy() override;

  // What the round controller calls.
  void Init() override;
  void ShowNextWords() override;

  // Bound in the scene: the clear button (beside the round's own handler) and the skip button.
  void OnClearClick();
  void SkipTutorial();

  // What the canvas and the predictor raise.
  void OnNewLine();
  void OnPredictFinish(TensorPtr outputTensor, TensorPtr inputTensor);

  // --- state, for tests and demonstrations ---
  int NumberOfDrawings() const { return _numberOfDrawings; }
  bool StartedDrawing() const { return _startedDrawing; }
  bool DialogShown() const { return _dialogShown; }
  // A recognised drawing is being celebrated; the next pair is not offered yet.
  bool ShowingNextWords() const { return _showingNextWords; }
  // The two class indices offered now (-1 once every pair was drawn).
  int OfferedWord(int which) const;

  static void reflect(engine::Reflection<TutorialController>& r);

 private:
  engine::Routine LoadWords();
  engine::Routine NextWords();
  engine::Routine FirstCompetition();
  void IdleText();
  void GoOnText();
  void ClearHint();
  void CancelHints();
  void showDialog();
  void StartSessionRecording();
  static void Report(const std::string& step);

  bool _startedDrawing = false;
  bool _isDetected = false;
  std::int32_t _numberOfDrawings = 0;
  // A recognised drawing is being celebrated: further guesses wait for the next pair.
  bool _showingNextWords = false;
  bool _dialogShown = false;
  engine::Vec2 _handRest{0, 0};
};

// The tutorial scene's components, for prefabs.
void RegisterDrawingTutorialComponents();

}  // namespace Project::Tutorial
