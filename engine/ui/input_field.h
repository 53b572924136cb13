#pragma once
// A one-line (or multi-line) text field: a tap gives it the keyboard and puts the caret at the
// tapped letter, a double tap selects the word, a third tap everything, a press dragged across
// the text selects what it passes over, typing replaces the selection. Ctrl+A/C/X/V select all
// and use the clipboard; Shift with the arrows, Home or End extends the selection. An input
// method's composition shows underlined at the caret until it is committed. A one-line text
// longer than the field slides sideways to keep the caret in view (the field clips its text).
// Password fields show dots and never give their value to the clipboard; a content type, a
// character limit and a validation hook decide which characters get in, typed or pasted.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/signal.h"
#include "engine/text/caret_map.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace engine::ui {

enum class ContentType { Standard, Password, Alphanumeric, IntegerNumber, Pin };

class InputField : public Selectable, public PointerClickHandler, public DragHandler, public Focusable {
 public:
  InputField() { pressed_scale = 1; }  // a field does not sink under the finger
  Text* text_component = nullptr;
  Text* placeholder = nullptr;
  ContentType content_type = ContentType::Standard;
  int character_limit = 0;  // 0: no limit
  bool multi_line = false;
  Color caret_color{0.36f, 0.25f, 0.82f, 1};
  Color selection_color{0.36f, 0.25f, 0.82f, 0.25f};
  // Decides each typed character: return it (or another) to accept, 0 to refuse.
  std::function<char32_t(const std::u32string& text, int position, char32_t c)> on_validate_input;
  base::Signal<const std::string&> on_value_changed;
  base::Signal<const std::string&> on_submit;    // Enter on a one-line field
  base::Signal<const std::string&> on_end_edit;  // the field lost the keyboard

  std::string text() const;
  void set_text(const std::string& t);  // raises on_value_changed when it differs
  void set_text_without_notify(const std::string& t);
  // Types text as the keyboard would (each character through the filters).
  void insert(const std::string& typed);
  // The clipboard: copy and cut give nothing away from a password field; paste types.
  void copy();
  void cut();
  void paste();

  void activate();
  void deactivate();
  bool is_focused() const { return focused_; }
  int caret_position() const { return caret_; }
  void set_caret_position(int p);
  int selection_anchor() const { return anchor_; }
  bool has_selection() const { return anchor_ != caret_; }
  void select_all();
  // The word around caret position `at` (just the caret there when no word touches it).
  void select_word_at(int at);
  std::string selected_text() const;
  // The input method's text still being composed (shown at the caret, not yet in text()).
  std::string composition() const;
  // Nearest caret position to a screen pixel, from the text's layout.
  int caret_index_at(Vec2 screen);
  // Screen x of the caret before character `index` of the shown text.
  float caret_x(int index);
  // Screen boxes of the selection and of the composition, as drawn.
  std::vector<render::RectF> selection_rects();
  std::vector<render::RectF> composition_rects();
  // The caret's box on the screen (where an input method puts its candidates).
  render::RectF caret_rect() override;

  void on_pointer_down(PointerEvent& e) override;
  void on_pointer_click(PointerEvent& e) override;
  void on_begin_drag(PointerEvent& e) override;
  void on_drag(PointerEvent& e) override;
  void on_end_drag(PointerEvent& e) override;
  void on_focus_lost() override;
  void awake() override;
  void update() override;
  void late_update() override;
  static void reflect(Reflection<InputField>& r);

 private:
  friend class CaretGraphic;
  bool accept(char32_t& c, int position) const;
  bool masked() const { return content_type == ContentType::Password || content_type == ContentType::Pin; }
  void erase_selection();
  void changed();
  void refresh_display();
  void follow_composition(const input::Composition& c);
  void handle_keys(input::Input& in);
  // A one-line field slides its text sideways so that the caret stays inside it.
  void keep_caret_visible();
  std::u32string shown() const;
  // Caret geometry of the shown text (composition included), from the current layout.
  std::optional<text::CaretMap> caret_map();
  // Where a caret position of the value is in the shown text.
  int shown_index(int value_index) const;
  // The empty field's caret x (no characters to stand beside).
  float empty_caret_x();

  std::u32string value_;
  int caret_ = 0, anchor_ = 0;
  bool focused_ = false;
  float blink_ = 0;
  std::u32string composition_;
  int composition_cursor_ = 0;
  // A press that drags selects text (the mouse, or a finger on a field already being edited);
  // a finger dragging across a field it did not focus scrolls whatever holds the field.
  bool select_on_drag_ = false, selecting_ = false;
  Weak<Component> drag_forward_;
  float scroll_ = 0;                  // how far the text is slid, canvas units (the last layout used it)
  std::optional<float> text_home_x_;  // the text rect's own anchored x
};

// Draws the caret and the selection of the input field on its node (created by the field).
class CaretGraphic : public Graphic {
 public:
  CaretGraphic() { raycast_target = false; }
  InputField* field = nullptr;
  void draw(DrawContext& ctx, const RectTransform& rt) override;
  static void reflect(Reflection<CaretGraphic>& r) { r.inherit<Graphic>().field("field", &CaretGraphic::field); }
};

}  // namespace engine::ui
