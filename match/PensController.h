#pragma once
// Turns a pen description (kind and colour, as the back end sends it) into drawing settings:
// the own canvas gets the kind's tool, the colour's swatch and its cursor picture; a rival's
// line gets the swatch's colours (and a textured kind's picture).

#include <memory>

#include "backend/models/PenModel.h"
#include "drawing/DrawingManager.h"
#include "drawing/Line.h"
#include "drawing/ToolContent.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "match/PensCatalog.h"

namespace Project::Game::Scripts {

class PensController : public engine::Component {
 public:
  // The catalogue template; made under this node (hidden) when the component wakes.
  std::shared_ptr<const engine::Prefab> pensCatalog;
  // The own canvas; found in the loaded scenes when first needed.
  drawing::DrawingManager* drawingManager = nullptr;

  void awake() override;
  void start() override;

  // Own canvas: an unknown kind draws with kind 0, an unknown colour with swatch 0.
  void SetPenProperties(const Kavlo::Models::PenModel& pen);
  // Rival line; throws std::out_of_range for a kind or colour outside the catalogue.
  void SetLineProperties(drawing::Line& line, const Kavlo::Models::PenModel& pen) const;

  const PensCatalog* Catalog() const { return _catalog; }
  // The swatch of `type`/`color`; null when either lies outside the catalogue.
  drawing::ToolContent* Swatch(int type, int color) const;

  static void reflect(engine::Reflection<PensController>& r);

 private:
  drawing::DrawingManager* Canvas();
  PensCatalog* _catalog = nullptr;
};

}  // namespace Project::Game::Scripts
