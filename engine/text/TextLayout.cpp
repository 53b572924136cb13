/*
 * Turns styled UTF-32 text into positioned glyphs, sprites and lines inside a box. layout() parses
 * the markup once and calls layoutAt() at one or more scales until the text fits. layoutAt() takes
 * one paragraph at a time: it finds the direction, picks a font per character, shapes the
 * paragraph once, breaks lines by the resulting advances and cuts each line's glyphs from the
 * shaped runs. Text already stored in visual order skips shaping and reordering. Alignment to the
 * box comes last, once the total height is known.
 */
#include "engine/text/TextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <memory>

namespace engine::text {
namespace {

bool isPresentationForm(char32_t c) { return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF); }

// The two joiners, U+200C and U+200D, are included so that they take the Arabic font;
// strongDirection() leaves them out again.
bool isArabicScript(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         isPresentationForm(c) || c == 0x200C || c == 0x200D;
}

bool isDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }

bool isLatinLetter(char32_t c) {
  // Leaves out the signs × and ÷, which sit among the accented letters. The last range adds Greek
  // and Cyrillic, which share the Latin font and direction.
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) ||
         (c >= 0x0370 && c <= 0x052F);
}

bool isCombiningMark(char32_t c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x0300 && c <= 0x036F);
}

using Strong = StrongDirection;
Strong strongOf(char32_t c) { return strongDirection(c); }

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
  int start = 0, end = 0;
  int level = 0;
  std::vector<ShapedGlyph> glyphs;  // visual order within the run
};

struct BufferDeleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

std::vector<ShapedRun> shapeParagraph(const std::u32string& text, const std::vector<const SizedFace*>& faces, bool rtl,
                                      bool reorder) {
  const int n = static_cast<int>(text.size());
  std::vector<ShapedRun> runs;
  if (n == 0) return runs;
  // Starts at the paragraph's base level, 1 for right to left and 0 otherwise. That is also the
  // fallback when FriBidi reports failure by returning 0.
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
  // One buffer per thread, reused to avoid an allocation per run. It still holds the previous run,
  // so it is cleared before being filled.
  static thread_local std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
  hb_buffer_t* buf = buffer.get();
  int start = 0;
  for (int i = 1; i <= n; ++i) {
    // A run ends where the face or the level changes. At i == n the test fails by itself, which
    // closes the last run.
    if (i < n && faces[i] == faces[start] && levels[i] == levels[start]) continue;
    ShapedRun run{start, i, static_cast<int>(levels[start]), {}};
    hb_buffer_clear_contents(buf);
    // The whole paragraph goes in as context, so letters join across run boundaries.
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), n, static_cast<unsigned>(start), i - start);
    // Odd levels run right to left. The direction is set before the guess, which fills in only
    // what is still unset, such as the script.
    hb_buffer_set_direction(buf, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(faces[start]->shaper, buf, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    run.glyphs.reserve(count);
    // HarfBuzz positions are in 64ths of a pixel here, so 640 becomes 10. Clusters count from the
    // paragraph's start, not the run's, because the whole text was passed in.
    for (unsigned g = 0; g < count; ++g)
      run.glyphs.push_back({faces[start], info[g].codepoint, pos[g].x_advance / 64.f, pos[g].x_offset / 64.f,
                            pos[g].y_offset / 64.f, static_cast<int>(info[g].cluster)});
    runs.push_back(std::move(run));
    start = i;
  }
  return runs;
}

// The glyphs of characters [a, b) in visual order, left to right.
std::vector<ShapedGlyph> lineGlyphs(const std::vector<ShapedRun>& runs, int a, int b) {
  std::vector<const ShapedRun*> inLine;
  for (const ShapedRun& r : runs)
    if (r.end > a && r.start < b) inLine.push_back(&r);
  // Rule L2: from the highest level down to the lowest odd one, reverse every stretch of runs
  // at that level or higher.
  int highest = 0, lowestOdd = 1000;
  // With no odd level lowestOdd stays at 1000 and the loop below doesn't run: purely left-to-right
  // text keeps its order.
  for (const ShapedRun* r : inLine) {
    highest = std::max(highest, r->level);
    if (r->level % 2) lowestOdd = std::min(lowestOdd, r->level);
  }
  // Runs A, B, C at levels 1, 2, 1: the pass for level 2 reverses B alone, which changes nothing,
  // and the pass for level 1 reverses all three into C, B, A.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < inLine.size();) {
      if (inLine[i]->level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < inLine.size() && inLine[j]->level >= level) ++j;
      std::reverse(inLine.begin() + static_cast<long>(i), inLine.begin() + static_cast<long>(j));
      i = j;
    }
  }
  std::vector<ShapedGlyph> out;
  // A run may reach past the line's ends, so its glyphs are filtered by the character they came
  // from.
  for (const ShapedRun* r : inLine)
    for (const ShapedGlyph& g : r->glyphs)
      if (g.cluster >= a && g.cluster < b) out.push_back(g);
  return out;
}

