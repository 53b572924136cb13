/*
 * Builds a screen of UI widgets in code, laid out on 1080 by 1920 units. build() makes the canvas
 * root and the background, passes the root to the bar and card builders, and connects the sounds
 * last, once the widgets exist. The small helpers place a node by its top-left corner and hang
 * text, panels, buttons or pictures on it, so coordinates are relative to the parent passed in.
 * The ranking is filled on demand instead: the list asks RankingSource for a cell, which gets a
 * row made from the prefab and writes the data for that index into it.
 */
#include "engine/gallery/Gallery.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace engine::gallery {
namespace {
using namespace engine::ui;

// The shared palette, written as 0xRRGGBB. These carry no alpha, so the see-through whites further
// down are spelled out as four floats.
const Color kInk = Color::rgb(0x2b2250);
const Color kMuted = Color::rgb(0x7a7399);
const Color kAccentTop = Color::rgb(0xffb547), kAccentBottom = Color::rgb(0xff8a00);
const Color kGreenTop = Color::rgb(0x4cd98b), kGreenBottom = Color::rgb(0x22b865);
const Color kViolet = Color::rgb(0x5b3fd1);
const Color kSoft = Color::rgb(0xf3f0ff);

// A node whose rect is (x, y, w, h) from its parent's top-left corner, y down.
Node& rect(Node& parent, const std::string& name, float x, float y, float w, float h) {
  Node& n = parent.create_child(name);
  auto& rt = n.add_component<RectTransform>();
  // Both anchors sit on the parent's top-left corner, so size_delta is the plain size and a
  // resized parent does not stretch the node.
  rt.anchor_min = rt.anchor_max = {0, 1};
  rt.pivot = {0.5f, 0.5f};
  rt.size_delta = {w, h};
  // The pivot is the centre and the parent's y axis points up, so the corner is moved by half the
  // size and y is negated. The coins pill at (40, 62) with size 230 by 84 gets the position (155,
  // -104).
  rt.set_anchored_position({x + w / 2, -(y + h / 2)});
  return n;
}

Text& label(Node& parent, const std::string& name, float x, float y, float w, float h, const std::string& text, float size,
            Color color, bool bold = false, text::HAlign align = text::HAlign::Auto) {
  Node& n = rect(parent, name, x, y, w, h);
  auto& t = n.add_component<Text>();
  t.set_text(text);
  t.font_size = size;
  t.color = color;
  t.bold = bold;
  t.alignment = align;
  t.auto_size = true;
  // Text that does not fit may shrink to 60 percent of its size: a 52 heading goes no lower than
  // 31.2.
  t.min_size = size * 0.6f;
  return t;
}

Panel& panel(Node& n, Color color, float radius, float shadow = 0) {
  auto& p = n.add_component<Panel>();
  p.color = color;
  p.corner_radius = radius;
  p.shadow = shadow;
  return p;
}

// The top colour goes through panel() as the base colour, and the gradient runs from it to the
// bottom one. The panel is returned so that callers can go on to change it, for example to turn
// off raycast_target.
Panel& gradientPanel(Node& n, Color top, Color bottom, float radius, float shadow = 0) {
  auto& p = panel(n, top, radius, shadow);
  p.gradient = true;
  p.gradient_to = bottom;
  return p;
}

Button& button(Node& parent, const std::string& name, float x, float y, float w, float h, const std::string& text, Color top,
               Color bottom, Color textColor, float textSize = 44) {
  Node& n = rect(parent, name, x, y, w, h);
  // A radius of half the height makes round ends: 50 for a button 100 high.
  gradientPanel(n, top, bottom, h / 2, 10);
  auto& b = n.add_component<Button>();
  // The label keeps 24 units free on both sides, so a 420 wide button leaves 372 for its text.
  label(n, "Label", 24, 0, w - 48, h, text, textSize, textColor, true, text::HAlign::Center).vertical_alignment = text::VAlign::Middle;
  return b;
}

Node& card(Node& parent, const std::string& name, float y, float h) {
  // 40 units from the left and 1000 wide leave an equal margin of 40 on the right of the 1080
  // screen. Callers choose y and h so that cards do not overlap: the first ends at 210 + 560 = 770
  // and the next starts at 790.
  Node& n = rect(parent, name, 40, y, 1000, h);
  panel(n, Color::white(), 44, 22);
  return n;
}

void icon(Node& parent, const std::string& name, float x, float y, float size, const std::string& picture, Color tint = Color::white()) {
  Node& n = rect(parent, name, x, y, size, size);
  auto& img = n.add_component<Image>();
  img.sprite = Services::shared().sprite(picture);
  img.color = tint;
  img.preserve_aspect = true;
  // The picture takes no pointer hits, so a press on it can reach what lies beneath.
  img.raycast_target = false;
}

// A ranking row: place, name, prize.
class RankRow : public CellView {
 public:
  Text* place = nullptr;
  Text* name = nullptr;
  Text* prize = nullptr;
  Panel* background = nullptr;
  // The field names given here are the link between stored data and these pointers, so renaming
  // one breaks data that uses the old name.
  static void reflect(Reflection<RankRow>& r) {
    r.field("place", &RankRow::place).field("name", &RankRow::name).field("prize", &RankRow::prize).field("background", &RankRow::background);
  }
};

// The ranking's data: the ordinal words of the prize table, a name and a prize each.
class RankingSource : public Component, public ListDataSource {
 public:
  RankRow* prefab = nullptr;
  // Ten ordinals, five times over, make 50 rows.
  int number_of_cells(RecyclingList&) override { return static_cast<int>(kOrdinals.size()) * 5; }
  // The same height for each index; rankingCard() adds a spacing of 6 between rows.
  float cell_size(RecyclingList&, int) override { return 118; }
  CellView& cell_view(RecyclingList& list, int i, int) override {
    // The cast holds because the prefab handed over is itself a RankRow. The prefab is
    // dereferenced without a check, so it must be set before the list asks for its first cell. The
    // lines below write each of the four parts again, so a row that showed another index keeps
    // nothing of it.
    auto& row = static_cast<RankRow&>(list.get_cell_view(*prefab));
    // The words repeat after ten rows while the place number runs on: index 12 shows place 13 with
    // the third word.
    const std::string& ordinal = kOrdinals[static_cast<size_t>(i) % kOrdinals.size()];
    row.place->set_text(std::to_string(i + 1));
    row.name->set_text("نفر " + ordinal);
    // The prize drops by 40 per row and starts over after 25 rows: index 0 gives 1000, index 24
    // gives 40 and index 25 gives 1000 again.
    row.prize->set_text("<sprite=1> " + std::to_string(1000 - 40 * (i % 25)));
    // Even indexes get the soft tint and odd ones white, so neighbouring rows differ.
    row.background->color = i % 2 ? Color::white() : kSoft;
    return row;
  }
  // The length of this list also sets the number of rows and the point where the words repeat, so
  // adding a word adds five rows.
  static inline const std::vector<std::string> kOrdinals{"اول", "دوم", "سوم", "چهارم", "پنجم",
                                                         "ششم", "هفتم", "هشتم", "نهم", "دهم"};
};

void topBar(Node& root) {
  // The whole width is used: the avatar ends at 912 + 128 = 1040, 40 from the right edge, matching
  // the coins pill that starts 40 from the left.
  Node& bar = rect(root, "TopBar", 0, 0, 1080, 190);
  // The player: avatar at the right, name and level beside it (Persian screens start on the right).
  icon(bar, "Avatar", 912, 44, 128, "UI/Icons/avatar");
  label(bar, "Name", 520, 52, 372, 64, "ترامزو", 48, Color::white(), true);
  label(bar, "Level", 520, 112, 372, 50, "عالی بود", 34, {1, 1, 1, 0.8f});
  // Resources at the left: coins and experience in soft pills, and the settings button.
  Node& coins = rect(bar, "Coins", 40, 62, 230, 84);
  panel(coins, {1, 1, 1, 0.18f}, 42);
  label(coins, "Amount", 10, 0, 210, 84, "<sprite=1> 1250", 40, Color::white(), true, text::HAlign::Center).vertical_alignment =
      text::VAlign::Middle;
  Node& xp = rect(bar, "Experience", 286, 62, 200, 84);
  panel(xp, {1, 1, 1, 0.18f}, 42);
  label(xp, "Amount", 10, 0, 180, 84, "<sprite=2> 340", 40, Color::white(), true, text::HAlign::Center).vertical_alignment =
      text::VAlign::Middle;
}

void textsCard(Node& root) {
  Node& c = card(root, "Texts", 210, 560);
  label(c, "Heading", 50, 36, 900, 70, "عالی بود. حالا بریم رقابت!", 52, kInk, true);
  label(c, "Joined", 50, 110, 900, 60, "بازی خودش حدس میزنه که داری چی می کشی.", 38, kMuted);
  label(c, "Mixed", 50, 172, 900, 60, "نسخه 2.5 منتشر شد", 38, kMuted);
  label(c, "Digits", 50, 232, 900, 60, "رمز عبور حداقل 8 کاراکتر باید باشد.", 38, kMuted);
  // A prize line in rich text with inline icons.
  Node& prize = rect(c, "Prize", 50, 310, 900, 100);
  panel(prize, kSoft, 50);
  label(prize, "Text", 20, 0, 860, 100, "<sprite=0><color=#ff8a00>50</color>   <sprite=3><color=#1e88e5>20</color>", 56, kInk, true,
        text::HAlign::Center)
      .vertical_alignment = text::VAlign::Middle;
  // A sticker pinned slightly askew on the prize line.
  Node& sticker = rect(c, "Sticker", 28, 288, 200, 80);
  auto& face = sticker.add_component<Image>();
  face.sprite = Services::shared().sprite("UI/Panels/sticker");  // sliced by its border file
  face.type = ImageType::Sliced;
  face.raycast_target = false;
  label(sticker, "Text", 16, 0, 168, 74, "رایگان", 34, Color::white(), true, text::HAlign::Center).vertical_alignment =
      text::VAlign::Middle;
  // The sticker turns about its middle, because rect() puts the pivot there, and its label, being
  // a child, turns with it.
  sticker.transform().set_local_rotation(8);
  // Stored-shaped labels (drawn exactly as stored) on the dialog's buttons.
  button(c, "Yes", 530, 436, 420, 100, "ﻪﻠﺑ", kGreenTop, kGreenBottom, Color::white(), 48);
  button(c, "No", 50, 436, 420, 100, "ﺮﯿﺧ", Color::rgb(0xeeeaf9), Color::rgb(0xdcd6f2), kViolet, 48);
}

// Makes the box, then two labels over the same area, one for the placeholder and one for the typed
// text, and hands both to the InputField. The node is returned, so a caller that needs the field
// fetches the component from it.
Node& inputField(Node& parent, const std::string& name, float x, float y, float w, const std::string& placeholderText,
                 ContentType type) {
  Node& n = rect(parent, name, x, y, w, 104);
  auto& bg = panel(n, kSoft, 30);
  bg.outline_width = 3;
  bg.outline_color = Color::rgb(0xd9d2f7);
  auto& field = n.add_component<InputField>();
  field.content_type = type;
  Text& placeholder = label(n, "Placeholder", 36, 0, w - 72, 104, placeholderText, 38, Color::rgb(0xa39dbf));
  placeholder.wrap = false;
  Text& text = label(n, "Text", 36, 0, w - 72, 104, "", 40, kInk);
  text.wrap = false;
  // Typed text stays at size 40 however long it gets, where label() would have let it shrink.
  text.auto_size = false;
  field.placeholder = &placeholder;
  field.text_component = &text;
  return n;
}

void controlsCard(Node& root) {
  Node& c = card(root, "Controls", 790, 470);
  inputField(c, "Username", 500, 36, 450, "نام کاربری", ContentType::Alphanumeric);
  Node& pass = inputField(c, "Password", 50, 36, 430, "رمزعبور", ContentType::Password);
  // The pointer is used without a check because inputField() has just added the component to this
  // node.
  pass.get_component<InputField>()->set_text_without_notify("tramzo2");

  // Music toggle, drawn as a phone switch.
  Node& row = rect(c, "Music", 500, 168, 450, 100);
  label(row, "Label", 150, 0, 300, 100, "موسیقی", 42, kInk).vertical_alignment = text::VAlign::Middle;
  Node& sw = rect(row, "Switch", 0, 18, 130, 64);
  gradientPanel(sw, kGreenTop, kGreenBottom, 32);
  auto& toggle = sw.add_component<Toggle>();
  // The state is set before a listener is connected here or in build(), so making the screen
  // neither changes the music nor plays the toggle sound.
  toggle.set_is_on(true, false);
  toggle.on_value_changed.connect([](bool on) {
    // The switch says whether music is on while the audio call takes muted, hence the negation.
    // Without a current audio system the change does nothing here.
    if (auto* a = audio::AudioSystem::current()) a->set_music_muted(!on);
  });
  // The knob sits at the right end for the on state: it spans 70 to 122 of the 130 wide switch. It
  // takes no pointer hits, so a press on it goes to the switch behind.
  Node& knob = rect(sw, "Knob", 70, 6, 52, 52);
  panel(knob, Color::white(), 26, 4).raycast_target = false;

  // A drop-down of the ordinal words.
  Node& dd = rect(c, "Dropdown", 50, 168, 430, 100);
  auto& ddbg = panel(dd, kSoft, 30);
  ddbg.outline_width = 3;
  ddbg.outline_color = Color::rgb(0xd9d2f7);
  auto& dropdown = dd.add_component<Dropdown>();
  dropdown.options = {"نفر اول", "نفر دوم", "نفر سوم"};
  dropdown.pressed_scale = 1;
  Text& caption = label(dd, "Caption", 110, 0, 290, 100, "", 40, kInk);
  caption.vertical_alignment = text::VAlign::Middle;
  dropdown.caption_text = &caption;
  // Must come after the options and the caption label are set, since the label starts out empty
  // and this call fills it.
  dropdown.refresh_caption();
  icon(dd, "Arrow", 30, 28, 44, "UI/Icons/dropdown");

  // Level progress (a horizontal fill) and the round timer (a radial fill).
  Node& bar = rect(c, "Progress", 50, 312, 720, 44);
  panel(bar, Color::rgb(0xebe7fa), 22);
  // The fill picture is as large as its track and is cut by fill_amount, not resized: 0.68 of 720
  // shows about 490 units.
  Node& fill = rect(bar, "Fill", 0, 0, 720, 44);
  auto& fillImg = fill.add_component<Image>();
  fillImg.sprite = Services::shared().sprite("UI/Bars/fill");
  fillImg.type = ImageType::Filled;
  fillImg.fill_amount = 0.68f;
  fillImg.raycast_target = false;
  label(c, "ProgressText", 50, 366, 720, 60, "ادامه بده!", 36, kMuted);
  // The ring is drawn twice in the same box: whole in a pale colour as the track, then in orange
  // as a partial sweep. An amount of 0.7 covers 252 of the 360 degrees.
  Node& timer = rect(c, "Timer", 810, 286, 140, 140);
  auto& track = timer.add_component<Image>();
  track.sprite = Services::shared().sprite("UI/Icons/ring");
  track.color = Color::rgb(0xebe7fa);
  Node& sweep = rect(timer, "Sweep", 0, 0, 140, 140);
  auto& sweepImg = sweep.add_component<Image>();
  sweepImg.sprite = Services::shared().sprite("UI/Icons/ring");
  sweepImg.color = Color::rgb(0xff8a00);
  sweepImg.type = ImageType::Filled;
  sweepImg.fill_method = render::FillMethod::Radial360;
  sweepImg.fill_amount = 0.7f;
  label(timer, "Seconds", 0, 0, 140, 140, "42", 46, kInk, true, text::HAlign::Center).vertical_alignment = text::VAlign::Middle;
}

void rankingCard(Node& root) {
  Node& c = card(root, "Ranking", 1280, 420);
  label(c, "Title", 50, 24, 900, 70, " اینجا ببین چندم شدی", 44, kInk, true);
  Node& view = rect(c, "View", 30, 100, 940, 300);
  view.add_component<Mask>();
  auto& hitArea = view.add_component<Image>();
  // Alpha 0 keeps this image invisible. Unlike the decorations, it does not turn raycast_target
  // off, so it can give the view a surface to be touched and dragged.
  hitArea.color = {1, 1, 1, 0};
  auto& scroll = view.add_component<ScrollRect>();
  Node& content = view.create_child("Content");
  // The ScrollRect moves this node, so rows belong under it and not directly under the view.
  scroll.content = &content.add_component<RectTransform>();

  // The row every cell is copied from (kept inactive, outside the list).
  Node& prefab = c.create_child("RowPrefab");
  prefab.add_component<RectTransform>();
  auto& row = prefab.add_component<RankRow>();
  row.identifier = "rank";
  Node& bg = prefab.create_child("Background");
  bg.add_component<RectTransform>().stretch(0, 4, 0, 4);
  row.background = &panel(bg, kSoft, 28);
  row.background->raycast_target = false;
  Node& badge = prefab.create_child("Badge");
  // Fixed to the middle of the row's right edge, so it stays there whatever the row's width. With
  // a size of 76, the radius of 38 below makes it a circle.
  badge.add_component<RectTransform>().place({1, 0.5f}, {76, 76}, {-60, 0});
  gradientPanel(badge, kAccentTop, kAccentBottom, 38).raycast_target = false;
  Node& place = badge.create_child("Place");
  place.add_component<RectTransform>().stretch();
  auto& placeText = place.add_component<Text>();
  placeText.font_size = 38;
  placeText.bold = true;
  placeText.color = Color::white();
  placeText.alignment = text::HAlign::Center;
  row.place = &placeText;
  Node& name = prefab.create_child("Name");
  // The insets keep the three columns apart: the name leaves 170 for the badge on the right and
  // 330 for the prize on the left.
  name.add_component<RectTransform>().stretch(330, 0, 170, 0);
  auto& nameText = name.add_component<Text>();
  nameText.font_size = 40;
  nameText.color = kInk;
  nameText.wrap = false;
  row.name = &nameText;
  Node& prize = prefab.create_child("Prize");
  prize.add_component<RectTransform>().stretch(30, 0, 640, 0);
  auto& prizeText = prize.add_component<Text>();
  prizeText.font_size = 38;
  prizeText.bold = true;
  prizeText.color = Color::rgb(0xff8a00);
  prizeText.alignment = text::HAlign::Left;
  prizeText.wrap = false;
  row.prize = &prizeText;
  // Switched off once it is complete, so that the template does not show up as a row of its own.
  prefab.set_active(false);

  auto& source = view.add_component<RankingSource>();
  // The row is set before the list gets the source, because cell_view() needs it for the first
  // cell. Source and list hold plain pointers here, so the prefab and the source must live as long
  // as the list uses them.
  source.prefab = &row;
  auto& list = view.add_component<RecyclingList>();
  list.data_source = &source;
  list.spacing = 6;
}

void bottomBar(Node& root) {
  // 1736 + 184 = 1920, so the bar ends at the bottom of the layout. The ranking card above it ends
  // at 1700, which leaves a gap of 36.
  Node& bar = rect(root, "BottomBar", 0, 1736, 1080, 184);
  panel(bar, Color::white(), 0, 0);
  Node& top = rect(bar, "Edge", 0, 0, 1080, 4);
  panel(top, Color::rgb(0xebe7fa), 0);
  // The big call to action in the middle, its label stored shaped.
  button(bar, "Play", 300, 30, 480, 120, "ﻢﯾﺮﺑ ﻥﺰﺑ", kAccentTop, kAccentBottom, Color::white(), 52);
  icon(bar, "Shop", 890, 52, 76, "UI/TextSprites/4");
  icon(bar, "Pens", 110, 52, 76, "UI/Icons/pen", kViolet);
}

void build(Scene& scene) {
  Node& root = scene.create_node("Gallery");
  root.add_component<RectTransform>();
  root.add_component<Canvas>();
  root.add_component<CanvasScaler>();
  Node& bg = root.create_child("Background");
  bg.add_component<RectTransform>().stretch();
  // The background covers the screen but takes no pointer hits; the circles on it are set the same
  // way.
  gradientPanel(bg, Color::rgb(0x8a63ff), Color::rgb(0x4527b8), 0).raycast_target = false;
  // Soft circles for depth behind the cards.
  Node& bubble1 = rect(bg, "Bubble1", -160, -120, 520, 520);
  panel(bubble1, {1, 1, 1, 0.07f}, 260).raycast_target = false;
  Node& bubble2 = rect(bg, "Bubble2", 760, 1040, 460, 460);
  panel(bubble2, {1, 1, 1, 0.06f}, 230).raycast_target = false;
  topBar(root);
  textsCard(root);
  controlsCard(root);
  rankingCard(root);
  bottomBar(root);
  // Every button and toggle sounds; the clips load once, on first use.
  auto play = [](const char* sound) {
    if (auto* a = audio::AudioSystem::current()) a->play_one_shot(Resources::instance().load<audio::AudioClip>(sound), 0.7f);
  };
  // Runs after the builders because it connects the buttons found at this moment; one added later
  // stays silent unless it is connected too.
  for (Button* b : root.get_components_in_children<Button>(true)) b->on_click.connect([play] { play("UI/Sounds/click"); });
  // The music switch now has two listeners: the one that mutes, from controlsCard(), and this
  // sound.
  for (Toggle* t : root.get_components_in_children<Toggle>(true)) t->on_value_changed.connect([play](bool) { play("UI/Sounds/toggle"); });
}
}  // namespace

// Hands over build itself as the recipe for the scene, under the name that callers must use to
// open it.
void register_gallery_scene(SceneManager& scenes) { scenes.register_scene(kSceneName, build); }

}  // namespace engine::gallery
