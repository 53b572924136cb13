/*
 * Places styled text in a box as glyphs, sprites and lines. layout() parses the tags once and,
 * when auto-sizing, calls layout_at() repeatedly to search for a scale that fits. layout_at()
 * takes one paragraph at a time: it picks a face per character, shapes the paragraph once, wraps
 * on the summed advances and cuts each line from the shaped runs, then aligns the whole result in
 * the box. Text with presentation forms skips bidi and shaping and gets one glyph per character in
 * stored order. Clusters are paragraph indices; adding p0 makes them indices into the whole text.
 */
#include "engine/text/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <memory>

namespace engine::text {
namespace {

// One such character anywhere makes is_stored_visual() true for the whole text.
bool is_presentation_form(char32_t c) { return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF); }

// The zero-width joiner and non-joiner count as Arabic here so that they get the Arabic font and
// do not split a run; strong_direction() excludes them again.
bool is_arabic_script(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         is_presentation_form(c) || c == 0x200C || c == 0x200D;
}

bool is_digit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// The multiplication and division signs lie inside the accented range and are left out. Greek and
// Cyrillic count as Latin, for the font as well as the direction.
bool is_latin_letter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
         (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x0370 && c <= 0x052F);
}

// break_lines() asks this so that a mark is not parted from its letter.
bool is_combining_mark(char32_t c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x0300 && c <= 0x036F);
}

using Strong = StrongDirection;
Strong strong_of(char32_t c) { return strong_direction(c); }

struct ShapedGlyph {
  const SizedFace* face;
  uint32_t index;
  float advance, dx, dy;
  int cluster;  // character index within the shaped range
};

// A paragraph shaped once: the bidi level of every character and its runs (same level and
// face) shaped in visual order. Lines are cut from it without shaping again: a line's glyphs
// are the paragraph's glyphs of its characters, its runs reordered by level (UAX #9 rule L2).
struct ShapedRun {
  // start and end are a half-open range of paragraph indices; an odd level reads right to left.
  int start = 0, end = 0;
  int level = 0;
  std::vector<ShapedGlyph> glyphs;  // visual order within the run
};

struct BufferDeleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// Returns the runs in logical order, not visual order; line_glyphs() reorders them for each line.
// faces must hold one entry per character.
std::vector<ShapedRun> shape_paragraph(const std::u32string& text, const std::vector<const SizedFace*>& faces, bool rtl,
                                       bool reorder) {
  const int n = static_cast<int>(text.size());
  std::vector<ShapedRun> runs;
  if (n == 0) return runs;
  // These levels stand when reorder is false, and are restored if FriBidi reports failure.
  std::vector<FriBidiLevel> levels(static_cast<size_t>(n), rtl ? 1 : 0);
  if (reorder) {
    std::vector<FriBidiCharType> types(static_cast<size_t>(n));
    std::vector<FriBidiBracketType> brackets(static_cast<size_t>(n));
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType base = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
      std::fill(levels.begin(), levels.end(), rtl ? 1 : 0);
  }
  // One buffer per thread is reused between calls, so it has to be cleared before each run.
  static thread_local std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
  hb_buffer_t* buf = buffer.get();
  int start = 0;
  // Runs up to and including n so that the last run is closed too; the i < n test keeps the arrays
  // from being read past their end.
  for (int i = 1; i <= n; ++i) {
    if (i < n && faces[i] == faces[start] && levels[i] == levels[start]) continue;
    ShapedRun run{start, i, static_cast<int>(levels[start]), {}};
    hb_buffer_clear_contents(buf);
    // The whole paragraph goes in as context, so letters join across run boundaries.
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), n, static_cast<unsigned>(start),
                        i - start);
    // Set from the bidi level before guessing, which fills in only properties still unset.
    // HarfBuzz returns a right-to-left run's glyphs already ordered left to right.
    hb_buffer_set_direction(buf, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(faces[start]->shaper, buf, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    run.glyphs.reserve(count);
    // HarfBuzz values here are 64ths of a pixel. Clusters count from the start of the paragraph,
    // not of the run, because the whole text was passed in.
    for (unsigned g = 0; g < count; ++g)
      run.glyphs.push_back({faces[start], info[g].codepoint, pos[g].x_advance / 64.f, pos[g].x_offset / 64.f,
                            pos[g].y_offset / 64.f, static_cast<int>(info[g].cluster)});
    runs.push_back(std::move(run));
    start = i;
  }
  return runs;
}

