#include "tests/engine_ui/ui_test_support.h"

#include "engine/input/clipboard.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"

namespace ui_test {

class Field : public HarnessTest {
 protected:
  InputField* field = nullptr;
  std::vector<std::string> changes, submits;
  void SetUp() override {
    Node& c = add_canvas(h_.scene(), "c");
    field = &make_field(c, {540, 960});
    field->on_value_changed.connect([this](const std::string& s) { changes.push_back(s); });
    field->on_submit.connect([this](const std::string& s) { submits.push_back(s); });
    input::clipboard::set_text("");
    h_.step_frames();
  }
  InputField& make_field(Node& parent, Vec2 center) {
    Node& f = add_box(parent, "field", center, {700, 120});
    auto& fld = f.add_component<InputField>();
    Node& t = f.create_child("text");
    t.add_component<RectTransform>().stretch(20, 0, 20, 0);
    fld.text_component = &t.add_component<Text>();
    fld.text_component->wrap = false;
    return fld;
  }
  // Presses at the caret position `from`, drags to the caret position `to`, lets go.
  void drag_select(int from, int to) {
    Vec2 a{field->caret_x(from), 960}, b{field->caret_x(to), 960};
    h_.drag(a, b);
    h_.step_frames(30);  // no double tap with what follows
  }
};

TEST_F(Field, AnEmptyFieldWaitsAtTheSideItsTextWillStartFrom) {
  Node& hint = field->node().create_child("hint");
  hint.add_component<RectTransform>().stretch(20, 0, 20, 0);
  field->placeholder = &hint.add_component<Text>();
  field->placeholder->set_text("نام");
  h_.tap({540, 960});
  EXPECT_GT(field->caret_rect().x, 800);  // a Persian placeholder: the right side
  field->content_type = ContentType::Alphanumeric;  // only Latin letters and digits go in
  EXPECT_LT(field->caret_rect().x, 300);
}

TEST_F(Field, TypingEditingAndSubmit) {
  h_.input().text_typed("abc");  // the harness refuses to type with nothing focused
  h_.step_frames();
  EXPECT_EQ(field->text(), "");  // no focus yet
  h_.tap({540, 960});
  EXPECT_TRUE(field->is_focused());
  EXPECT_TRUE(h_.screen().text_input_wanted());
  h_.type("سلام");
  h_.type(" 12");
  EXPECT_EQ(field->text(), "سلام 12");
  h_.key(input::Key::Backspace);
  EXPECT_EQ(field->text(), "سلام 1");
  EXPECT_EQ(changes.back(), "سلام 1");
  h_.key(input::Key::Home);
  h_.type("x");
  EXPECT_EQ(field->text(), "xسلام 1");
  h_.key(input::Key::Enter);
  EXPECT_EQ(submits, (std::vector<std::string>{"xسلام 1"}));
  EXPECT_FALSE(field->is_focused());
}

TEST_F(Field, ClickPlacesTheCaretADoubleClickSelectsAWordATripleClickAll) {
  field->set_text("Hello world");
  h_.tap({540, 960});
  h_.step_frames(30);  // taps further apart than a double tap
  // The text starts at the left edge (Latin, auto alignment): a tap at the left of the first
  // letter puts the caret at 0, one past the end at the end.
  h_.tap({192, 960});
  EXPECT_EQ(field->caret_position(), 0);
  h_.step_frames(30);
  h_.tap({880, 960});
  EXPECT_EQ(field->caret_position(), 11);
  h_.step_frames(30);
  float x5 = field->caret_x(5);
  h_.tap({x5 + 1, 960});
  EXPECT_EQ(field->caret_position(), 5);
  h_.tap({x5 + 1, 960});  // second tap in quick succession: the word it touches
  EXPECT_EQ(field->selected_text(), "Hello");
  h_.tap({x5 + 1, 960});
  EXPECT_EQ(field->selected_text(), "Hello world");
  h_.type("Z");
  EXPECT_EQ(field->text(), "Z");

  // In Persian the same, from the right; the half-space joins a word.
  field->set_text("سلام دنیای‌من");
  h_.step_frames(30);
  Vec2 inSecond{(field->caret_x(6) + field->caret_x(7)) / 2, 960};
  h_.tap(inSecond);
  h_.tap(inSecond);
  EXPECT_EQ(field->selected_text(), "دنیای‌من");
}

TEST_F(Field, PasswordMaskingFiltersAndTheValidationHook) {
  field->content_type = ContentType::Password;
  h_.tap({540, 960});
  h_.type("pass");
  EXPECT_EQ(field->text(), "pass");
  EXPECT_EQ(field->text_component->text(), "••••");

  field->set_text("");
  field->content_type = ContentType::Alphanumeric;
  h_.type("ab!c د9");
  EXPECT_EQ(field->text(), "abc9");

  field->set_text("");
  field->character_limit = 3;
  field->on_validate_input = [](const std::u32string&, int, char32_t c) -> char32_t { return c == U'x' ? 0 : c; };
  h_.type("axbcd");
  EXPECT_EQ(field->text(), "abc");
}

TEST_F(Field, DraggingAcrossLatinTextSelectsWhatItPasses) {
  field->set_text("Hello world");
  // Left to right from the first letter, and back from the end: either way the letters passed over.
  drag_select(0, 5);
  EXPECT_TRUE(field->is_focused());  // a drag gives the field the keyboard as a tap would
  EXPECT_EQ(field->selected_text(), "Hello");
  drag_select(11, 6);
  EXPECT_EQ(field->selected_text(), "world");
  EXPECT_EQ(field->caret_position(), 6);
  auto rects = field->selection_rects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].x, field->caret_x(6), 1);
  EXPECT_NEAR(rects[0].right(), field->caret_x(11), 1);
  // Typing replaces what was selected.
  h_.type("there");
  EXPECT_EQ(field->text(), "Hello there");
}

