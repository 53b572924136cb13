#pragma once
// One rival's small board beside the player's canvas: the rival's name, score and connection
// state, and the rival's strokes drawn point by point as the room relays them, in the rival's
// pen. A plain object made and fed by the round controller.
//
// Board node, by child index: 0 the name text; 1 the drawing area, whose child 0 holds the
// lines; 2 holds the score text as its child 0; 3 the check mark shown when the score changes.
// The board node carries a CanvasGroup (its opacity).

#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/Line.h"
#include "drawing/Vector3.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "match/GameState.h"

namespace Project::Game::Scripts {

class PensController;

class RivalBoardManager {
 public:
  // The display layer named "UI".
  static constexpr int kUiLayer = 5;
  static constexpr float kLineWidth = 0.25f;
  static constexpr float kCheckMarkSeconds = 1;
  static constexpr float kLeftOpacity = 0.5f;

  RivalBoardManager(std::shared_ptr<const engine::Prefab> lineTemplate, engine::Node* drawingBoard,
                    std::shared_ptr<Player> player, PensController* pensController);

  void ClearBoard();
  void MakeNewLine(int lineID);
  // Appends the points to the line being drawn if it is line `lineID`; drops them otherwise.
  void AddPointsToCurrentLine(int lineID, const std::vector<drawing::Vector3>& points);
  void UpdateProgress(std::uint8_t newProgress);
  void OnPlayerRejoin();
  void OnPlayerLeave();

  const std::shared_ptr<Player>& player() const { return _player; }
  engine::Node* board() const { return _drawingBoard.get(); }
  int currentLineID() const { return _currentLineID; }
  // Points this board has drawn since it was made (every line, cleared or not).
  int pointsDrawn() const { return _pointsDrawn; }

 private:
  engine::Node* Child(int index) const;
  engine::Node* LinesContainer() const;
  void SetOpacity(float alpha);

  std::shared_ptr<const engine::Prefab> _lineTemplate;
  engine::Weak<engine::Node> _drawingBoard;
  PensController* pensController;
  engine::Weak<drawing::Line> _currentLine;
  int _currentLineID = 0;
  int _pointsDrawn = 0;
  std::shared_ptr<Player> _player;
};

}  // namespace Project::Game::Scripts
