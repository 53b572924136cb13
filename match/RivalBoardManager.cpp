/*
 * Builds and updates a board through its child nodes, reaching them by index at each use, so a
 * board that is gone or lacks a child turns the call into a no-op. Strokes arrive in two steps:
 * MakeNewLine creates a line node, gives it the rival's pen and makes it current, then
 * AddPointsToCurrentLine extends it while the ids match. The board and the current line are held
 * weakly, because the scene may destroy either one first.
 */
#include "match/RivalBoardManager.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "match/GameManager.h"
#include "match/PensController.h"

namespace Project::Game::Scripts {

namespace {

void SetText(engine::Node* node, const std::string& text) {
  if (!node) return;
  if (auto* label = node->get_component<engine::ui::Text>()) label->set_text(text);
}

}  // namespace

RivalBoardManager::RivalBoardManager(std::shared_ptr<const engine::Prefab> lineTemplate, engine::Node* drawingBoard,
                                     std::shared_ptr<Player> player, PensController* pensController)
    : _lineTemplate(std::move(lineTemplate)),
      _drawingBoard(drawingBoard),
      pensController(pensController),
      _player(std::move(player)) {
  // Without a player the name and score texts stay as the board node has them.
  if (_player) {
    SetText(Child(0), _player->username);
    if (engine::Node* score = Child(2); score && score->child_count() > 0)
      SetText(&score->child(0), std::to_string(_player->point));
  }
  ClearBoard();
}

engine::Node* RivalBoardManager::Child(int index) const {
  engine::Node* board = _drawingBoard.get();
  if (!board || index >= static_cast<int>(board->child_count())) return nullptr;
  return &board->child(static_cast<std::size_t>(index));
}

engine::Node* RivalBoardManager::LinesContainer() const {
  engine::Node* area = Child(1);
  return area && area->child_count() > 0 ? &area->child(0) : nullptr;
}

void RivalBoardManager::ClearBoard() {
  engine::Node* lines = LinesContainer();
  if (!lines) return;
  // Off the board at once; the nodes themselves go at the end of the frame.
  for (engine::Node* line : lines->children()) {
    line->set_active(false);
    line->set_parent(nullptr, false);
    line->destroy();
  }
  // Points that still arrive for the cleared line now find no line and are dropped until
  // MakeNewLine runs again. The line id and the count of drawn points stay.
  _currentLine.reset();
}

void RivalBoardManager::MakeNewLine(int lineID) {
  // Stored before the early returns below, so points of the earlier line stop matching even if no
  // new line can be made.
  _currentLineID = lineID;
  if (drawing::Line* previous = _currentLine.get()) {
    engine::Node& previousNode = previous->node();
    // A line without points leaves nothing to see, so its whole node goes. Otherwise only the Line
    // component is destroyed and its node stays in the container.
    if (previous->GetPointsCount() == 0) {
      previousNode.set_active(false);
      previousNode.set_parent(nullptr, false);
      previousNode.destroy();
    } else {
      // What it drew stays on the board; it takes no more points.
      previous->destroy();
    }
  }
  _currentLine.reset();
  engine::Node* lines = LinesContainer();
  if (!lines || !_lineTemplate) return;
  engine::Node& node = _lineTemplate->instantiate(lines);
  // Whatever placement the template was saved with, the line starts at the container's origin,
  // unrotated and at scale 1.
  node.transform().set_local_rotation(0);
  node.transform().set_local_scale({1, 1});
  node.transform().set_local_position({0, 0});
  if (auto* rect = node.get_component<engine::ui::RectTransform>()) rect->set_anchored_position({0, 0});
  node.set_layer(kUiLayer);
  drawing::Line* line = node.get_component<drawing::Line>();
  if (!line) {
    engine::Log::error("the rival line template has no Line");
    return;
  }
  // Made current before the pen is looked up, so a line whose pen cannot be applied still takes
  // points.
  _currentLine = line;
  line->SetWidth(kLineWidth, kLineWidth);

  Kavlo::Models::PenModel pen;  // kind 0, colour 0: the default pen
  bool applied = false;
  if (_player && pensController) {
    // Player records are keyed by the user id as decimal text, so id 42 is looked up as "42". A
    // missing record, a record without a pen and a pen outside the catalogue all lead to the
    // default pen below.
    const auto record = GameManager::playersData.find(std::to_string(_player->id));
    if (record != GameManager::playersData.end() && record->second.pen) {
      try {
        // An unknown pen throws before the line is touched, so the default pen starts from an
        // unchanged line.
        pensController->SetLineProperties(*line, *record->second.pen);
        applied = true;
      } catch (const std::exception& e) {
        engine::Log::warning(std::string("rival pen: ") + e.what());
      }
    }
  }
  if (!applied && pensController) {
    try {
      pensController->SetLineProperties(*line, pen);
    } catch (const std::exception& e) {
      engine::Log::error(std::string("default pen: ") + e.what());
    }
  }
}

void RivalBoardManager::AddPointsToCurrentLine(int lineID, const std::vector<drawing::Vector3>& points) {
  if (lineID != _currentLineID) return;
  drawing::Line* line = _currentLine.get();
  if (!line) return;
  for (const drawing::Vector3& point : points) line->AddPoint(point, nullptr);
  _pointsDrawn += static_cast<int>(points.size());
}

void RivalBoardManager::UpdateProgress(std::uint8_t newProgress) {
  if (engine::Node* score = Child(2); score && score->child_count() > 0)
    SetText(&score->child(0), std::to_string(newProgress));
  engine::Node* check = Child(3);
  if (!check) return;
  check->set_active(true);
  engine::Engine* engine = engine::Engine::current();
  if (!engine) return;
  // Drops the hiding still pending from an earlier score change. With changes at 0 s and 0.6 s the
  // mark stays until 1.6 s instead of vanishing at 1 s.
  engine->tweens().cancel_delayed_calls(dynamic_cast<const void*>(check));
  // The board may be destroyed within that second; the weak reference then reads null and the call
  // does nothing.
  engine::Weak<engine::Node> shown(check);
  engine->tweens().delayed_call(kCheckMarkSeconds, [shown] {
    if (engine::Node* node = shown.get()) node->set_active(false);
  }, check);
}

void RivalBoardManager::SetOpacity(float alpha) {
  engine::Node* board = _drawingBoard.get();
  if (!board) return;
  if (auto* group = board->get_component<engine::ui::CanvasGroup>()) group->alpha = alpha;
}

void RivalBoardManager::OnPlayerRejoin() { SetOpacity(1); }

void RivalBoardManager::OnPlayerLeave() { SetOpacity(kLeftOpacity); }

}  // namespace Project::Game::Scripts