TEST_F(Field, DraggingAcrossPersianTextSelectsFromTheRightEdge) {
  field->set_text("سلام دنیا");
  // The first word stands at the right: its caret positions run leftwards from the right edge.
  const float start = field->caret_x(0), afterFirst = field->caret_x(4), end = field->caret_x(9);
  EXPECT_GT(start, afterFirst);
  EXPECT_GT(afterFirst, end);
  drag_select(0, 4);
  EXPECT_EQ(field->selected_text(), "سلام");
  auto rects = field->selection_rects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].right(), start, 1);
  EXPECT_NEAR(rects[0].x, afterFirst, 1);
  // A drag from the left end rightwards takes the last word.
  drag_select(9, 5);
  EXPECT_EQ(field->selected_text(), "دنیا");
  h_.type("جهان");
  EXPECT_EQ(field->text(), "سلام جهان");
}

TEST_F(Field, ShiftWithTheArrowsExtendsTheSelectionTheWayTheyPoint) {
  h_.tap({540, 960});
  h_.type("Hello");
  h_.input().key(input::Key::Shift, true);
  h_.key(input::Key::Left);
  h_.key(input::Key::Left);
  EXPECT_EQ(field->selected_text(), "lo");
  h_.input().key(input::Key::Shift, false);
  h_.key(input::Key::Left);  // without Shift the selection collapses to its left side
  EXPECT_FALSE(field->has_selection());
  EXPECT_EQ(field->caret_position(), 3);

  // In Persian the left arrow goes on through the word.
  field->set_text("سلام");
  h_.key(input::Key::Home);
  h_.input().modifiers_changed(input::Modifier::Shift);
  h_.key(input::Key::Left);
  h_.key(input::Key::Left);
  EXPECT_EQ(field->selected_text(), "سل");
  h_.input().modifiers_changed(0);
  h_.key(input::Key::Right);
  EXPECT_EQ(field->caret_position(), 0);
}

TEST_F(Field, CopyCutAndPasteThroughTheFiltersAndTheLimit) {
  field->set_text("Hello world");
  h_.tap({540, 960});
  h_.shortcut(input::Shortcut::SelectAll);
  h_.shortcut(input::Shortcut::Copy);
  EXPECT_EQ(input::clipboard::text(), "Hello world");
  drag_select(6, 11);
  h_.shortcut(input::Shortcut::Cut);
  EXPECT_EQ(input::clipboard::text(), "world");
  EXPECT_EQ(field->text(), "Hello ");
  EXPECT_EQ(changes.back(), "Hello ");

  // A pasted text meets the same checks as typed letters: the content type, the hook, the limit.
  field->set_text("");
  field->content_type = ContentType::Alphanumeric;
  field->character_limit = 6;
  field->on_validate_input = [](const std::u32string&, int, char32_t c) -> char32_t { return c == U'x' ? 0 : c; };
  input::clipboard::set_text("ab c!x-12\n345");
  h_.shortcut(input::Shortcut::Paste);
  EXPECT_EQ(field->text(), "abc123");
  // Pasting over a selection replaces it.
  drag_select(0, 3);
  input::clipboard::set_text("Z");
  h_.shortcut(input::Shortcut::Paste);
  EXPECT_EQ(field->text(), "Z123");
}

TEST_F(Field, APasswordIsNeverCopiedOrCut) {
  field->content_type = ContentType::Password;
  h_.tap({540, 960});
  h_.type("secret");
  input::clipboard::set_text("before");
  h_.shortcut(input::Shortcut::SelectAll);
  h_.shortcut(input::Shortcut::Copy);
  h_.shortcut(input::Shortcut::Cut);
  EXPECT_EQ(input::clipboard::text(), "before");
  EXPECT_EQ(field->text(), "secret");
  // Pasting into it still works.
  h_.shortcut(input::Shortcut::Paste);
  EXPECT_EQ(field->text(), "before");
}

