/*
 * Makes the pen catalogue, then turns pen descriptions into tool and swatch settings by index. The
 * catalogue has to be made in awake, since start already applies the session user's pen from it.
 * The two setters treat a bad index differently: the own canvas falls back, while a rival's line
 * throws so that its caller can choose another pen.
 */
#include "match/PensController.h"

#include <stdexcept>
#include <string>

#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/graphic.h"

namespace Project::Game::Scripts {

namespace {

bool Inside(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Null when the kind has no tool, the colour is out of range, the slot is empty or its node
// carries no ToolContent. A kind with three swatches accepts colours 0 to 2.
drawing::ToolContent* ContentOf(const Pens& kind, int color) {
  if (!kind.tool || !Inside(color, kind.tool->contents.size()) || !kind.tool->contents[color]) return nullptr;
  return kind.tool->contents[color]->get_component<drawing::ToolContent>();
}

}  // namespace

void PensController::awake() {
  if (!pensCatalog) return;
  engine::Node& catalogue = pensCatalog->instantiate(&node());
  // The tools are settings, not buttons: nothing of them is drawn.
  catalogue.set_active(false);
  _catalog = catalogue.get_component<PensCatalog>();
  if (!_catalog) engine::Log::error("the pens catalogue has no PensCatalog");
}

void PensController::start() {
  const auto& pen = Project::Common::Controllers::DataManager::gameData().user.pen;
  SetPenProperties(pen.value_or(Kavlo::Models::PenModel{}));
}

// A canvas set from the prefab is used as it is. A failed search is not remembered, so the next
// call searches again.
drawing::DrawingManager* PensController::Canvas() {
  if (!drawingManager) drawingManager = engine().scene_manager().find_component<drawing::DrawingManager>();
  return drawingManager;
}

drawing::ToolContent* PensController::Swatch(int type, int color) const {
  if (!_catalog || !Inside(type, _catalog->pens.size())) return nullptr;
  return ContentOf(_catalog->pens[type], color);
}

void PensController::SetPenProperties(const Kavlo::Models::PenModel& pen) {
  drawing::DrawingManager* canvas = Canvas();
  if (!canvas || !_catalog || _catalog->pens.empty()) return;
  // The kind falls back before the colour is looked up. With three kinds, type 9 and colour 2 give
  // kind 0's swatch 2 if it has one, and its swatch 0 otherwise.
  const Pens& kind = _catalog->pens[Inside(pen.type, _catalog->pens.size()) ? pen.type : 0];
  if (!kind.tool) return;
  drawing::ToolContent* swatch = ContentOf(kind, pen.color);
  if (!swatch) swatch = ContentOf(kind, 0);
  canvas->currentTool = kind.tool;
  if (!swatch) return;
  canvas->SelectToolContent(swatch);
  canvas->SetCursorSprite(swatch->sprite);
}

void PensController::SetLineProperties(drawing::Line& line, const Kavlo::Models::PenModel& pen) const {
  drawing::ToolContent* swatch = Swatch(pen.type, pen.color);
  if (!swatch) {
    throw std::out_of_range("no pen of kind " + std::to_string(pen.type) + " and colour " + std::to_string(pen.color));
  }
  line.SetColor(swatch->gradientColor);
  // No check is needed here: a swatch was found, so the kind is in range and its tool is set.
  const drawing::Tool& tool = *_catalog->pens[pen.type].tool;
  if (tool.repeatedTexture && swatch->sprite) {
    auto material = std::make_shared<drawing::Material>();
    material->mainTexture = swatch->sprite->image;
    line.SetMaterial(material);
  }
}

void PensController::reflect(engine::Reflection<PensController>& r) {
  r.field("pensCatalog", &PensController::pensCatalog).field("drawingManager", &PensController::drawingManager);
}

}  // namespace Project::Game::Scripts