// Greedy word wrap over per-character advances; returns [begin, end) ranges. A word longer than
// the width is cut between characters (never before a combining mark).
std::vector<std::pair<int, int>> breakLines(const std::u32string& ch, const std::vector<float>& adv, float maxWidth,
                                            bool& cutWord) {
  const int n = static_cast<int>(ch.size());
  std::vector<std::pair<int, int>> lines;
  int start = 0, lastSpace = -1;
  float width = 0;
  int i = 0;
  while (i < n) {
    // Spaces never start a new line, even past the width; they only mark where one may end.
    if (ch[i] == U' ') {
      lastSpace = i;
      width += adv[i];
      ++i;
      continue;
    }
    // The test i > start leaves at least one character on a line, so the loop advances even when a
    // single character is wider than maxWidth.
    if (width + adv[i] > maxWidth && i > start && !isCombiningMark(ch[i])) {
      // With advances of 10 and a width of 35, "ab cd" overflows at "c" (30 + 10): the line is [0,
      // 2) and the next starts at 3. The space belongs to neither.
      if (lastSpace >= start) {
        lines.emplace_back(start, lastSpace);
        start = lastSpace + 1;
      } else {
        lines.emplace_back(start, i);
        start = i;
        cutWord = true;
      }
      lastSpace = -1;
      width = 0;
      // Characters after the last space move to the new line with their widths. The current one
      // isn't added yet: `continue` tests it again there.
      for (int k = start; k < i; ++k) width += adv[k];
      continue;
    }
    width += adv[i];
    ++i;
  }
  // The rest of the text, which for an empty paragraph is the single empty range (0, 0).
  lines.emplace_back(start, n);
  return lines;
}

}  // namespace

StrongDirection strongDirection(char32_t c) {
  // Tested first because the Arabic digits lie inside the Arabic range; a number must not decide a
  // paragraph's direction.
  if (isDigit(c)) return StrongDirection::None;
  if (isArabicScript(c) && c != 0x200C && c != 0x200D) return StrongDirection::Rtl;
  if (isLatinLetter(c)) return StrongDirection::Ltr;
  return StrongDirection::None;
}

bool isStoredVisual(std::u32string_view text) {
  // A single presentation form is enough to mark the whole text as already shaped and ordered.
  return std::any_of(text.begin(), text.end(), isPresentationForm);
}

TextLayout TextLayouter::layout(std::string_view text, const TextStyle& style, const render::RectF& box) {
  CharStyle base{style.size, style.color, style.bold, -1};
  StyledText styled = parseRichText(text, base, style.richText);
  TextLayout best = layoutAt(styled, style, box, 1.f);
  if (!style.autoSize || !best.overflows || style.size <= style.minSize) return best;
  // Largest scale that fits, searched between the minimum size and the full size.
  float lo = std::clamp(style.minSize / style.size, 0.01f, 1.f), hi = 1.f;
  TextLayout smallest = layoutAt(styled, style, box, lo);
  if (smallest.overflows) return smallest;
  best = std::move(smallest);
  // Seven halvings narrow the range to 1/128 of its width: from 0.5 to 1 the result is within
  // 0.004 of the limit. `lo` and `best` change together, so `best` is the largest layout found to
  // fit.
  for (int step = 0; step < 7; ++step) {
    float mid = (lo + hi) / 2;
    TextLayout attempt = layoutAt(styled, style, box, mid);
    if (attempt.overflows) {
      hi = mid;
    } else {
      lo = mid;
      best = std::move(attempt);
    }
  }
  return best;
}