TEST_F(Field, ACompositionShowsUnderlinedAtTheCaretUntilCommitted) {
  h_.tap({540, 960});
  h_.type("ab");
  changes.clear();
  h_.input().text_editing("کت", 2, 0);
  h_.step_frames();
  EXPECT_EQ(field->text(), "ab");  // not typed yet
  EXPECT_EQ(field->composition(), "کت");
  EXPECT_EQ(field->text_component->text(), "abکت");
  auto under = field->composition_rects();
  ASSERT_EQ(under.size(), 1u);
  EXPECT_GT(under[0].x, field->caret_x(1));  // it stands after "ab"
  // The underline is drawn in the caret colour under the composed letters.
  const auto& px = h_.screen().frame().at(static_cast<int>(under[0].x + under[0].w / 2), static_cast<int>(under[0].y + under[0].h * 0.86f + 1.5f));
  EXPECT_GT(px.b, 150);
  EXPECT_LT(px.r, 140);

  h_.input().text_editing("کتاب", 4, 0);
  h_.step_frames();
  EXPECT_EQ(field->text_component->text(), "abکتاب");
  h_.input().text_typed("کتاب");
  h_.step_frames();
  EXPECT_EQ(field->text(), "abکتاب");
  EXPECT_EQ(field->composition(), "");
  EXPECT_TRUE(field->composition_rects().empty());
  EXPECT_EQ(field->text_component->text(), "abکتاب");
  EXPECT_EQ(changes, (std::vector<std::string>{"abکتاب"}));  // the composing never counted as typing

  // A composition replaces the selection; dropping it leaves the rest.
  h_.shortcut(input::Shortcut::SelectAll);
  h_.input().text_editing("x", 1, 0);
  h_.step_frames();
  EXPECT_EQ(field->text_component->text(), "x");
  h_.input().text_editing("", 0, 0);
  h_.step_frames();
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(field->text_component->text(), "");

  // Leaving the field mid-composition drops it, here and in the input method.
  h_.input().text_editing("کت", 2, 0);
  h_.step_frames();
  h_.tap({540, 200});
  EXPECT_FALSE(field->is_focused());
  EXPECT_EQ(field->text_component->text(), "");
  EXPECT_EQ(h_.input().composition(), input::Composition{});
  EXPECT_TRUE(h_.input().take_composition_drop());
}

TEST_F(Field, AFingerDraggingAnIdleFieldScrollsItsListInstead) {
  // A field inside a scroll view: a finger that did not start editing scrolls the view.
  ScrollRect& sr = add_scroll_view(add_canvas(h_.scene(), "list", 1), {540, 500}, {800, 800}, 3000);
  InputField& inner = make_field(sr.content->node(), {540, 300});
  inner.set_text("Hello world");
  h_.step_frames();
  auto finger = [&](input::TouchPhase phase, Vec2 p) {
    h_.input().finger(1, phase, p);
    h_.step_frames();
  };
  finger(input::TouchPhase::Began, {540, 400});
  for (int i = 1; i <= 5; ++i) finger(input::TouchPhase::Moved, {540, 400.f - 40 * i});
  finger(input::TouchPhase::Ended, {540, 200});
  EXPECT_GT(sr.scroll_offset(), 150);
  EXPECT_FALSE(inner.is_focused());
  EXPECT_FALSE(inner.has_selection());
}

TEST_F(Field, ALongLineSlidesToKeepTheCaretInTheField) {
  struct Case {
    const char* text;
    bool rtl;
  };
  const Case cases[] = {
      {"Hello wonderful world, this line is longer than the field", false},
      {"سلام دنیا، این خط از اندازه‌ی جعبه‌ی ورود متن بلندتر است", true},
  };
  const render::RectF box = field->node().get_component<RectTransform>()->screen_rect();
  auto inside = [&](float x) { return x >= box.x && x <= box.right(); };
  for (const Case& c : cases) {
    field->set_text("");
    h_.tap({540, 960});
    h_.type(c.text);
    h_.step_frames();
    // The caret at the end is in the field, and the start of the line has slid out of it.
    const int n = static_cast<int>(field->text_component->layout(h_.screen().services(), *field->text_component->rect_transform()).chars.size());
    EXPECT_TRUE(inside(field->caret_rect().x)) << c.text;
    EXPECT_FALSE(inside(field->caret_x(0))) << c.text;
    // Home slides it back: the first letter stands at the field's start again.
    h_.key(input::Key::Home);
    h_.step_frames();
    EXPECT_TRUE(inside(field->caret_x(0))) << c.text;
    EXPECT_FALSE(inside(field->caret_x(n))) << c.text;
    EXPECT_EQ(field->caret_x(0) > 540, c.rtl) << c.text;
    // The field clips what slid out: nothing of the text is drawn beside it.
    const auto& frame = h_.screen().frame();
    const int beside = static_cast<int>(c.rtl ? box.x - 30 : box.right() + 30);
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.bottom()); ++y)
      EXPECT_EQ(frame.at(beside, y), frame.at(beside, 100)) << c.text << " row " << y;
    h_.key(input::Key::Enter);
  }
}

}  // namespace ui_test
