/*
 * Turns typed characters, clipboard text, pointer events and an input method's composition into
 * edits of value_, and shows the result through text_component. value_, caret_ and anchor_ count
 * decoded characters, not UTF-8 bytes, and the selection is what lies between anchor_ and caret_.
 * The shown text is the value with the composition put in at caret_, so positions have to be
 * converted between the two. While the field is focused, update takes committed text first, then
 * the composition, then the keys; late_update slides the text, and CaretGraphic draws from the
 * same state.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/input/clipboard.h"
#include "engine/text/utf8.h"
#include "engine/ui/canvas.h"

namespace engine::ui {
namespace {
bool is_ascii_alnum(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
}  // namespace

std::string InputField::text() const { return text::encode_utf8(value_); }

void InputField::set_text_without_notify(const std::string& t) {
  value_ = text::decode_utf8(t);
  // Text set from code is cut to the limit but does not pass through accept, so the content type
  // and the validation hook do not apply to it.
  if (character_limit > 0 && static_cast<int>(value_.size()) > character_limit) value_.resize(character_limit);
  caret_ = anchor_ = static_cast<int>(value_.size());
  refresh_display();
}

void InputField::set_text(const std::string& t) {
  std::u32string before = value_;
  set_text_without_notify(t);
  // The comparison comes after the cut to the limit: with a limit of 3, setting "abcd" over "abc"
  // leaves the value as it was and raises nothing.
  if (before != value_) on_value_changed.emit(text());
}

// c is taken by reference because the validation hook may swap it for another character; the
// caller inserts whatever c holds afterwards.
bool InputField::accept(char32_t& c, int position) const {
  if (c < 0x20 && !(multi_line && c == U'\n')) return false;
  switch (content_type) {
    case ContentType::Alphanumeric:
      if (!is_ascii_alnum(c)) return false;
      break;
    case ContentType::IntegerNumber:
      // A minus sign gets in only at position 0 and only while the value has none: typing "5-"
      // into an empty field leaves "5".
      if (!((c >= U'0' && c <= U'9') || (c == U'-' && position == 0 && value_.find(U'-') == std::u32string::npos)))
        return false;
      break;
    case ContentType::Pin:
      if (!(c >= U'0' && c <= U'9')) return false;
      break;
    default:
      break;
  }
  if (on_validate_input) {
    // The hook runs last, so it sees only characters the content type let through, and what it
    // returns is not checked against the content type again.
    c = on_validate_input(value_, position, c);
    if (c == 0) return false;
  }
  return true;
}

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
  std::u32string in = text::decode_utf8(typed);
  bool any = false;
  for (char32_t c : in) {
    if (c == U'\r') continue;
    if (c == U'\n' && !multi_line) continue;
    // Selected characters do not count against the limit, since the first accepted character
    // removes them. With a limit of 5 and two letters of "hello" selected, 3 is below 5 and typing
    // goes on.
    int limit_after_erase = static_cast<int>(value_.size()) - std::abs(caret_ - anchor_);
    if (character_limit > 0 && limit_after_erase >= character_limit) break;
    int at = std::min(anchor_, caret_);
    if (!accept(c, at)) continue;
    // Erasing waits until a character is accepted, so input that is refused entirely leaves the
    // selection alone. For later characters of the same insert this does nothing.
    erase_selection();
    value_.insert(value_.begin() + caret_, c);
    caret_ = anchor_ = caret_ + 1;
    any = true;
  }
  // One signal covers the whole insert, however many characters a paste brought.
  if (any) changed();
}

std::string InputField::selected_text() const {
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  return text::encode_utf8(std::u32string_view(value_).substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

void InputField::copy() {
  if (has_selection() && !masked()) input::clipboard::set_text(selected_text());
}

void InputField::cut() {
  if (!has_selection() || masked()) return;
  // The clipboard must be filled before the erase, which collapses the selection that
  // selected_text reads.
  input::clipboard::set_text(selected_text());
  erase_selection();
  changed();
}

void InputField::paste() { insert(input::clipboard::text()); }

std::string InputField::composition() const { return text::encode_utf8(composition_); }

void InputField::set_caret_position(int p) {
  caret_ = anchor_ = std::clamp(p, 0, static_cast<int>(value_.size()));
  blink_ = 0;
}

namespace {
// Letters, digits and the joiners inside Persian words; spaces and punctuation end a word.
bool is_word_char(char32_t c) {
  // This test has to come first: both joiners lie inside the 0x2000 to 0x206F range that is
  // refused below.
  if (c == U'\u200C' || c == U'\u200D') return true;
  if (c < 0x80) return is_ascii_alnum(c) || c == U'_';
  return !(c == U'\u060C' || c == U'\u061B' || c == U'\u061F' || c == U'\u066A' || c == U'\u06D4' ||
           (c >= 0x2000 && c <= 0x206F) || c == 0x00A0 || c == 0x3000);
}
}  // namespace

void InputField::select_word_at(int at) {
  const int n = static_cast<int>(value_.size());
  const bool on_word = at < n && is_word_char(value_[at]);
  // A position just after a word still belongs to it. In "ab cd", position 2 stands before the
  // space, so the search steps back to the "b" and selects 0 to 2.
  if (!on_word && !(at > 0 && is_word_char(value_[at - 1]))) {
    set_caret_position(at);
    return;
  }
  if (!on_word) --at;
  int a = at, b = at + 1;
  while (a > 0 && is_word_char(value_[a - 1])) --a;
  while (b < n && is_word_char(value_[b])) ++b;
  anchor_ = a;
  caret_ = b;
  blink_ = 0;
}

void InputField::select_all() {
  anchor_ = 0;
  caret_ = static_cast<int>(value_.size());
}

std::u32string InputField::shown() const {
  std::u32string out = value_;
  out.insert(static_cast<size_t>(caret_), composition_);
  // One dot for each character, composition included, keeps the positions in the masked text the
  // same as in the plain one.
  if (masked()) return std::u32string(out.size(), U'\u2022');
  return out;
}

int InputField::shown_index(int value_index) const {
  // Positions up to the caret stay put and later ones move past the composition. With the caret at
  // 2 and three composed characters, 2 stays 2 and 4 becomes 7.
  return value_index <= caret_ ? value_index : value_index + static_cast<int>(composition_.size());
}

void InputField::refresh_display() {
  if (text_component) {
    text_component->rich_text = false;
    text_component->set_text(text::encode_utf8(shown()));
  }
  if (placeholder) placeholder->node().set_active(value_.empty());
}

void InputField::activate() {
  if (focused_ || !is_interactable()) return;
  // Set before the screen is told, so that a call back into activate returns at once.
  focused_ = true;
  blink_ = 0;
  if (Screen* s = Screen::current()) s->set_focus(this);
}

void InputField::deactivate() {
  if (!focused_) return;
  if (Screen* s = Screen::current(); s && s->focus() == this) s->set_focus(nullptr);
  on_focus_lost();  // the screen calls it when it moves the focus; harmless twice
}

void InputField::on_focus_lost() {
  if (!focused_) return;
  // Cleared before anything else, so a second call returns early and on_end_edit is raised once
  // for each time the field had the focus.
  focused_ = false;
  anchor_ = caret_;
  selecting_ = false;
  // A composition the input method did not commit goes with the keyboard.
  if (!composition_.empty()) {
    composition_.clear();
    composition_cursor_ = 0;
    if (Screen* screen = Screen::current()) screen->input().drop_composition();
    refresh_display();
  }
  on_end_edit.emit(text());
}

void InputField::on_pointer_click(PointerEvent& e) {
  if (!is_interactable()) return;
  // Read before activate changes it: Shift extends a selection only in a field that was already
  // being edited, and the tap that gives the focus just places the caret.
  bool was_focused = focused_;
  activate();
  // A double tap takes the word under the finger, a third tap everything (a password is one word).
  if (e.click_count >= 3 || (e.click_count == 2 && masked())) {
    select_all();
    return;
  }
  int at = caret_index_at(e.position);
  if (e.click_count == 2) {
    select_word_at(at);
    return;
  }
  bool extend = was_focused && Screen::current() && Screen::current()->input().modifier_held(input::Modifier::Shift);
  caret_ = at;
  if (!extend) anchor_ = at;
  blink_ = 0;
}

std::optional<text::CaretMap> InputField::caret_map() {
  Screen* screen = Screen::current();
  RectTransform* rt = text_component ? text_component->rect_transform() : nullptr;
  if (!rt || !screen) return std::nullopt;
  return text::CaretMap(text_component->layout(screen->services(), *rt));
}

// Stands in for the layout when there are no characters to measure. The alignment decides the
// side; with Auto, the first strongly directed letter of the placeholder does, and without one the
// caret goes left.
float InputField::empty_caret_x() {
  RectTransform* rt = text_component ? text_component->rect_transform() : nullptr;
  if (!rt) return 0;
  const render::RectF& box = rt->screen_rect();
  auto align = text_component->alignment;
  if (align == text::HAlign::Center) return box.x + box.w / 2;
  // A free-text field with a Persian placeholder will be written in from the right.
  bool rtl = false;
  if (align == text::HAlign::Auto && content_type == ContentType::Standard && placeholder)
    for (char32_t c : text::decode_utf8(placeholder->text()))
      if (auto d = text::strong_direction(c); d != text::StrongDirection::None) {
        rtl = d == text::StrongDirection::Rtl;
        break;
      }
  return align == text::HAlign::Right || rtl ? box.right() - 2 : box.x + 2;
}

float InputField::caret_x(int index) {
  auto map = caret_map();
  if (!map || map->size() == 0) return empty_caret_x();
  return map->x(index);
}

int InputField::caret_index_at(Vec2 screen) {
  auto map = caret_map();
  if (!map || map->size() == 0) return 0;
  // The layout is in the pixels the text is drawn in (a turned field draws through a layer).
  int at = map->nearest(text_component->rect_transform()->screen_to_drawn(screen));
  // A point inside the composition is its start in the value.
  const int comp = static_cast<int>(composition_.size());
  // Turns a shown position back into one in the value. With the caret at 2 and three composed
  // characters, shown position 4 gives max(2, 1) = 2, and shown position 7 gives 4.
  if (at > caret_) at = std::max(caret_, at - comp);
  return std::clamp(at, 0, static_cast<int>(value_.size()));
}

std::vector<render::RectF> InputField::selection_rects() {
  auto map = caret_map();
  if (!map || !has_selection()) return {};
  return map->ranges(shown_index(std::min(anchor_, caret_)), shown_index(std::max(anchor_, caret_)));
}

std::vector<render::RectF> InputField::composition_rects() {
  auto map = caret_map();
  if (!map || composition_.empty()) return {};
  // The composition is inserted at caret_, so its start has the same index in the shown text and
  // needs no conversion.
  return map->ranges(caret_, caret_ + static_cast<int>(composition_.size()));
}

render::RectF InputField::caret_rect() {
  RectTransform* trt = text_component ? text_component->rect_transform() : nullptr;
  if (!trt) return {};
  const float s = trt->canvas_scale();
  auto map = caret_map();
  // The caret stands at the input method's own cursor inside the composition; composition_cursor_
  // is 0 when nothing is being composed.
  const int at = caret_ + composition_cursor_;
  float x = map && map->size() > 0 ? map->x(at) : empty_caret_x();
  int li = map ? map->line(at) : -1;
  if (li >= 0) {
    const text::LineInfo& l = map->lines()[static_cast<size_t>(li)];
    // The box is centred on x and leaves out 12% of the line's height at the top and at the
    // bottom.
    return {x - 2 * s, l.top + l.height * 0.12f, 4 * s, l.height * 0.76f};
  }
  // With no line to measure, the height comes from the font: size 20 at a canvas scale of 2 gives
  // 48 pixels, centred in the text's rect.
  const float height = text_component->font_size * s * 1.2f;
  return {x - 2 * s, trt->screen_rect().y + (trt->screen_rect().h - height) / 2, 4 * s, height};
}

void InputField::on_pointer_down(PointerEvent& e) {
  Selectable::on_pointer_down(e);
  // Decided at the press and kept for the whole drag, because on_begin_drag gives the field the
  // focus and the test would then come out differently.
  select_on_drag_ = focused_ || e.pointer_id == input::kMousePointer;
}

void InputField::on_begin_drag(PointerEvent& e) {
  if (!select_on_drag_) {
    Component* owner = nullptr;
    // The drag goes to the nearest drag handler above the field, even when the field is not
    // interactable. If there is none, the code falls through and the finger selects text after
    // all.
    if (auto* outer = find_handler<DragHandler>(node().parent(), &owner)) {
      drag_forward_ = Weak<Component>(owner);
      outer->on_begin_drag(e);
      return;
    }
  }
  if (!is_interactable()) return;
  activate();
  selecting_ = true;
  // The selection starts where the pointer went down, not where it had got to by the time the drag
  // was recognised.
  anchor_ = caret_index_at(e.press_position);
  caret_ = caret_index_at(e.position);
  blink_ = 0;
}

void InputField::on_drag(PointerEvent& e) {
  // The forward target is held weakly and looked up on each event. When it yields nothing the cast
  // gives null, and the drag is handled as the field's own.
  if (auto* outer = dynamic_cast<DragHandler*>(drag_forward_.get())) return outer->on_drag(e);
  if (!selecting_ || !focused_) return;
  caret_ = caret_index_at(e.position);
  blink_ = 0;
}

void InputField::on_end_drag(PointerEvent& e) {
  if (auto* outer = dynamic_cast<DragHandler*>(drag_forward_.get())) outer->on_end_drag(e);
  drag_forward_.reset();
  selecting_ = false;
}

// Can run on a node that already has its mask and caret child: each is added only when absent, and
// an existing caret graphic is pointed at this field.
void InputField::awake() {
  // The field clips its text, which slides inside it when longer than the field.
  if (!get_component<Mask>()) node().add_component<Mask>();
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

void InputField::follow_composition(const input::Composition& c) {
  std::u32string comp = text::decode_utf8(c.text);
  const int cursor = std::clamp(c.cursor, 0, static_cast<int>(comp.size()));
  // update calls this every frame while the field is focused. Without the early return blink_
  // would go back to 0 each time, and the caret would never blink.
  if (comp == composition_ && cursor == composition_cursor_) return;
  // A composition takes the place of the selection, as typing would.
  if (composition_.empty() && !comp.empty() && has_selection()) {
    erase_selection();
    changed();
  }
  composition_ = std::move(comp);
  composition_cursor_ = cursor;
  blink_ = 0;
  refresh_display();
}

void InputField::update() {
  if (!focused_) return;
  Screen* screen = Screen::current();
  if (!screen) return;
  input::Input& in = screen->input();
  blink_ += delta_time();
  if (!in.typed_text().empty()) {
    // Committed text replaces the composition it came from.
    if (!composition_.empty()) {
      // The old composition is cleared and the display refreshed before inserting, because insert
      // refreshes only when it accepts a character; if it refused them all, the composition would
      // stay on the screen.
      composition_.clear();
      composition_cursor_ = 0;
      refresh_display();
    }
    insert(in.typed_text());
  }
  follow_composition(in.composition());
  // While the input method composes, the keys are its own.
  if (composition_.empty()) handle_keys(in);
}

void InputField::handle_keys(input::Input& in) {
  using input::Key;
  using input::Shortcut;
  if (in.shortcut_pressed(Shortcut::SelectAll)) select_all();
  if (in.shortcut_pressed(Shortcut::Copy)) copy();
  if (in.shortcut_pressed(Shortcut::Cut)) cut();
  if (in.shortcut_pressed(Shortcut::Paste)) paste();
  // Counted after the shortcuts, which may change the length. Backspace and Delete below can still
  // shorten the value, and move_to clamps for that: with n at 5 and one letter erased in the same
  // frame, End lands on 4.
  const int n = static_cast<int>(value_.size());
  const bool shift = in.modifier_held(input::Modifier::Shift);
  auto move_to = [&](int p) {
    caret_ = std::clamp(p, 0, static_cast<int>(value_.size()));
    if (!shift) anchor_ = caret_;
    blink_ = 0;
  };
  if (in.key_down(Key::Backspace)) {
    if (has_selection()) {
      erase_selection();
      changed();
    } else if (caret_ > 0) {
      value_.erase(static_cast<size_t>(caret_ - 1), 1);
      caret_ = anchor_ = caret_ - 1;
      changed();
    }
  }
  if (in.key_down(Key::Delete)) {
    if (has_selection()) {
      erase_selection();
      changed();
    } else if (caret_ < static_cast<int>(value_.size())) {
      value_.erase(static_cast<size_t>(caret_), 1);
      changed();
    }
  }
  // The arrows move the caret the way they point, whatever the direction of the letters under
  // it; without Shift a selection first collapses to its side.
  for (int dir : {-1, 1}) {
    if (!in.key_down(dir < 0 ? Key::Left : Key::Right)) continue;
    auto map = caret_map();
    if (!map || map->size() == 0) continue;
    if (has_selection() && !shift) {
      // True when the caret is the end lying in the arrow's direction. With the caret at x 50 and
      // the anchor at 80, Left gives -30 * -1 = 30, so the caret's end is kept; Right gives -30,
      // so the anchor's is.
      bool caret_further = (map->x(caret_) - map->x(anchor_)) * static_cast<float>(dir) > 0;
      move_to(caret_further ? caret_ : anchor_);
    } else {
      move_to(map->step(caret_, dir));
    }
  }
  // Up and down go to the nearest place on the line above or below.
  for (int dir : {-1, 1}) {
    if (!multi_line || !in.key_down(dir < 0 ? Key::Up : Key::Down)) continue;
    auto map = caret_map();
    if (!map) continue;
    const int li = map->line(caret_) + dir;
    // Up from the first line goes to the start of the text, and Down from the last line to its
    // end.
    if (li < 0 || li >= static_cast<int>(map->lines().size())) {
      move_to(dir < 0 ? 0 : n);
      continue;
    }
    const text::LineInfo& l = map->lines()[static_cast<size_t>(li)];
    // Aims at the middle of the target line, at the caret's present x. No column is remembered, so
    // passing through a short line can shift the caret sideways for good.
    move_to(map->nearest({map->x(caret_), l.top + l.height / 2}));
  }
  if (in.key_down(Key::Home)) move_to(0);
  if (in.key_down(Key::End)) move_to(n);
  if (in.key_down(Key::Enter)) {
    if (multi_line) {
      insert("\n");
    } else {
      // on_submit comes before on_end_edit, which deactivate raises, so a submit handler runs
      // while the field still has the focus.
      on_submit.emit(text());
      deactivate();
    }
  }
  if (in.back_pressed()) deactivate();
}

void InputField::late_update() {
  Selectable::late_update();
  keep_caret_visible();
}

void InputField::keep_caret_visible() {
  RectTransform* trt = text_component ? text_component->rect_transform() : nullptr;
  Screen* screen = Screen::current();
  if (!trt || !screen || !trt->laid_out()) return;
  // The home position is taken once, on the first pass with a finished layout. Later slides are
  // measured from it, so they do not add up.
  if (!text_home_x_) text_home_x_ = trt->anchored_position().x - scroll_;
  const float s = trt->canvas_scale();
  // Stays 0 for a field that is unfocused or multi-line, or whose text fits, which brings the text
  // back to its home position.
  float slide = 0;  // pixels, from where the text would stand unslid
  if (focused_ && !multi_line) {
    const text::TextLayout& l = text_component->layout(screen->services(), *trt);
    const float applied = scroll_ * s;
    const render::RectF& view = trt->screen_rect();
    // The layout was made with the present slide in it, and the text's own rect moves along too.
    // Taking `applied` off gives positions as they would be without a slide.
    const float view_left = view.x - applied, view_right = view.right() - applied;
    const float text_left = l.bounds.x - applied, text_right = l.bounds.right() - applied;
    // The text may slide only as far as it is wider than the view.
    const float margin = 4 * s;  // room for the caret beyond the last letter
    // For a view from 0 to 100, text from 0 to 150 and a margin of 4, lo is -54 and hi is 4. A
    // caret at 150 then needs 96 - 150 = -54, which just fits.
    const float lo = view_right - text_right - margin, hi = view_left - text_left + margin;
    if (!l.chars.empty() && text_right - text_left > view_right - view_left) {
      const float caret = text::CaretMap(l).x(caret_ + composition_cursor_) - applied;
      // Starting from the present slide keeps the text still while the caret moves about inside
      // the view; it slides only when the caret would pass a margin.
      slide = std::clamp(applied, lo, hi);
      if (caret + slide < view_left + margin) slide = view_left + margin - caret;
      if (caret + slide > view_right - margin) slide = view_right - margin - caret;
      slide = std::clamp(slide, lo, hi);
    }
  }
  const float next = s > 0 ? slide / s : 0;
  // Differences under a hundredth of a unit are dropped, so that rounding does not move the rect
  // again every frame.
  if (std::fabs(next - scroll_) < 0.01f) return;
  scroll_ = next;
  trt->set_anchored_position({*text_home_x_ + scroll_, trt->anchored_position().y});
}

void InputField::reflect(Reflection<InputField>& r) {
  // The value, the two colours and the validation hook are not among the listed fields.
  r.inherit<Selectable>()
      .field("text_component", &InputField::text_component)
      .field("placeholder", &InputField::placeholder)
      .field("content_type", &InputField::content_type)
      .field("character_limit", &InputField::character_limit)
      .field("multi_line", &InputField::multi_line);
}

void CaretGraphic::draw(DrawContext& ctx, const RectTransform& rt) {
  if (!field || !field->focused_ || !field->text_component) return;
  const float s = rt.canvas_scale();
  // The field's colours take only the group alpha here; this graphic's own colour and tint play no
  // part.
  auto tinted = [&](const Color& c) { return c.with_alpha(c.a * ctx.alpha); };
  for (const render::RectF& r : field->selection_rects()) {
    // The same 12% trim as in caret_rect, so selection and caret have equal height on a line.
    const float inset = r.h * 0.12f;
    ctx.painter.fill_rounded_rect({r.x, r.y + inset, r.w, r.h - 2 * inset}, 4 * s, tinted(field->selection_color));
  }
  // The composition is underlined where it stands.
  for (const render::RectF& r : field->composition_rects())
    ctx.painter.fill_rounded_rect({r.x, r.y + r.h * 0.86f, r.w, 3 * s}, 1.5f * s, tinted(field->caret_color));
  // The caret blinks: on for half a second, off for half a second.
  if (std::fmod(field->blink_, 1.f) < 0.5f)
    ctx.painter.fill_rounded_rect(field->caret_rect(), 2 * s, tinted(field->caret_color));
}
}  // namespace engine::ui
