#pragma once
// Where caret positions and character ranges of a laid-out text are on the screen. A caret
// position i stands before character i; it is drawn at that character's leading edge (the right
// edge of a right-to-left letter), so carets and selections follow what the reader sees in mixed
// Persian and Latin lines. Each character's direction comes from the visual order the layout
// gave it; a lone character between runs takes its own strong direction, else its line's.
#include <string>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/text/text_layout.h"

namespace engine::text {

class CaretMap {
 public:
  explicit CaretMap(const TextLayout& layout);

  int size() const { return static_cast<int>(boxes_.size()); }  // caret positions are 0..size()
  // The x of caret position `index` (clamped), and the line it is drawn on (-1: no lines).
  float x(int index) const;
  int line(int index) const;
  // The caret position nearest to a point: on the nearest line, then the nearest x.
  int nearest(render::Vec2 point) const;
  // The caret position one step left (dir < 0) or right (dir > 0) of `index` on its line,
  // as the eye sees it; `index` itself at the line's visual end.
  int step(int index, int dir) const;
  // Boxes covering characters [from, to), one per visually contiguous piece on each line.
  std::vector<render::RectF> ranges(int from, int to) const;
  bool right_to_left(int index) const;
  const std::vector<LineInfo>& lines() const { return lines_; }

 private:
  struct CharBox {
    float left = 0, right = 0;
    int line = -1;  // -1: not drawn (a line break)
    bool rtl = false;
  };
  float edge_of_line(int line) const;
  std::u32string chars_;
  std::vector<LineInfo> lines_;
  std::vector<CharBox> boxes_;
};

}  // namespace engine::text
