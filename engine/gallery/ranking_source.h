#pragma once
// The gallery's ranking list: a row view, and the data source that fills rows with the ordinal
// words of the prize table, a name and a prize each.
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/text.h"

namespace engine::gallery {

// A ranking row: place, name, prize.
class RankRow : public ui::CellView {
 public:
  ui::Text* place = nullptr;
  ui::Text* name = nullptr;
  ui::Text* prize = nullptr;
  ui::Panel* background = nullptr;
  static void reflect(Reflection<RankRow>& r);
};

class RankingSource : public Component, public ui::ListDataSource {
 public:
  RankRow* prefab = nullptr;  // the inactive row every cell is copied from
  int number_of_cells(ui::RecyclingList&) override;
  float cell_size(ui::RecyclingList&, int) override { return 118; }
  ui::CellView& cell_view(ui::RecyclingList& list, int data_index, int cell_index) override;
  static void reflect(Reflection<RankingSource>& r) { r.field("prefab", &RankingSource::prefab); }

  static inline const std::vector<std::string> kOrdinals{"اول", "دوم",  "سوم",  "چهارم", "پنجم",
                                                         "ششم", "هفتم", "هشتم", "نهم",   "دهم"};
};

}  // namespace engine::gallery
