#pragma once
// A long scrolling list that keeps only the visible cells alive: a data source says how many
// cells there are, how tall (wide) each is and fills a cell view for an index; views that scroll
// out are put aside and handed out again for other indices.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/easing.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"

namespace engine::ui {

class RecyclingList;

// The component on a cell's root node. `identifier` groups views that can stand in for each other.
class CellView : public Component {
 public:
  std::string identifier = "cell";
  int data_index = -1;
  int cell_index = -1;
  virtual void refresh_cell_view() {}
  static void reflect(Reflection<CellView>& r) { r.field("identifier", &CellView::identifier); }
};

class ListDataSource {
 public:
  virtual ~ListDataSource() = default;
  virtual int number_of_cells(RecyclingList& list) = 0;
  virtual float cell_size(RecyclingList& list, int data_index) = 0;
  // Returns the view for this index, normally from list.get_cell_view(prefab) and then filled.
  virtual CellView& cell_view(RecyclingList& list, int data_index, int cell_index) = 0;
};

class RecyclingList : public Component, public LayoutListener {
 public:
  ListDataSource* data_source = nullptr;
  ScrollRect* scroll_rect = nullptr;  // default: the one on this node
  float spacing = 0;
  float padding_top = 0, padding_bottom = 0;  // (left / right for horizontal lists)
  // Called when a view goes out of use, before it is put aside.
  std::function<void(CellView&)> on_cell_recycled;

  // A recycled view made from `prefab` (same identifier), or a new copy of it.
  CellView& get_cell_view(const CellView& prefab);
  // Rebuilds from the data source; keeps the position at `scroll_position_factor` (0 = start).
  void reload_data(float scroll_position_factor = 0);
  // Scrolls so that the cell's point `cell_offset` (0 start .. 1 end) sits at the viewport's
  // point `scroller_offset`; with spacing, the gap before the cell counts as part of it.
  // Duration 0 jumps at once, else it glides with the easing.
  void jump_to_data_index(int data_index, float scroller_offset = 0, float cell_offset = 0, bool use_spacing = true,
                          Ease ease = Ease::Linear, float duration = 0, std::function<void()> on_complete = {});
  float scroll_position() const;
  void set_scroll_position(float p);
  float scroll_size() const;  // how far the list can scroll
  int number_of_cells() const { return static_cast<int>(sizes_.size()); }
  // The views in use, by data index.
  const std::map<int, CellView*>& active_cell_views() const { return active_; }
  CellView* cell_view_at(int data_index) const;
  int start_data_index() const { return first_; }
  int end_data_index() const { return last_; }
  int views_created() const { return created_; }

  void start() override;
  void late_update() override;
  bool after_layout() override;
  static void reflect(Reflection<RecyclingList>& r);

 private:
  ScrollRect& scroller();
  float position_of(int index) const { return offsets_[static_cast<size_t>(index)]; }
  float viewport_size();
  void resize_content();
  void refresh_visible();
  void recycle(int data_index);
  bool refresh_if_moved();

  std::vector<float> sizes_, offsets_;
  std::map<int, CellView*> active_;
  std::multimap<std::string, CellView*> pool_;
  int first_ = -1, last_ = -1;
  int created_ = 0;
  float last_position_ = -1, last_viewport_ = -1;
  bool loaded_ = false;
  // A running glide of jump_to_data_index.
  bool gliding_ = false;
  float glide_from_ = 0, glide_to_ = 0, glide_time_ = 0, glide_duration_ = 0;
  Ease glide_ease_ = Ease::Linear;
  std::function<void()> glide_done_;
};

}  // namespace engine::ui
