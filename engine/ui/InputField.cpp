/*
 * Edits a line or block of text held as UTF-32, with the caret and the selection anchor as indexes
 * between characters, from 0 to the length. Each frame update() turns typed text and keys into
 * edits, which end in changed() to refresh the visible text and tell listeners. The text component
 * shows the value or a masked copy of equal length, so an index into the value also fits the
 * layout. Caret drawing and mouse hits both rely on that through caret_x(). Focus is kept in step
 * with the current Screen, and losing it ends the edit.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/text/Utf8.h"

namespace engine::ui {
namespace {
bool isAsciiAlnum(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
}  // namespace

std::string InputField::text() const { return text::encodeUtf8(value_); }

// The limit counts code points, and 0 means none. The text doesn't pass through accept(), so
// content_type and on_validate_input have no say here.
void InputField::set_text_without_notify(const std::string& t) {
  value_ = text::decodeUtf8(t);
  if (character_limit > 0 && static_cast<int>(value_.size()) > character_limit) value_.resize(character_limit);
  caret_ = anchor_ = static_cast<int>(value_.size());
  refresh_display();
}

void InputField::set_text(const std::string& t) {
  std::u32string before = value_;
  set_text_without_notify(t);
  // Compared after the cut to the limit: with a limit of 4, setting "abcde" over "abcd" changes
  // nothing and emits nothing.
  if (before != value_) on_value_changed.emit(text());
}

// Decides whether `c` may go in at `position`. The validator runs last and may replace `c` through
// the reference or refuse it by returning 0; its replacement isn't checked against content_type
// again.
bool InputField::accept(char32_t& c, int position) const {
  if (c < 0x20 && !(multi_line && c == U'\n')) return false;
  switch (content_type) {
    case ContentType::Alphanumeric:
      if (!isAsciiAlnum(c)) return false;
      break;
    case ContentType::IntegerNumber:
      // A minus sign passes only at the front of a value that has none, so "12" can become "-12".
      if (!((c >= U'0' && c <= U'9') || (c == U'-' && position == 0 && value_.find(U'-') == std::u32string::npos))) return false;
      break;
    case ContentType::Pin:
      if (!(c >= U'0' && c <= U'9')) return false;
      break;
    default: break;
  }
  if (on_validate_input) {
    c = on_validate_input(value_, position, c);
    if (c == 0) return false;
  }
  return true;
}

// Leaves the caret where the selection began and tells nobody; callers run changed() once their
// edit is complete.
void InputField::erase_selection() {
  if (!has_selection()) return;
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  value_.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  caret_ = anchor_ = a;
}

void InputField::changed() {
  refresh_display();
  blink_ = 0;
  on_value_changed.emit(text());
}

void InputField::insert(const std::string& typed) {
  std::u32string in = text::decodeUtf8(typed);
  bool any = false;
  for (char32_t c : in) {
    if (c == U'\r') continue;
    if (c == U'\n' && !multi_line) continue;
    // Selected characters count as free room, since typing replaces them: with a limit of 5 and
    // two of "hello" selected, 5 - 2 = 3, so there is space.
    int limitAfterErase = static_cast<int>(value_.size()) - std::abs(caret_ - anchor_);
    if (character_limit > 0 && limitAfterErase >= character_limit) break;
    int at = std::min(anchor_, caret_);
    if (!accept(c, at)) continue;
    // Done only after a character was accepted, so refused input leaves the selection alone. From
    // the second character on there is nothing left to erase.
    erase_selection();
    value_.insert(value_.begin() + caret_, c);
    caret_ = anchor_ = caret_ + 1;
    any = true;
  }
  // One notification covers the whole typed or inserted string.
  if (any) changed();
}

void InputField::set_caret_position(int p) {
  caret_ = anchor_ = std::clamp(p, 0, static_cast<int>(value_.size()));
  blink_ = 0;
}

void InputField::select_all() {
  anchor_ = 0;
  caret_ = static_cast<int>(value_.size());
}

// One bullet per code point keeps the length equal to that of value_, which the caret indexes
// depend on.
std::u32string InputField::shown() const {
  if (content_type == ContentType::Password || content_type == ContentType::Pin)
    return std::u32string(value_.size(), U'\u2022');
  return value_;
}

void InputField::refresh_display() {
  if (text_component) {
    // With tags off, a typed "<b>" shows as it is and the layout's character indexes still match
    // value_.
    text_component->rich_text = false;
    text_component->set_text(text::encodeUtf8(shown()));
  }
  if (placeholder) placeholder->node().set_active(value_.empty());
}

void InputField::activate() {
  if (focused_ || !is_interactable()) return;
  focused_ = true;
  blink_ = 0;
  if (Screen* s = Screen::current()) s->set_focus(this);
}

void InputField::deactivate() {
  if (!focused_) return;
  focused_ = false;
  anchor_ = caret_;
  // focused_ is already false here, so if the screen answers with on_focus_lost(), that call
  // returns early and on_end_edit is emitted once.
  if (Screen* s = Screen::current(); s && s->focus() == this) s->set_focus(nullptr);
  on_end_edit.emit(text());
}

// The counterpart of deactivate() for focus taken from outside; it leaves the screen's focus
// untouched.
void InputField::on_focus_lost() {
  if (!focused_) return;
  focused_ = false;
  anchor_ = caret_;
  on_end_edit.emit(text());
}

void InputField::on_pointer_click(PointerEvent& e) {
  if (!is_interactable()) return;
  // Must be read before activate(), which sets focused_. Shift extends the selection only in a
  // field that already had focus.
  bool wasFocused = focused_;
  activate();
  if (e.click_count >= 2) {
    select_all();
    return;
  }
  int at = caret_index_at(e.position);
  bool extend = wasFocused && Screen::current() && Screen::current()->input().key_held(input::Key::Shift);
  caret_ = at;
  if (!extend) anchor_ = at;
  blink_ = 0;
}

// Gives the screen x of the caret in front of character `index`; an index equal to the length
// means the far edge of the last character. For a glyph at x 10 with advance 8, a left-to-right
// letter has its caret at 10 before and 18 after it, a right-to-left one at 18 and 10.
float InputField::caret_x(int index) {
  if (!text_component) return 0;
  auto* rt = text_component->rect_transform();
  Screen* screen = Screen::current();
  if (!rt || !screen) return 0;
  const text::TextLayout& l = text_component->layout(screen->services(), *rt);
  // The caret sits on the leading edge of the character after it: the right edge of a
  // right-to-left letter, the left edge of a left-to-right one.
  const bool rtl = !l.lines.empty() && l.lines[0].rightToLeft;
  auto glyphOf = [&](int src) -> const text::PlacedGlyph* {
    for (const auto& g : l.glyphs)
      if (g.source == src) return &g;
    return nullptr;
  };
  auto isRtlChar = [&](int src) {
    char32_t c = l.chars[static_cast<size_t>(src)];
    if (c >= U'0' && c <= U'9') return false;
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFEFF) || (c == U' ' && rtl);
  };
  int n = static_cast<int>(l.chars.size());
  // Without characters there is no glyph to measure, so the alignment picks the place, 2 pixels
  // inside the box at either edge.
  if (n == 0 || l.lines.empty()) {
    const render::RectF& box = rt->screen_rect();
    auto align = text_component->alignment;
    if (align == text::HAlign::Center) return box.x + box.w / 2;
    bool right = align == text::HAlign::Right || (align == text::HAlign::Auto && rtl);
    return right ? box.right() - 2 : box.x + 2;
  }
  if (index < n) {
    if (const auto* g = glyphOf(index)) return isRtlChar(index) ? g->x + g->advance : g->x;
  }
  if (const auto* g = glyphOf(n - 1)) return isRtlChar(n - 1) ? g->x : g->x + g->advance;
  return l.lines[0].left;
}

// Tries every caret position, the end included, and takes the nearest. On a tie the lower index
// stays, because the comparison is strict.
int InputField::caret_index_at(Vec2 screen) {
  int n = static_cast<int>(value_.size());
  int best = n;
  float bestDist = 1e30f;
  for (int i = 0; i <= n; ++i) {
    float d = std::fabs(caret_x(i) - screen.x);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

void InputField::awake() {
  // The caret and selection draw over the text on a child of their own.
  if (!node().find("Caret")) {
    Node& caret = node().create_child("Caret");
    caret.add_component<RectTransform>().stretch();
    caret.add_component<CaretGraphic>().field = this;
  } else if (auto* cg = node().find("Caret")->get_component<CaretGraphic>()) {
    cg->field = this;
  }
  refresh_display();
}

void InputField::update() {
  if (!focused_) return;
  Screen* screen = Screen::current();
  if (!screen) return;
  input::Input& in = screen->input();
  blink_ += delta_time();
  if (!in.typed_text().empty()) insert(in.typed_text());
  // Counted before the deletions below; moveTo() clamps, so End pressed together with Backspace
  // still lands on the real end.
  const int n = static_cast<int>(value_.size());
  bool shift = in.key_held(input::Key::Shift);
  auto moveTo = [&](int p) {
    caret_ = std::clamp(p, 0, static_cast<int>(value_.size()));
    // With Shift held the anchor stays behind, and the span up to the caret becomes the selection.
    if (!shift) anchor_ = caret_;
    blink_ = 0;
  };
  if (in.key_down(input::Key::Backspace)) {
    if (has_selection()) {
      erase_selection();
      changed();
    } else if (caret_ > 0) {
      value_.erase(static_cast<size_t>(caret_ - 1), 1);
      caret_ = anchor_ = caret_ - 1;
      changed();
    }
  }
  if (in.key_down(input::Key::Delete)) {
    if (has_selection()) {
      erase_selection();
      changed();
    } else if (caret_ < static_cast<int>(value_.size())) {
      // The caret stays put, as the following characters move up to it.
      value_.erase(static_cast<size_t>(caret_), 1);
      changed();
    }
  }
  // Arrow keys move through the text in reading order: in a Persian field the left arrow goes
  // forward (towards the end).
  bool rtl = false;
  // The first character in either range decides, and digits such as those in "12" before a Persian
  // word are passed over. Left then adds 1 to the caret instead of taking 1 away.
  for (char32_t c : value_)
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= U'A' && c <= U'z')) {
      rtl = c >= 0x0600;
      break;
    }
  if (in.key_down(input::Key::Left)) moveTo(caret_ + (rtl ? 1 : -1));
  if (in.key_down(input::Key::Right)) moveTo(caret_ + (rtl ? -1 : 1));
  if (in.key_down(input::Key::Home)) moveTo(0);
  if (in.key_down(input::Key::End)) moveTo(n);
  if (in.key_down(input::Key::Enter)) {
    if (multi_line) {
      insert("\n");
    } else {
      // Listeners get on_submit while the field still has focus; on_end_edit follows from
      // deactivate().
      on_submit.emit(text());
      deactivate();
    }
  }
  // Does nothing if Enter has just ended the edit. The typed text is kept.
  if (in.back_pressed()) deactivate();
}

void InputField::late_update() { Selectable::late_update(); }

void InputField::reflect(Reflection<InputField>& r) {
  r.inherit<Selectable>()
      .field("text_component", &InputField::text_component)
      .field("placeholder", &InputField::placeholder)
      .field("content_type", &InputField::content_type)
      .field("character_limit", &InputField::character_limit)
      .field("multi_line", &InputField::multi_line);
}

// Draws the selection first and the caret over it, and nothing unless the field has focus.
void CaretGraphic::draw(DrawContext& ctx, const RectTransform& rt) {
  if (!field || !field->focused_ || !field->text_component) return;
  auto* trt = field->text_component->rect_transform();
  if (!trt) return;
  const text::TextLayout& l = field->text_component->layout(ctx.services, *trt);
  float s = rt.canvas_scale();
  float top, height;
  if (!l.lines.empty()) {
    // Trims 12% of the line height at the top and as much at the bottom: a line of 100 at 0 gives
    // a bar from 12 to 88.
    top = l.lines[0].top + l.lines[0].height * 0.12f;
    height = l.lines[0].height * 0.76f;
  } else {
    // With no line to measure, the height comes from the font size and is centred in the text's
    // box.
    height = field->text_component->font_size * s * 1.2f;
    top = trt->screen_rect().y + (trt->screen_rect().h - height) / 2;
  }
  if (field->has_selection()) {
    int a = std::min(field->anchor_, field->caret_), b = std::max(field->anchor_, field->caret_);
    float x0 = field->caret_x(a), x1 = field->caret_x(b);
    render::Color sc = paint(field->selection_color);
    sc.a *= ctx.alpha;
    // In right-to-left text the later index lies further left, so x1 may be less than x0; the
    // minimum and the absolute width handle both directions.
    ctx.painter.fillRoundedRect({std::min(x0, x1), top, std::fabs(x1 - x0), height}, 4 * s, sc);
  }
  // The caret blinks: on for half a second, off for half a second.
  if (std::fmod(field->blink_, 1.f) < 0.5f) {
    render::Color cc = paint(field->caret_color);
    cc.a *= ctx.alpha;
    float x = field->caret_x(field->caret_);
    // The bar is centred on the caret position: at scale 1 and x 100 it covers 98 to 102.
    ctx.painter.fillRoundedRect({x - 2 * s, top, 4 * s, height}, 2 * s, cc);
  }
}

}  // namespace engine::ui
