#pragma once
// The pen catalogue: every pen kind the shop sells, each a drawing tool whose contents are its
// colour swatches. A pen description's `type` indexes `pens`, its `color` that kind's swatches.
// It ships as the template "Common/PensCatalog": the tools and swatches are nodes under it.

#include <string>
#include <vector>

#include <cstdint>
#include <memory>

#include "drawing/Tool.h"
#include "drawing/ToolContent.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace Project::Game::Scripts {

struct Pens {
  std::string name;
  drawing::Tool* tool = nullptr;
  int DefaultSize = 0;
};

class PensCatalog : public engine::Component {
 public:
  static constexpr const char* kTemplate = "Common/PensCatalog";

  std::vector<Pens> pens;

  // The picture of colour `color` of pen kind `penType`; null when the catalogue has none.
  std::shared_ptr<const engine::ui::Sprite> Picture(std::int32_t penType, std::int32_t color) const;

  static void reflect(engine::Reflection<PensCatalog>& r) { r.field("pens", &PensCatalog::pens); }
};

inline std::shared_ptr<const engine::ui::Sprite> PensCatalog::Picture(std::int32_t penType, std::int32_t color) const {
  if (penType < 0 || penType >= static_cast<std::int32_t>(pens.size())) return nullptr;
  const drawing::Tool* tool = pens[static_cast<std::size_t>(penType)].tool;
  if (!tool || color < 0 || color >= static_cast<std::int32_t>(tool->contents.size())) return nullptr;
  const engine::Node* content = tool->contents[static_cast<std::size_t>(color)];
  const auto* swatch = content ? content->get_component<drawing::ToolContent>() : nullptr;
  return swatch ? swatch->sprite : nullptr;
}

}  // namespace Project::Game::Scripts

namespace engine {
// A pen kind in a prefab: {"name": "…", "tool": "path of its Tool", "DefaultSize": 12}.
template <>
struct FieldValue<Project::Game::Scripts::Pens> {
  static void read(Project::Game::Scripts::Pens& out, const PrefabValue& v, PrefabReader& reader) {
    if (auto name = v.member("name")) out.name = name->as_string();
    if (auto size = v.member("DefaultSize")) out.DefaultSize = static_cast<int>(size->as_integer());
    if (auto tool = v.member("tool")) FieldValue<drawing::Tool*>::read(out.tool, *tool, reader);
  }
  static void copy(const Project::Game::Scripts::Pens& from, Project::Game::Scripts::Pens& to, const CloneMap& map) {
    to.name = from.name;
    to.DefaultSize = from.DefaultSize;
    FieldValue<drawing::Tool*>::copy(from.tool, to.tool, map);
  }
};
}  // namespace engine