// The glyphs of characters [a, b) in visual order, left to right.
std::vector<ShapedGlyph> line_glyphs(const std::vector<ShapedRun>& runs, int a, int b) {
  std::vector<const ShapedRun*> in_line;
  for (const ShapedRun& r : runs)
    if (r.end > a && r.start < b) in_line.push_back(&r);
  // Rule L2: from the highest level down to the lowest odd one, reverse every stretch of runs
  // at that level or higher.
  int highest = 0, lowest_odd = 1000;
  for (const ShapedRun* r : in_line) {
    highest = std::max(highest, r->level);
    if (r->level % 2) lowest_odd = std::min(lowest_odd, r->level);
  }
  // In a right-to-left paragraph with runs A, B, C at levels 1, 2, 1, the pass for level 2
  // reverses B alone, which changes nothing, and the pass for level 1 reverses all three to C, B,
  // A. The Latin run B keeps its own glyph order.
  for (int level = highest; level >= lowest_odd && level > 0; --level) {
    for (size_t i = 0; i < in_line.size();) {
      if (in_line[i]->level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < in_line.size() && in_line[j]->level >= level) ++j;
      std::reverse(in_line.begin() + static_cast<long>(i), in_line.begin() + static_cast<long>(j));
      i = j;
    }
  }
  std::vector<ShapedGlyph> out;
  // A run that crosses a line break gives each line only the glyphs whose cluster falls on it. A
  // ligature goes with the line of its first character.
  for (const ShapedRun* r : in_line)
    for (const ShapedGlyph& g : r->glyphs)
      if (g.cluster >= a && g.cluster < b) out.push_back(g);
  return out;
}

// Greedy word wrap over per-character advances; returns [begin, end) ranges. A word longer than
// the width is cut between characters (never before a combining mark).
std::vector<std::pair<int, int>> break_lines(const std::u32string& ch, const std::vector<float>& adv, float max_width,
                                             bool& cut_word) {
  const int n = static_cast<int>(ch.size());
  std::vector<std::pair<int, int>> lines;
  int start = 0, last_space = -1;
  float width = 0;
  int i = 0;
  while (i < n) {
    // A space never starts a new line itself; it is only remembered as a place to break.
    if (ch[i] == U' ') {
      last_space = i;
      width += adv[i];
      ++i;
      continue;
    }
    // i > start guarantees at least one character per line, so the loop moves on even when a
    // single character is wider than max_width.
    if (width + adv[i] > max_width && i > start && !is_combining_mark(ch[i])) {
      // The space at the break belongs to neither line. With advances of 10 and a width of 50,
      // "abc defg" overflows at 'e' with 60: the first line is [0, 3) and the next starts at 4.
      if (last_space >= start) {
        lines.emplace_back(start, last_space);
        start = last_space + 1;
      } else {
        lines.emplace_back(start, i);
        start = i;
        // Reported as overflow by layout_at(), so auto-sizing tries a smaller scale rather than
        // accept a cut word.
        cut_word = true;
      }
      last_space = -1;
      width = 0;
      // Characters already passed since the new start are counted again; i stays put, so the
      // current character is tested afresh on the new line.
      for (int k = start; k < i; ++k) width += adv[k];
      continue;
    }
    width += adv[i];
    ++i;
  }
  // Added even when nothing is left, so an empty paragraph still yields one line.
  lines.emplace_back(start, n);
  return lines;
}

}  // namespace

StrongDirection strong_direction(char32_t c) {
  // Digits are tested first because the Arabic and Persian ones lie inside the Arabic range and
  // would otherwise count as right to left.
  if (is_digit(c)) return StrongDirection::None;
  if (is_arabic_script(c) && c != 0x200C && c != 0x200D) return StrongDirection::Rtl;
  if (is_latin_letter(c)) return StrongDirection::Ltr;
  return StrongDirection::None;
}

bool is_stored_visual(std::u32string_view text) { return std::any_of(text.begin(), text.end(), is_presentation_form); }

TextLayout TextLayouter::layout(std::string_view text, const TextStyle& style, const render::RectF& box) {
  CharStyle base{style.size, style.color, style.bold, -1};
  StyledText styled = parse_rich_text(text, base, style.rich_text);
  TextLayout best = layout_at(styled, style, box, 1.f);
  // A text that fits at full size costs one pass; the search runs only when it overflows and there
  // is room to shrink.
  if (!style.auto_size || !best.overflows || style.size <= style.min_size) return best;
  // Largest scale that fits, searched between the minimum size and the full size.
  float lo = std::clamp(style.min_size / style.size, 0.01f, 1.f), hi = 1.f;
  TextLayout smallest = layout_at(styled, style, box, lo);
  // Nothing in the allowed range fits, so the caller gets the minimum size with overflows still
  // set.
  if (smallest.overflows) return smallest;
  best = std::move(smallest);
  for (int step = 0; step < 7; ++step) {
    float mid = (lo + hi) / 2;
    TextLayout attempt = layout_at(styled, style, box, mid);
    if (attempt.overflows) {
      hi = mid;
    } else {
      // lo is the scale of best throughout, so what is returned has been laid out and found to
      // fit.
      lo = mid;
      best = std::move(attempt);
    }
  }
  return best;
}

