/*
 * Supplies the ranking list with 50 rows, whose ten ordinal words repeat every ten rows.
 */
#include "engine/gallery/ranking_source.h"

namespace engine::gallery {

void RankRow::reflect(Reflection<RankRow>& r) {
  r.inherit<ui::CellView>()
      .field("place", &RankRow::place)
      .field("name", &RankRow::name)
      .field("prize", &RankRow::prize)
      .field("background", &RankRow::background);
}

int RankingSource::number_of_cells(ui::RecyclingList&) { return static_cast<int>(kOrdinals.size()) * 5; }

ui::CellView& RankingSource::cell_view(ui::RecyclingList& list, int i, int) {
  // prefab must be set before the list asks for a cell, and be a RankRow for this cast to hold.
  auto& row = static_cast<RankRow&>(list.get_cell_view(*prefab));
  const std::string& ordinal = kOrdinals[static_cast<size_t>(i) % kOrdinals.size()];
  row.place->set_text(std::to_string(i + 1));
  row.name->set_text("نفر " + ordinal);
  // Index 24 gives 40, then index 25 starts again at 1000.
  row.prize->set_text("<sprite=1> " + std::to_string(1000 - 40 * (i % 25)));
  row.background->color = i % 2 ? Color::white() : Color::rgb(0xf3f0ff);
  return row;
}

}  // namespace engine::gallery