TextLayout TextLayouter::layoutAt(const StyledText& styled, const TextStyle& style, const render::RectF& box, float scale) {
  TextLayout out;
  out.chars = styled.chars;
  out.scale = scale;
  out.storedVisual = isStoredVisual(styled.chars);
  const std::u32string& all = styled.chars;
  const bool wrap = style.wrap && box.w > 0;
  bool cutWord = false;
  float cursorY = 0;
  float widest = 0;

  // The Arabic font's own ascender and descender leave nearly a full em between lines; UI text
  // sits tighter, with room above for marks and below for the deep Persian tails.
  auto lineHeightFor = [&](float size) {
    return std::pair{size * 1.05f * style.lineSpacing, size * 0.5f * style.lineSpacing};
  };

  size_t p0 = 0;
  // The `<=` lets an empty text, or one ending in a newline, still produce its last, empty line.
  while (p0 <= all.size()) {
    size_t p1 = all.find(U'\n', p0);
    if (p1 == std::u32string::npos) p1 = all.size();
    const int n = static_cast<int>(p1 - p0);
    std::u32string para = all.substr(p0, p1 - p0);

    // Direction: the first strong character decides; stored-visual texts are never reordered.
    Strong dir = Strong::None;
    // Stops at the first strong character. If there is none, dir stays None and the paragraph
    // counts as left to right.
    for (char32_t c : para)
      if ((dir = strongOf(c)) != Strong::None) break;
    const bool rtl = dir == Strong::Rtl;
    const bool shapeRtl = rtl && !out.storedVisual;

    // Font per character: script letters pick their font, neutrals follow their neighbours.
    std::vector<const SizedFace*> faces(n);
    Script prev = rtl ? Script::Arabic : Script::Latin;
    for (int i = 0; i < n; ++i) {
      char32_t c = para[i];
      const CharStyle& st = styled.styles[p0 + i];
      Script s = prev;
      if (c == kSpriteChar) s = Script::Latin;
      else if (isArabicScript(c)) s = Script::Arabic;
      else if (isLatinLetter(c) || (c >= U'0' && c <= U'9')) s = Script::Latin;
      // Changes to the other font only if that one has the glyph; when neither does, the first
      // choice stays.
      if (c != kSpriteChar && !fonts_.hasGlyph(s, c)) {
        Script other = s == Script::Arabic ? Script::Latin : Script::Arabic;
        if (fonts_.hasGlyph(other, c)) s = other;
      }
      // Only strong characters move `prev`. A space after Arabic letters keeps the Arabic face and
      // so doesn't split the run; ASCII digits take the Latin face without changing what follows
      // them.
      if (c != kSpriteChar && strongOf(c) != Strong::None) prev = s;
      faces[i] = &fonts_.face(s, st.bold, st.size * scale);
    }
    auto spriteSize = [&](int i) { return styled.styles[p0 + i].size * scale; };
    auto spriteAdvance = [&](int i) { return spriteSize(i) * 1.1f; };

    // Per-character advances, from one shaping of the whole paragraph.
    std::vector<float> adv(n, 0.f);
    std::vector<ShapedRun> runs;
    if (!out.storedVisual) {
      runs = shapeParagraph(para, faces, shapeRtl, true);
      // Several glyphs of one cluster, such as a letter and its mark, add up on one character. A
      // ligature's whole advance falls on its cluster's character, and the others merged into it
      // stay at 0.
      for (const ShapedRun& r : runs)
        for (const ShapedGlyph& g : r.glyphs)
          if (g.cluster >= 0 && g.cluster < n) adv[g.cluster] += g.advance;
    } else {
      // One glyph per character, straight from the font's character map, as the letter forms are
      // already chosen in the text.
      for (int i = 0; i < n; ++i)
        adv[i] = fonts_.glyph(*faces[i], FT_Get_Char_Index(faces[i]->face, para[i])).advance;
    }
    // Overrides the advance of the placeholder's own glyph; a sprite of size 40 takes 44.
    for (int i = 0; i < n; ++i)
      if (para[i] == kSpriteChar) adv[i] = spriteAdvance(i);

    std::vector<std::pair<int, int>> ranges;
    if (!wrap) {
      ranges.emplace_back(0, n);
    } else if (!out.storedVisual) {
      ranges = breakLines(para, adv, box.w, cutWord);
    } else {
      // Stored right-to-left text in visual order: its first line holds the end of the string.
      std::u32string rev(para.rbegin(), para.rend());
      std::vector<float> radv(adv.rbegin(), adv.rend());
      // Breaks the reversed text, then maps the ranges back: with n = 10, the first line [0, 4) of
      // the reversed text is [6, 10) of the original.
      for (auto [a, b] : breakLines(rev, radv, box.w, cutWord)) ranges.emplace_back(n - b, n - a);
    }

    for (auto [a, b] : ranges) {
      std::vector<ShapedGlyph> glyphs;
      if (out.storedVisual) {
        for (int i = a; i < b; ++i)
          glyphs.push_back({faces[i], FT_Get_Char_Index(faces[i]->face, para[i]), adv[i], 0, 0, i});
      } else {
        glyphs = lineGlyphs(runs, a, b);
      }
      float ascent = 0, descent = 0;
      for (int i = a; i < b; ++i) {
        auto [as, de] = lineHeightFor(styled.styles[p0 + i].size * scale);
        ascent = std::max(ascent, as), descent = std::max(descent, de);
      }
      // An empty line has no characters to measure, so it takes the height of the base style.
      if (a == b) std::tie(ascent, descent) = lineHeightFor(style.size * scale);
      float width = 0;
      for (const ShapedGlyph& g : glyphs) width += para[g.cluster] == kSpriteChar ? spriteAdvance(g.cluster) : g.advance;

      LineInfo line;
      line.first = static_cast<int>(p0) + a;
      line.end = static_cast<int>(p0) + b;
      line.width = width;
      line.top = cursorY;
      line.height = ascent + descent;
      line.baseline = cursorY + ascent;
      line.rightToLeft = rtl;
      HAlign align = style.align == HAlign::Auto ? (rtl ? HAlign::Right : HAlign::Left) : style.align;
      // Without a box width a line is aligned within its own width, which puts it at 0 for any
      // alignment.
      float avail = box.w > 0 ? box.w : width;
      line.left = align == HAlign::Left ? 0 : align == HAlign::Right ? avail - width : (avail - width) / 2;
      float x = line.left;
      for (const ShapedGlyph& g : glyphs) {
        // Styles are indexed over the whole text, clusters within the paragraph, hence the added
        // p0.
        int src = static_cast<int>(p0) + g.cluster;
        if (para[g.cluster] == kSpriteChar) {
          float sz = spriteSize(g.cluster), ad = spriteAdvance(g.cluster);
          // Centres the sprite in its wider advance: at size 40 there are 2 pixels on either side.
          // Its top lies 0.82 of its size above the baseline, the rest hangs below.
          out.sprites.push_back({styled.styles[src].sprite, {x + (ad - sz) / 2, line.baseline - sz * 0.82f, sz, sz}, src});
          x += ad;
          continue;
        }
        // The font's offsets point up while the layout's y points down, so dy is subtracted.
        out.glyphs.push_back({g.face, g.index, x + g.dx, line.baseline - g.dy, g.advance, styled.styles[src].color, src});
        x += g.advance;
      }
      widest = std::max(widest, width);
      cursorY += line.height;
      out.lines.push_back(line);
    }
    if (p1 == all.size()) break;
    p0 = p1 + 1;
  }

  // Vertical alignment, then move everything into the box.
  float offsetY = box.y;
  // Text taller than the box gets a negative offset and sticks out equally at both ends: 31 in a
  // box of 20 starts 5.5 above it.
  if (box.h > 0 && style.valign == VAlign::Middle) offsetY += (box.h - cursorY) / 2;
  if (box.h > 0 && style.valign == VAlign::Bottom) offsetY += box.h - cursorY;
  for (LineInfo& l : out.lines) {
    l.left += box.x;
    l.top += offsetY;
    l.baseline += offsetY;
  }
  for (PlacedGlyph& g : out.glyphs) g.x += box.x, g.y += offsetY;
  for (PlacedSprite& s : out.sprites) s.rect.x += box.x, s.rect.y += offsetY;
  // Starts inside out, from the box's opposite edges, so that the lines pull both sides to their
  // real extent.
  float minLeft = box.x + box.w, maxRight = box.x;
  for (const LineInfo& l : out.lines) minLeft = std::min(minLeft, l.left), maxRight = std::max(maxRight, l.left + l.width);
  out.bounds = {minLeft, offsetY, std::max(0.f, maxRight - minLeft), cursorY};
  // A cut word counts as overflow, so auto-sizing shrinks the text before it settles for cutting.
  // Half a pixel is allowed for rounding, and a side of length 0 sets no limit.
  out.overflows = cutWord || (box.h > 0 && cursorY > box.h + 0.5f) || (box.w > 0 && widest > box.w + 0.5f);
  return out;
}

}  // namespace engine::text
