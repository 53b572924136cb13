/*
 * Drives buttons, toggles, dropdowns and input fields with simulated touches and keys, and checks
 * both their state and what they report to listeners. The fixture's helpers put an event into the
 * input and run a frame on the fake clock, in which the widgets react; listeners write into local
 * counters or vectors that the test then compares. Each test runs one frame after building its
 * nodes and before the first tap. Positions are screen pixels with y pointing down.
 */
#include "tests/engine_ui/UiFixture.h"

#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Widgets.h"

namespace ui_test {

using Widgets = UiFixture;

TEST_F(Widgets, ButtonClickListenersCanBeClearedAndAdded) {
  Node& c = canvas("c");
  auto& b = box(c, "b", {540, 960}, {300, 120}).add_component<Button>();
  int clicks = 0;
  b.on_click.connect([&] { ++clicks; });
  step();
  tap({540, 960});
  EXPECT_EQ(clicks, 1);
  b.on_click.clear();
  tap({540, 960});
  EXPECT_EQ(clicks, 1);
  b.on_click.connect([&] { clicks += 10; });
  tap({540, 960});
  // The count goes from 1 to 11, not 12, so the cleared listener did not run again.
  EXPECT_EQ(clicks, 11);
  // Released somewhere else: no click.
  press({540, 960});
  release({100, 100});
  EXPECT_EQ(clicks, 11);
  b.interactable = false;
  tap({540, 960});
  EXPECT_EQ(clicks, 11);
  step();
  EXPECT_EQ(b.get_component<Graphic>()->tint, b.disabled_color);
}

TEST_F(Widgets, PressedButtonIsTintedAndADragTurnsThePressIntoAScroll) {
  Node& c = canvas("c");
  Node& view = box(c, "view", {540, 960}, {800, 800});
  auto& sr = view.add_component<ScrollRect>();
  Node& content = view.create_child("content");
  auto& crt = content.add_component<RectTransform>();
  crt.anchor_min = {0, 1};
  crt.anchor_max = {1, 1};
  crt.pivot = {0.5f, 1};
  crt.size_delta = {0, 3000};
  sr.content = &crt;
  // The position counts from the top left of the content, which starts at the view's corner (140,
  // 560). The button's centre is therefore at (540, 860) on the screen, where the press lands.
  auto& b = box(content, "b", {400, 300}, {300, 150}).add_component<Button>();
  int clicks = 0;
  b.on_click.connect([&] { ++clicks; });
  step();
  press({540, 860});
  EXPECT_TRUE(b.is_pressed());
  EXPECT_EQ(b.get_component<Graphic>()->tint, b.pressed_color);
  for (int y = 840; y >= 700; y -= 20) move({540, static_cast<float>(y)});
  EXPECT_FALSE(b.is_pressed());
  // The content has moved with the finger: at an offset of 140 the button spans y 645 to 795, so
  // this release is still over it. The click is lost because the press became a scroll, not
  // because of where it ended.
  release({540, 700});
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(sr.scroll_offset(), 100);
}

TEST_F(Widgets, ToggleFlipsAndReports) {
  Node& c = canvas("c");
  auto& t = box(c, "t", {540, 960}, {120, 120}).add_component<Toggle>();
  std::vector<bool> seen;
  t.on_value_changed.connect([&](bool on) { seen.push_back(on); });
  step();
  tap({540, 960});
  tap({540, 960});
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // Two taps have left the toggle off, so this is a real change; the false keeps it from being
  // reported.
  t.set_is_on(true, false);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Widgets, DropdownOpensSelectsAndCloses) {
  Node& c = canvas("c");
  Node& d = box(c, "d", {540, 400}, {600, 120});
  auto& dd = d.add_component<Dropdown>();
  Node& caption = d.create_child("caption");
  caption.add_component<RectTransform>().stretch();
  dd.caption_text = &caption.add_component<Text>();
  dd.options = {"اول", "دوم", "سوم"};
  std::vector<int> changes;
  dd.on_value_changed.connect([&](int v) { changes.push_back(v); });
  step();
  EXPECT_EQ(dd.caption_text->text(), "اول");
  tap({540, 400});
  EXPECT_TRUE(dd.is_expanded());
  // The list gets a frame before it is tapped. The box ends at y 400 + 60 = 460, so the next tap
  // is at 755, the middle of the third item, which has index 2.
  step();
  // The list opens below the box: 8 px gap, 12 px padding, items 110 tall.
  tap({540, 460 + 8 + 12 + 110 * 2 + 55});
  step();
  EXPECT_EQ(dd.value(), 2);
  EXPECT_EQ(changes, (std::vector<int>{2}));
  EXPECT_EQ(dd.caption_text->text(), "سوم");
  EXPECT_FALSE(dd.is_expanded());
  // A tap outside the open list closes it without a change.
  tap({540, 400});
  step();
  tap({100, 1800});
  step();
  EXPECT_FALSE(dd.is_expanded());
  EXPECT_EQ(changes.size(), 1u);
}

class Field : public UiFixture {
 protected:
  InputField* field = nullptr;
  std::vector<std::string> changes, submits;
  void SetUp() override {
    Node& c = canvas("c");
    Node& f = box(c, "field", {540, 960}, {700, 120});
    field = &f.add_component<InputField>();
    Node& t = f.create_child("text");
    t.add_component<RectTransform>().stretch(20, 0, 20, 0);
    field->text_component = &t.add_component<Text>();
    field->text_component->wrap = false;
    field->on_value_changed.connect([this](const std::string& s) { changes.push_back(s); });
    field->on_submit.connect([this](const std::string& s) { submits.push_back(s); });
    step();
  }
  // Typed text takes effect in the frame that follows, and only a focused field accepts it.
  void type(const std::string& s) {
    input_.text_typed(s);
    step();
  }
  // Down and up get a frame each, so the same key can be pressed again afterwards.
  void key(input::Key k) {
    input_.key(k, true);
    step();
    input_.key(k, false);
    step();
  }
};

TEST_F(Field, TypingEditingAndSubmit) {
  type("abc");
  EXPECT_EQ(field->text(), "");  // no focus yet
  tap({540, 960});
  EXPECT_TRUE(field->is_focused());
  EXPECT_TRUE(screen_.text_input_wanted());
  type("سلام");
  type(" 12");
  EXPECT_EQ(field->text(), "سلام 12");
  key(input::Key::Backspace);
  EXPECT_EQ(field->text(), "سلام 1");
  EXPECT_EQ(changes.back(), "سلام 1");
  key(input::Key::Home);
  type("x");
  EXPECT_EQ(field->text(), "xسلام 1");
  key(input::Key::Enter);
  EXPECT_EQ(submits, (std::vector<std::string>{"xسلام 1"}));
  EXPECT_FALSE(field->is_focused());
}

TEST_F(Field, ClickPlacesTheCaretAndDoubleClickSelectsAll) {
  field->set_text("Hello world");
  tap({540, 960});
  // Thirty frames of 16,667 µs make about half a second.
  steps(30);  // taps further apart than a double tap
  // The text starts at the left edge (Latin, auto alignment): a tap at the left of the first
  // letter puts the caret at 0, one past the end at the end.
  tap({192, 960});
  EXPECT_EQ(field->caret_position(), 0);
  steps(30);
  // The field spans x 190 to 890 and its text is inset by 20, to 210 and 870. Both 192 and 880
  // thus hit the field but lie beside the text area, and the caret goes to the nearer end.
  tap({880, 960});
  EXPECT_EQ(field->caret_position(), 11);
  steps(30);
  float x5 = field->caret_x(5);
  tap({x5 + 1, 960});
  EXPECT_EQ(field->caret_position(), 5);
  tap({x5 + 1, 960});  // second tap in quick succession
  EXPECT_TRUE(field->has_selection());
  // Everything is selected, so the typed letter replaces the whole text.
  type("Z");
  EXPECT_EQ(field->text(), "Z");
}

TEST_F(Field, PasswordMaskingFiltersAndTheValidationHook) {
  field->content_type = ContentType::Password;
  tap({540, 960});
  type("pass");
  EXPECT_EQ(field->text(), "pass");
  // Only the shown text is masked, one dot per character; text() keeps what was typed.
  EXPECT_EQ(field->text_component->text(), "••••");

  field->set_text("");
  field->content_type = ContentType::Alphanumeric;
  // The field still has focus from the tap above. The exclamation mark, the space and the Persian
  // letter are dropped.
  type("ab!c د9");
  EXPECT_EQ(field->text(), "abc9");

  field->set_text("");
  field->character_limit = 3;
  field->on_validate_input = [](const std::u32string&, int, char32_t c) -> char32_t { return c == U'x' ? 0 : c; };
  // The hook returns 0 for x, which drops it without using up the limit: a, b and c fill the three
  // places and d is refused.
  type("axbcd");
  EXPECT_EQ(field->text(), "abc");
}

}  // namespace ui_test
