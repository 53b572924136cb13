/*
 * Turns a finished TextLayout into one box per character and answers caret and selection questions
 * from those boxes. The constructor measures every drawn cluster, sorts the clusters of a line by
 * x, reads their direction from their neighbours and divides each span among its characters. x()
 * and line() look up a box, or the one before it at a line's end; nearest() and step() scan the
 * caret positions through these two, and ranges() merges boxes into rectangles. The map holds
 * copies of the characters and lines, so later changes to the layout do not reach it.
 */
#include "engine/text/caret_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::text {
namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
}

CaretMap::CaretMap(const TextLayout& layout) : chars_(layout.chars), lines_(layout.lines) {
  const int n = static_cast<int>(chars_.size());
  boxes_.resize(static_cast<size_t>(n));
  // Each cluster head (a character the layout drew a glyph or sprite for) gets the span of its
  // drawings; the characters a ligature swallowed share their head's span below.
  std::vector<float> lo(n, kInf), hi(n, -kInf);
  auto extend = [&](int src, float a, float b) {
    // Sources outside the text are dropped here. An entry of lo still at kInf afterwards means
    // that nothing was drawn for that character.
    if (src < 0 || src >= n) return;
    lo[src] = std::min(lo[src], a);
    hi[src] = std::max(hi[src], b);
  };
  // Glyphs without an advance are left out at first, so a mark shifted over its letter does not
  // widen the letter's span.
  for (const PlacedGlyph& g : layout.glyphs)
    if (g.advance > 0) extend(g.source, g.x, g.x + g.advance);
  for (const PlacedSprite& s : layout.sprites) extend(s.source, s.rect.x, s.rect.right());
  for (const PlacedGlyph& g : layout.glyphs)  // a lone mark still has a place
    if (g.source >= 0 && g.source < n && lo[g.source] == kInf) extend(g.source, g.x, g.x);

  for (int li = 0; li < static_cast<int>(lines_.size()); ++li) {
    const LineInfo& line = lines_[li];
    std::vector<int> heads;
    for (int i = std::max(line.first, 0); i < std::min(line.end, n); ++i)
      if (lo[i] != kInf) heads.push_back(i);
    // An empty line gives no boxes; carets on it are placed by edge_of_line().
    if (heads.empty()) continue;
    // The logical end of each cluster: the next head, or the line's end.
    auto cluster_end = [&](size_t k) { return k + 1 < heads.size() ? heads[k + 1] : line.end; };
    std::vector<size_t> visual(heads.size());
    for (size_t k = 0; k < heads.size(); ++k) visual[k] = k;
    // Stable, so clusters with the same left edge keep their logical order.
    std::stable_sort(visual.begin(), visual.end(), [&](size_t a, size_t b) { return lo[heads[a]] < lo[heads[b]]; });
    for (size_t v = 0; v < visual.size(); ++v) {
      const size_t k = visual[v];
      const int s = heads[k], e = cluster_end(k);
      // Left to right when the logical successor sits to the right or the predecessor to the
      // left; right to left for the mirror case.
      bool ltr = false, rtl = false;
      if (v + 1 < visual.size()) {
        size_t r = visual[v + 1];
        if (heads[r] == e) ltr = true;
        if (cluster_end(r) == s) rtl = true;
      }
      if (v > 0) {
        size_t l = visual[v - 1];
        if (cluster_end(l) == s) ltr = true;
        if (heads[l] == e) rtl = true;
      }
      // Stored-visual characters already run left to right. Elsewhere the neighbours decide only
      // when they agree on one direction; with no evidence, or evidence both ways, the cluster's
      // first character and then the line decide.
      bool dir_rtl;
      if (layout.stored_visual)
        dir_rtl = false;
      else if (ltr != rtl)
        dir_rtl = rtl;
      else if (StrongDirection d = strong_direction(chars_[s]); d != StrongDirection::None)
        dir_rtl = d == StrongDirection::Rtl;
      else
        dir_rtl = line.right_to_left;
      // The span is shared equally: a three-character ligature from x 10 to 40 gives w = 10, so
      // its first character gets 10 to 20 left to right, or 30 to 40 right to left.
      const int count = std::max(1, std::min(e, n) - s);
      const float w = (hi[s] - lo[s]) / count;
      for (int j = 0; j < count; ++j) {
        CharBox& b = boxes_[static_cast<size_t>(s + j)];
        b.line = li;
        b.rtl = dir_rtl;
        b.left = dir_rtl ? hi[s] - (j + 1) * w : lo[s] + j * w;
        b.right = b.left + w;
      }
    }
  }
}

// A position whose own character has no box takes the direction of the character before it, and
// false if that has none either.
bool CaretMap::right_to_left(int i) const {
  if (i >= 0 && i < size() && boxes_[i].line >= 0) return boxes_[i].rtl;
  return i > 0 && i <= size() && boxes_[i - 1].line >= 0 ? boxes_[i - 1].rtl : false;
}