// One complete layout at a fixed scale. The scale multiplies the size of every character,
// including those set by size tags, so their proportions hold. Lines are built from y = 0 and
// moved into the box at the end.
TextLayout TextLayouter::layout_at(const StyledText& styled, const TextStyle& style, const render::RectF& box,
                                   float scale) {
  TextLayout out;
  out.chars = styled.chars;
  out.scale = scale;
  out.stored_visual = is_stored_visual(styled.chars);
  const std::u32string& all = styled.chars;
  // A box width of zero or less means no limit: no wrapping, and no overflow by width.
  const bool wrap = style.wrap && box.w > 0;
  bool cut_word = false;
  float cursor_y = 0;
  float widest = 0;

  // The Arabic font's own ascender and descender leave nearly a full em between lines; UI text
  // sits tighter, with room above for marks and below for the deep Persian tails.
  auto line_height_for = [&](float size) {
    // First the room above the baseline, then below: size 40 at spacing 1 gives 42 and 20, a line
    // of 62 pixels.
    return std::pair{size * 1.05f * style.line_spacing, size * 0.5f * style.line_spacing};
  };

  size_t p0 = 0;
  // The <= lets a text ending in a line break have a last empty line, and an empty text have one
  // line.
  while (p0 <= all.size()) {
    size_t p1 = all.find(U'\n', p0);
    if (p1 == std::u32string::npos) p1 = all.size();
    const int n = static_cast<int>(p1 - p0);
    std::u32string para = all.substr(p0, p1 - p0);

    // Direction: the first strong character decides; stored-visual texts are never reordered.
    Strong dir = Strong::None;
    for (char32_t c : para)
      if ((dir = strong_of(c)) != Strong::None) break;
    // For stored-visual text this still chooses the default alignment and the line's direction
    // flag, though the glyph order is left alone.
    const bool rtl = dir == Strong::Rtl;
    const bool shape_rtl = rtl && !out.stored_visual;

    // Font per character: script letters pick their font, neutrals follow their neighbours.
    std::vector<const SizedFace*> faces(n);
    // Neutrals before the first letter take the script of the paragraph's direction.
    Script prev = rtl ? Script::Arabic : Script::Latin;
    for (int i = 0; i < n; ++i) {
      char32_t c = para[i];
      const CharStyle& st = styled.styles[p0 + i];
      Script s = prev;
      if (c == kSpriteChar)
        s = Script::Latin;
      else if (is_arabic_script(c))
        s = Script::Arabic;
      else if (is_latin_letter(c) || (c >= U'0' && c <= U'9'))
        s = Script::Latin;
      // Tries the other font when the chosen one lacks the character. If both lack it the first
      // choice stays, and the lookup gives glyph 0, the font's missing-glyph shape.
      if (c != kSpriteChar && !fonts_.has_glyph(s, c)) {
        Script other = s == Script::Arabic ? Script::Latin : Script::Arabic;
        if (fonts_.has_glyph(other, c)) s = other;
      }
      // Only strong characters set the script that neutrals follow. In an Arabic word followed by
      // "12!", the digits use the Latin font but the '!' still asks for the Arabic one first.
      if (c != kSpriteChar && strong_of(c) != Strong::None) prev = s;
      faces[i] = &fonts_.face(s, st.bold, st.size * scale);
    }
    auto sprite_size = [&](int i) { return styled.styles[p0 + i].size * scale; };
    auto sprite_advance = [&](int i) { return sprite_size(i) * 1.1f; };

    // Per-character advances, from one shaping of the whole paragraph.
    std::vector<float> adv(n, 0.f);
    std::vector<ShapedRun> runs;
    if (!out.stored_visual) {
      runs = shape_paragraph(para, faces, shape_rtl, true);
      // Several glyphs of one cluster add up on its first character; characters swallowed by a
      // ligature keep an advance of 0.
      for (const ShapedRun& r : runs)
        for (const ShapedGlyph& g : r.glyphs)
          if (g.cluster >= 0 && g.cluster < n) adv[g.cluster] += g.advance;
    } else {
      for (int i = 0; i < n; ++i) adv[i] = fonts_.glyph(*faces[i], FT_Get_Char_Index(faces[i]->face, para[i])).advance;
    }
    for (int i = 0; i < n; ++i)
      if (para[i] == kSpriteChar) adv[i] = sprite_advance(i);

    std::vector<std::pair<int, int>> ranges;
    if (!wrap) {
      ranges.emplace_back(0, n);
    } else if (!out.stored_visual) {
      ranges = break_lines(para, adv, box.w, cut_word);
    } else {
      // Stored right-to-left text in visual order: its first line holds the end of the string.
      std::u32string rev(para.rbegin(), para.rend());
      // The reversed text is wrapped from its start and the ranges are turned back: with n = 10,
      // the reversed range [0, 6) becomes [4, 10), and it forms the top line.
      std::vector<float> radv(adv.rbegin(), adv.rend());
      for (auto [a, b] : break_lines(rev, radv, box.w, cut_word)) ranges.emplace_back(n - b, n - a);
    }

    for (auto [a, b] : ranges) {
      std::vector<ShapedGlyph> glyphs;
      if (out.stored_visual) {
        for (int i = a; i < b; ++i)
          glyphs.push_back({faces[i], FT_Get_Char_Index(faces[i]->face, para[i]), adv[i], 0, 0, i});
      } else {
        glyphs = line_glyphs(runs, a, b);
      }
      float ascent = 0, descent = 0;
      // The largest size on the line decides its height, sprites included.
      for (int i = a; i < b; ++i) {
        auto [as, de] = line_height_for(styled.styles[p0 + i].size * scale);
        ascent = std::max(ascent, as), descent = std::max(descent, de);
      }
      // A line without characters takes its height from the base style, not from a size tag.
      if (a == b) std::tie(ascent, descent) = line_height_for(style.size * scale);
      float width = 0;
      // Must add up the same advances as the placing loop below, or right-aligned and centred
      // lines would miss their edge.
      for (const ShapedGlyph& g : glyphs)
        width += para[g.cluster] == kSpriteChar ? sprite_advance(g.cluster) : g.advance;

      LineInfo line;
      line.first = static_cast<int>(p0) + a;
      line.end = static_cast<int>(p0) + b;
      line.width = width;
      line.top = cursor_y;
      line.height = ascent + descent;
      line.baseline = cursor_y + ascent;
      line.right_to_left = rtl;
      HAlign align = style.align == HAlign::Auto ? (rtl ? HAlign::Right : HAlign::Left) : style.align;
      // Without a box width the line is its own space, so left is 0 for every alignment.
      float avail = box.w > 0 ? box.w : width;
      line.left = align == HAlign::Left ? 0 : align == HAlign::Right ? avail - width : (avail - width) / 2;
      float x = line.left;
      for (const ShapedGlyph& g : glyphs) {
        int src = static_cast<int>(p0) + g.cluster;
        if (para[g.cluster] == kSpriteChar) {
          float sz = sprite_size(g.cluster), ad = sprite_advance(g.cluster);
          // The square is centred in its advance: at size 40 the advance is 44, leaving 2 pixels
          // on either side, and the sprite reaches 32.8 pixels above the baseline and 7.2 below.
          out.sprites.push_back(
              {styled.styles[src].sprite, {x + (ad - sz) / 2, line.baseline - sz * 0.82f, sz, sz}, src});
          x += ad;
          continue;
        }
        // Screen y grows downward while HarfBuzz offsets grow upward, so dy is subtracted. The
        // offsets shift only the drawn glyph, not the pen position x.
        out.glyphs.push_back(
            {g.face, g.index, x + g.dx, line.baseline - g.dy, g.advance, styled.styles[src].color, src});
        x += g.advance;
      }
      widest = std::max(widest, width);
      cursor_y += line.height;
      out.lines.push_back(line);
    }
    // Leaves before p0 can pass the end; a break as the last character gives p1 below size and one
    // more round.
    if (p1 == all.size()) break;
    p0 = p1 + 1;
  }

  // Vertical alignment, then move everything into the box.
  float offset_y = box.y;
  // Text taller than the box gives a negative shift: centred text sticks out equally above and
  // below, bottom-aligned text only above.
  if (box.h > 0 && style.valign == VAlign::Middle) offset_y += (box.h - cursor_y) / 2;
  if (box.h > 0 && style.valign == VAlign::Bottom) offset_y += box.h - cursor_y;
  for (LineInfo& l : out.lines) {
    l.left += box.x;
    l.top += offset_y;
    l.baseline += offset_y;
  }
  for (PlacedGlyph& g : out.glyphs) g.x += box.x, g.y += offset_y;
  for (PlacedSprite& s : out.sprites) s.rect.x += box.x, s.rect.y += offset_y;
  // Starts reversed, from the box's right and left edges, so that the lines pull both values to
  // their own extent.
  float min_left = box.x + box.w, max_right = box.x;
  for (const LineInfo& l : out.lines)
    min_left = std::min(min_left, l.left), max_right = std::max(max_right, l.left + l.width);
  out.bounds = {min_left, offset_y, std::max(0.f, max_right - min_left), cursor_y};
  // Half a pixel of tolerance keeps rounding from counting as overflow. A height of zero or less
  // sets no limit, as with the width.
  out.overflows = cut_word || (box.h > 0 && cursor_y > box.h + 0.5f) || (box.w > 0 && widest > box.w + 0.5f);
  return out;
}

}  // namespace engine::text