// The x where reading starts on a line: its right edge when it runs right to left. A negative
// index means there is no line.
float CaretMap::edge_of_line(int li) const {
  if (li < 0) return 0;
  const LineInfo& l = lines_[static_cast<size_t>(li)];
  return l.right_to_left ? l.left + l.width : l.left;
}

int CaretMap::line(int i) const {
  i = std::clamp(i, 0, size());
  if (i < size() && boxes_[i].line >= 0) return boxes_[i].line;
  // A caret before a line break, or before the space a wrap removed, stays on the line of the
  // preceding character. After a line break it must not, so that case goes on to the search.
  if (i > 0 && boxes_[i - 1].line >= 0 && chars_[i - 1] != U'\n') return boxes_[i - 1].line;
  int found = lines_.empty() ? -1 : static_cast<int>(lines_.size()) - 1;
  // Searched from the last line back, so where one line's end equals another's start the later
  // line wins.
  for (int li = static_cast<int>(lines_.size()) - 1; li >= 0; --li)
    if (lines_[li].first <= i && i <= lines_[li].end) return li;
  return found;
}

float CaretMap::x(int i) const {
  i = std::clamp(i, 0, size());
  if (i < size() && boxes_[i].line >= 0) return boxes_[i].rtl ? boxes_[i].right : boxes_[i].left;
  // The end of the text or of a line: the trailing edge of the character before.
  if (i > 0 && boxes_[i - 1].line >= 0 && chars_[i - 1] != U'\n')
    return boxes_[i - 1].rtl ? boxes_[i - 1].left : boxes_[i - 1].right;
  return edge_of_line(line(i));
}

int CaretMap::nearest(render::Vec2 p) const {
  int best = 0;
  float best_score = kInf;
  for (int i = 0; i <= size(); ++i) {
    float dy = 0;
    if (int li = line(i); li >= 0) {
      const LineInfo& l = lines_[static_cast<size_t>(li)];
      dy = p.y < l.top ? l.top - p.y : p.y > l.top + l.height ? p.y - (l.top + l.height) : 0;
    }
    // Vertical distance weighs 10000 times as much as horizontal: one pixel outside a line costs
    // as much as 10000 pixels along it. On equal scores the lower position stays.
    float score = dy * 1e4f + std::fabs(x(i) - p.x);
    if (score < best_score) {
      best_score = score;
      best = i;
    }
  }
  return best;
}

// Compares drawn x positions instead of adding to the index, because in mixed text the visually
// next position can be far away in the string. dir should be -1 or 1, since it also scales the
// distances tested below.
int CaretMap::step(int index, int dir) const {
  index = std::clamp(index, 0, size());
  const int li = line(index);
  const float x0 = x(index);
  int best = -1;
  float best_dx = kInf;
  for (int p = 0; p <= size(); ++p) {
    if (p == index || line(p) != li) continue;
    float dx = (x(p) - x0) * static_cast<float>(dir);
    // Positions drawn at nearly the same x are passed over, or a step could leave the caret where
    // it seems to stand.
    if (dx < 0.5f) continue;
    // Within 0.01 pixel two candidates count as equally near, and the one closer in the string
    // wins.
    if (dx < best_dx - 0.01f || (dx < best_dx + 0.01f && std::abs(p - index) < std::abs(best - index))) {
      best_dx = dx;
      best = p;
    }
  }
  if (best >= 0) return best;
  // At the visual end of a line: on to the next line in reading order, if there is one.
  if (lines_.size() < 2 || li < 0) return index;
  const bool rtl = lines_[static_cast<size_t>(li)].right_to_left;
  // Moving right goes forward in the string on a left-to-right line and backward on a
  // right-to-left one.
  return std::clamp(index + ((dir > 0) != rtl ? 1 : -1), 0, size());
}

// The two ends may come in either order. Characters without a box or without width add nothing, so
// a selected empty line yields no rectangle.
std::vector<render::RectF> CaretMap::ranges(int from, int to) const {
  from = std::clamp(from, 0, size());
  to = std::clamp(to, 0, size());
  std::vector<const CharBox*> picked;
  for (int i = std::min(from, to); i < std::max(from, to); ++i)
    if (boxes_[i].line >= 0 && boxes_[i].right > boxes_[i].left) picked.push_back(&boxes_[i]);
  std::sort(picked.begin(), picked.end(), [](const CharBox* a, const CharBox* b) {
    return a->line != b->line ? a->line < b->line : a->left < b->left;
  });
  std::vector<render::RectF> out;
  int last_line = -1;
  for (const CharBox* b : picked) {
    const LineInfo& l = lines_[static_cast<size_t>(b->line)];
    // Boxes up to half a pixel apart are joined: 0 to 10 and 10.3 to 20 become 0 to 20. last_line
    // starts at -1 and picked lines are 0 or more, so out is not empty when back() is read.
    if (b->line == last_line && b->left <= out.back().right() + 0.5f) {
      out.back().w = std::max(out.back().right(), b->right) - out.back().x;
      continue;
    }
    out.push_back({b->left, l.top, b->right - b->left, l.height});
    last_line = b->line;
  }
  return out;
}

}  // namespace engine::text
