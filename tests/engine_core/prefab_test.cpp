/*
 * Builds node trees from JSON and checks that fields, references, resources and event listeners
 * end up where the text says. Small components defined here list their fields and methods in
 * reflect(), and registering a class under a type name lets a prefab create it. Each test parses
 * or loads a prefab, instantiates it into the harness scene and inspects the result or the error
 * text. Fixtures write their files under a fresh folder and point the Resources singleton at it,
 * restoring the old roots afterwards. Copies made from live nodes are checked as well, since
 * references inside a copied tree must lead into the copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine_core/test_support.h"

namespace {

namespace fs = std::filesystem;
using engine_test::RecordingTest;

// Prefabs give this as a number, so "shape": 1 in the dialog text reads as Square.
enum class Shape { Round = 0, Square = 1 };

// A plain data component that a Button's caption can refer to; the names passed to field() are the
// keys used in the JSON.
class Label : public engine::Component {
 public:
  std::string text;
  engine::Color colour;
  static void reflect(engine::Reflection<Label>& r) { r.field("text", &Label::text).field("colour", &Label::colour); }
};

// Holds one field of each kind the prefab reader has to handle: numbers, a flag, enums, a vector,
// node and component references, a list of references and a shared resource. The defaults show
// what a field keeps when the prefab does not mention it.
class Button : public engine::Component {
 public:
  float speed = 1;
  int count = 0;
  bool loud = false;
  Shape shape = Shape::Round;
  engine::Vec2 offset;
  engine::Ease ease = engine::Ease::Linear;
  engine::Node* arrow = nullptr;
  Label* caption = nullptr;
  std::vector<engine::Node*> stops;
  std::shared_ptr<const engine::TextAsset> words;
  std::string caption_at_awake;  // references are set before awake runs

  // Copies the caption's text at this moment, so a test can tell later that both the reference and
  // the other component's own fields were already filled in. With no caption the string stays
  // empty.
  void awake() override {
    if (caption) caption_at_awake = caption->text;
  }
  // caption_at_awake is left out of this list, so a prefab cannot set it and awake() is what fills
  // it.
  static void reflect(engine::Reflection<Button>& r) {
    r.field("speed", &Button::speed)
        .field("count", &Button::count)
        .field("loud", &Button::loud)
        .field("shape", &Button::shape)
        .field("offset", &Button::offset)
        .field("ease", &Button::ease)
        .field("arrow", &Button::arrow)
        .field("caption", &Button::caption)
        .field("stops", &Button::stops)
        .field("words", &Button::words);
  }
};

// Inherits the button's fields and adds its own.
class BigButton : public Button {
 public:
  float size = 1;
  // inherit brings in the Button's fields; without it a key such as "speed" would be unknown on a
  // BigButton.
  static void reflect(engine::Reflection<BigButton>& r) { r.inherit<Button>().field("size", &BigButton::size); }
};

// Reference paths start at the node that holds the component, and an empty path means that node
// itself, so "stops" lists the Panel, the Dialog and the Arrow. Resource paths such as
// "Prefabs/words" start at a resource root and carry no extension.
const char* const kDialog = R"({
  "name": "Dialog", "position": [10, 20],
  "components": [ { "type": "Button", "fields": {
      "speed": 2.5, "count": 3, "loud": true, "shape": 1, "offset": {"x": 1, "y": -1},
      "arrow": "Panel/Arrow", "caption": "Panel/Caption", "stops": ["Panel", "", "Panel/Arrow"],
      "words": "Prefabs/words" } } ],
  "children": [
    { "name": "Panel", "rotation": 45, "scale": [2, 2], "children": [
        { "name": "Arrow", "active": false, "tag": "Pointer", "layer": 5 },
        { "name": "Caption", "components": [ { "type": "Label",
            "fields": { "text": "سلام", "colour": "#FF800080" } } ] } ] } ]
})";

// Registers the components and serves prefabs from a folder made for the test. The order in SetUp
// matters: the old roots are saved before they are replaced, and root_ is set before write(),
// which builds its paths from it.
class Prefabs : public RecordingTest {
 protected:
  void SetUp() override {
    engine::register_component<Label>("Label");
    engine::register_component<Button>("Button");
    engine::register_component<BigButton>("BigButton");
    saved_roots_ = engine::Resources::instance().roots();
    root_ = engine_test::fresh_test_dir();
    write("Prefabs/words.txt", "cat\ndog\n");
    write("Prefabs/Dialog.prefab.json", kDialog);
    engine::Resources::instance().set_roots({root_});
  }
  void TearDown() override { engine::Resources::instance().set_roots(saved_roots_); }
  // The path is relative to root_. A test may call this after SetUp too, as the scene and
  // interface tests do before they load their files.
  void write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }

  fs::path root_;
  std::vector<fs::path> saved_roots_;
};

TEST_F(Prefabs, InstantiatesFieldsReferencesAndResourcesBeforeAwake) {
  engine::Node& canvas = h.scene().create_node("Canvas");
  auto prefab = engine::Resources::instance().load<engine::Prefab>("Prefabs/Dialog");
  engine::Node& dialog = prefab->instantiate(&canvas);

  EXPECT_EQ(dialog.parent(), &canvas);
  EXPECT_EQ(dialog.transform().local_position(), (engine::Vec2{10, 20}));
  engine::Node* panel = dialog.find("Panel");
  engine::Node* arrow = dialog.find("Panel/Arrow");
  // Both nodes are dereferenced below, so the test stops here if either is missing.
  ASSERT_TRUE(panel && arrow);
  EXPECT_EQ(panel->transform().local_rotation(), 45);
  EXPECT_FALSE(arrow->active_self());
  EXPECT_EQ(arrow->tag(), "Pointer");
  EXPECT_EQ(arrow->layer(), 5);

  auto* button = dialog.get_component<Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->speed, 2.5f);
  EXPECT_EQ(button->count, 3);
  EXPECT_TRUE(button->loud);
  EXPECT_EQ(button->shape, Shape::Square);
  EXPECT_EQ(button->offset, (engine::Vec2{1, -1}));
  EXPECT_EQ(button->arrow, arrow);
  EXPECT_EQ(button->caption, dialog.find("Panel/Caption")->get_component<Label>());
  EXPECT_EQ(button->stops, (std::vector<engine::Node*>{panel, &dialog, arrow}));
  EXPECT_EQ(button->words->text(), "cat\ndog\n");
  // The caption sits on a grandchild of the dialog, so its text could be read in awake only if the
  // whole tree was filled in first.
  EXPECT_EQ(button->caption_at_awake, "سلام");
  const engine::Color colour = button->caption->colour;
  EXPECT_FLOAT_EQ(colour.r, 1.0f);
  // The last four digits of #FF800080 are 80 and 80, so green and alpha are both 128 / 255, about
  // 0.502.
  EXPECT_NEAR(colour.g, 128 / 255.0, 1e-6);
  EXPECT_NEAR(colour.a, 128 / 255.0, 1e-6);

  // References are resolved again for each instance, so the second dialog's arrow is a different
  // node from the first one's.
  engine::Node& second = prefab->instantiate(&canvas);  // every copy is its own
  EXPECT_NE(second.get_component<Button>()->arrow, arrow);
}

// Pairs a broken prefab with the fragments that must each appear in the error message.
struct BadPrefab {
  const char* json;
  std::vector<const char*> says;
};

TEST_F(Prefabs, MalformedPrefabsNameThePrefabAndTheNode) {
  // Each entry has one mistake and expects the message to lead to it: the prefab's name, the node
  // path such as A/B, then the component or field. The fragments are matched separately, so the
  // wording between them may change.
  const BadPrefab cases[] = {
      {R"({"name": "A", "children": [ )", {"prefab Bad", "not valid JSON"}},
      {"50000000e9655", {"prefab Bad", "not valid JSON"}},  // a number past the double range
      {R"({"name": "A", "children": [ {"active": true} ]})", {"prefab Bad", "node A", "\"name\""}},
      {R"({"name": "A", "children": [ {"name": "B", "components": [ {"type": "Nope"} ]} ]})",
       {"prefab Bad", "node A/B", "unknown component type \"Nope\""}},
      {R"({"name": "A", "components": [ {"type": "Button", "fields": {"sped": 1}} ]})",
       {"node A", "component Button", "no field \"sped\""}},
      {R"({"name": "A", "components": [ {"type": "Button", "fields": {"speed": "fast"}} ]})",
       {"node A", "field speed", "expected a number"}},
      {R"({"name": "A", "components": [ {"type": "Button", "fields": {"count": 1.5}} ]})",
       {"field count", "whole number"}},
      {R"({"name": "A", "children": [ {"name": "B", "components": [ {"type": "Button",
          "fields": {"arrow": "Missing"}} ]} ]})",
       {"node A/B", "component Button: field arrow", "reference 'Missing' names no node"}},
      {R"({"name": "A", "components": [ {"type": "Button", "fields": {"caption": ""}} ]})",
       {"node A", "field caption", "has no", "Label"}},
      {R"({"name": "A", "components": [ {"type": "Button", "fields": {"words": "Prefabs/none"}} ]})",
       {"field words", "resource not found: Prefabs/none"}},
      {R"({"name": "A", "colour": "red"})", {"node A", "unknown key \"colour\""}},
      {R"({"name": "A", "components": [ {"type": "Button", "fields": {"ease": "OutBak"}} ]})",
       {"field ease", "unknown easing \"OutBak\""}},
      {R"({"name": "A", "components": [ {"type": "Button", "fields": {"ease": 99}} ]})",
       {"field ease", "out of range"}},
  };
  engine::Node& canvas = h.scene().create_node("Canvas");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      // Parsing and instantiating sit in the same try block because the test does not say which of
      // the two steps has to report a given mistake.
      engine::Prefab::parse(c.json, "Bad")->instantiate(&canvas);
      ADD_FAILURE() << "accepted";
    } catch (const engine::PrefabError& e) {
      for (const char* part : c.says) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    // The canvas is shared by every case, so a node left behind by one failure would also show up
    // in the checks of the next.
    EXPECT_EQ(canvas.child_count(), 0u);  // nothing half-built is left behind
  }
}

TEST_F(Prefabs, BaseClassFieldsComeThroughInherit) {
  auto prefab = engine::Prefab::parse(
      R"({"name": "A", "components": [ {"type": "BigButton", "fields": {"speed": 4, "size": 2}} ]})", "Big");
  auto* big = prefab->instantiate(&h.scene().create_node("root")).get_component<BigButton>();
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->speed, 4);
  EXPECT_EQ(big->size, 2);
}

TEST_F(Prefabs, EasingsAreReadByNameOrNumber) {
  const std::pair<const char*, engine::Ease> cases[] = {
      {R"("OutBack")", engine::Ease::OutBack}, {R"("InOutQuad")", engine::Ease::InOutQuad}, {"0", engine::Ease::Linear}};
  for (const auto& [value, ease] : cases) {
    SCOPED_TRACE(value);
    // The value is pasted in as raw JSON: the easing names bring their own quotes, while 0 stands
    // bare and is read as a number.
    auto prefab = engine::Prefab::parse(
        std::string(R"({"name": "A", "components": [ {"type": "Button", "fields": {"ease": )") + value + "}} ]}", "E");
    EXPECT_EQ(prefab->instantiate(&h.scene().create_node("root")).get_component<Button>()->ease, ease);
  }
}

TEST_F(Prefabs, ScenesAreLoadedFromScenePrefabs) {
  // A scene file lists its top nodes under "nodes" instead of being one named node. The Canvas
  // refers to "Overlay/Spinner", which lies under another top node, so such paths are resolved
  // from the scene's roots and reach inactive nodes too.
  write("Scenes/lobby.prefab.json", R"({"nodes": [
      {"name": "Canvas", "components": [ {"type": "Button", "fields": {"arrow": "Overlay/Spinner"}} ]},
      {"name": "Overlay", "active": false, "children": [ {"name": "Spinner"} ]} ]})");
  auto& manager = h.engine().scene_manager();
  ASSERT_TRUE(manager.has_scene("lobby"));
  manager.register_scene("attic", [](engine::Scene&) {});
  // "attic" comes from the registration in code and "lobby" from the file name, without its folder
  // and the .prefab.json ending.
  EXPECT_EQ(manager.scene_names(), (std::vector<std::string>{"attic", "lobby"}));  // built ones and prefabs
  manager.load("lobby");
  ASSERT_EQ(manager.active_scene_name(), "lobby");
  auto* button = manager.find_component<Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->arrow, manager.find_node("Overlay/Spinner"));
}

TEST_F(Prefabs, InstantiatingANodeCopiesItsTreeAndPointsInnerReferencesIntoTheCopy) {
  engine::Node& outside = h.scene().create_node("outside");
  auto prefab = engine::Resources::instance().load<engine::Prefab>("Prefabs/Dialog");
  engine::Node& original = prefab->instantiate(&h.scene().create_node("Canvas"));
  auto* button = original.get_component<Button>();
  // Adds a reference that leads out of the tree about to be copied, next to the inner ones that
  // must be redirected.
  button->stops.push_back(&outside);
  // The position now differs from the prefab's (10, 20), so finding (5, 5) in the copy proves that
  // the live node was copied and not its prefab.
  original.transform().set_local_position({5, 5});

  engine::Node& copy = engine::instantiate(original, &outside);
  auto* copied = copy.get_component<Button>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, button);
  EXPECT_EQ(copied->arrow, copy.find("Panel/Arrow"));
  EXPECT_EQ(copied->caption, copy.find("Panel/Caption")->get_component<Label>());
  EXPECT_EQ(copied->stops.back(), &outside);  // outside the copied tree: kept
  EXPECT_EQ(copied->caption_at_awake, "سلام");
  EXPECT_EQ(copy.transform().local_position(), (engine::Vec2{5, 5}));
  EXPECT_FALSE(copy.find("Panel/Arrow")->active_self());
  // Copying must leave the original's references alone.
  EXPECT_EQ(button->arrow, original.find("Panel/Arrow"));
}

// A field that names an interface: the component on the node that implements it.
class Feed {
 public:
  virtual ~Feed() = default;
  virtual int items() const = 0;
};

// Feed is a second base with no link to Component, so getting from a component to its Feed takes a
// cast that knows the object's real type.
class NewsFeed : public engine::Component, public Feed {
 public:
  int count = 0;
  int items() const override { return count; }
  static void reflect(engine::Reflection<NewsFeed>& r) { r.field("count", &NewsFeed::count); }
};

// The field's type is the bare interface, so the prefab names a node and the reader has to pick
// the component there that implements Feed.
class Reader : public engine::Component {
 public:
  Feed* feed = nullptr;
  static void reflect(engine::Reflection<Reader>& r) { r.field("feed", &Reader::feed); }
};

TEST_F(Prefabs, InterfaceFieldsFindTheComponentThatImplementsThemAndCopiesUseTheirOwn) {
  engine::register_component<NewsFeed>("NewsFeed");
  engine::register_component<Reader>("Reader");
  // Board carries a Label ahead of the NewsFeed, so the lookup has to pass over a component that
  // is no Feed. The Reader on Empty uses null, which leaves the pointer unset, whereas an empty
  // string would mean the node itself.
  write("Prefabs/Wall.prefab.json", R"({"name": "Wall",
      "components": [ {"type": "Reader", "fields": {"feed": "Board"}} ],
      "children": [ {"name": "Board", "components": [ {"type": "Label"}, {"type": "NewsFeed", "fields": {"count": 7}} ]},
                    {"name": "Empty", "components": [ {"type": "Reader", "fields": {"feed": null}} ]} ]})");
  engine::Node& canvas = h.scene().create_node("Canvas");
  engine::Node& wall = engine::instantiate_prefab("Prefabs/Wall", &canvas);
  EXPECT_EQ(wall.parent(), &canvas);
  auto* feed = wall.get_component<Reader>()->feed;
  ASSERT_EQ(feed, wall.find("Board")->get_component<NewsFeed>());
  EXPECT_EQ(feed->items(), 7);
  EXPECT_EQ(wall.find("Empty")->get_component<Reader>()->feed, nullptr);

  engine::Node& copy = engine::instantiate(wall, &canvas);
  // Comparing with the copy's own Board shows that interface references are redirected like plain
  // node references.
  EXPECT_EQ(copy.get_component<Reader>()->feed, copy.find("Board")->get_component<NewsFeed>());

  try {
    // The empty path names node A itself, which holds a Reader and no Feed, so this has to fail
    // instead of leaving a null pointer.
    engine::Prefab::parse(R"({"name": "A", "components": [ {"type": "Reader", "fields": {"feed": ""}} ]})", "Bad")
        ->instantiate(&canvas);
    ADD_FAILURE() << "accepted a node without a feed";
  } catch (const engine::PrefabError& e) {
    EXPECT_NE(std::string(e.what()).find("component Reader: field feed: node '' has no"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Feed"), std::string::npos) << e.what();
  }
  // A missing prefab file is reported as a ResourceError, unlike mistakes inside a prefab, so
  // callers that handle both need to catch both types.
  EXPECT_THROW(engine::instantiate_prefab("Prefabs/Nowhere", &canvas), engine::ResourceError);
}

}  // namespace

namespace {

// Counts its rings so that tests can see which instance a listener reached; crack() stands for a
// listener that fails.
class Bell : public engine::Component {
 public:
  int rings = 0;
  void ring() { ++rings; }
  void crack() { throw std::runtime_error("cracked bell"); }
  // Listeners use the names given here, so the JSON says "Ring" although the C++ method is ring.
  static void reflect(engine::Reflection<Bell>& r) { r.method("Ring", &Bell::ring).method("Crack", &Bell::crack); }
};

// The event is reflected like any other field; in the JSON its value is a list of listeners, each
// with a node, a component and a method.
class Door : public engine::Component {
 public:
  engine::SceneEvent on_open;
  static void reflect(engine::Reflection<Door>& r) { r.field("on_open", &Door::on_open); }
};

// Crack comes first in the list, so a count of 1 on the Left bell shows that the listeners after a
// throwing one still ran.
const char* const kHall = R"({"name": "Hall",
  "components": [ {"type": "Door", "fields": {"on_open": [
      {"node": "Left", "component": "Bell", "method": "Crack"},
      {"node": "Left", "component": "Bell", "method": "Ring"},
      {"node": "Right", "component": "Bell", "method": "Ring"} ]}} ],
  "children": [ {"name": "Left", "components": [ {"type": "Bell"} ]},
                {"name": "Right", "components": [ {"type": "Bell"} ]} ]})";

// Builds on the Prefabs fixture. The base SetUp has to be called here because overriding it would
// otherwise skip the registrations and the test folder; TearDown is inherited and restores the
// roots.
class SceneEvents : public Prefabs {
 protected:
  void SetUp() override {
    Prefabs::SetUp();
    engine::register_component<Bell>("Bell");
    engine::register_component<Door>("Door");
  }
  // Expects the named child to exist and to carry a Bell; neither pointer is checked.
  int rings(engine::Node& hall, const char* bell) { return hall.find(bell)->get_component<Bell>()->rings; }
};

TEST_F(SceneEvents, ListenersSetInThePrefabRunBeforeCodeListenersAndSurviveAThrowingOne) {
  engine::LogCapture log;
  engine::Node& hall = engine::Prefab::parse(kHall, "Hall")->instantiate(&h.scene().create_node("root"));
  auto& door = *hall.get_component<Door>();
  EXPECT_EQ(door.on_open.scene_listener_count(), 3u);
  std::vector<int> seen;
  // Stores the sum of both counters at the moment it runs: 1 + 1 = 2 if the scene listeners came
  // first, and 0 had it run before them.
  door.on_open.add_listener([&] { seen.push_back(rings(hall, "Left") + rings(hall, "Right")); });
  door.on_open.invoke();
  EXPECT_EQ(rings(hall, "Left"), 1);
  EXPECT_EQ(rings(hall, "Right"), 1);
  EXPECT_EQ(seen, (std::vector<int>{2}));  // the code listener came after the scene ones
  EXPECT_EQ(log.count(engine::LogLevel::Exception, "cracked bell"), 1);

  door.on_open.remove_all_listeners();  // code listeners only
  EXPECT_TRUE(door.on_open.has_scene_listeners());
  hall.find("Right")->destroy();
  // Destruction is completed at the end of a frame, so the Right bell is really gone only after
  // this step.
  h.step_frames();
  door.on_open.invoke();  // the destroyed bell is skipped
  // The Left bell rings once more, from 1 to 2, although Crack throws again and the last target no
  // longer exists.
  EXPECT_EQ(rings(hall, "Left"), 2);
}

TEST_F(SceneEvents, ACopyCallsItsOwnTargets) {
  engine::LogCapture log;
  engine::Node& hall = engine::Prefab::parse(kHall, "Hall")->instantiate(&h.scene().create_node("root"));
  engine::Node& copy = engine::instantiate(hall, &h.scene().create_node("other"));
  // The copied event must point at the copy's bells: its Left goes to 1 while the original's stays
  // at 0.
  copy.get_component<Door>()->on_open.invoke();
  EXPECT_EQ(rings(copy, "Left"), 1);
  EXPECT_EQ(rings(hall, "Left"), 0);
}

// A stack entry and a page that opens its own way: listeners may name either class.
class Entry : public engine::Component {
 public:
  // Has to be set before load() runs, since load() writes through it unchecked; the test does this
  // for every entry in the tree.
  std::vector<std::string>* calls = nullptr;
  virtual void load() { calls->push_back("Entry.load on " + node().name()); }
  // A pointer to a virtual member function calls the override of the actual object, so "Load"
  // registered here runs Page::load on a Page.
  static void reflect(engine::Reflection<Entry>& r) { r.method("Load", &Entry::load); }
};

// Registers no method of its own: inherit makes Entry's "Load" available and tells the reflection
// that a Page counts as an Entry.
class Page : public Entry {
 public:
  void load() override { calls->push_back("Page.load on " + node().name()); }
  static void reflect(engine::Reflection<Page>& r) { r.inherit<Entry>(); }
};

// Has a method called "Load" but is not an Entry, so it would catch a lookup that matched
// components by method name alone.
class Outsider : public engine::Component {
 public:
  void load() {}
  static void reflect(engine::Reflection<Outsider>& r) { r.method("Load", &Outsider::load); }
};

TEST_F(SceneEvents, AListenerNamingABaseClassReachesTheSubclassAndItsOverride) {
  engine::register_component<Entry>("Entry");
  engine::register_component<Page>("Page");
  engine::register_component<Outsider>("Outsider");
  // The three listeners cover a base name that meets a subclass, a subclass named directly, and a
  // base named directly. On Home the Outsider stands before the Page, so taking the first
  // component with a "Load" would call the wrong one.
  const char* const json = R"({"name": "Hall",
    "components": [ {"type": "Door", "fields": {"on_open": [
        {"node": "Home", "component": "Entry", "method": "Load"},
        {"node": "Shop", "component": "Page", "method": "Load"},
        {"node": "Plain", "component": "Entry", "method": "Load"} ]}} ],
    "children": [ {"name": "Home", "components": [ {"type": "Outsider"}, {"type": "Page"} ]},
                  {"name": "Shop", "components": [ {"type": "Page"} ]},
                  {"name": "Plain", "components": [ {"type": "Entry"} ]} ]})";
  engine::Node& hall = engine::Prefab::parse(json, "Hall")->instantiate(&h.scene().create_node("root"));
  std::vector<std::string> calls;
  // A search for Entry also returns the Page components, which derive from it, so all three
  // targets get the list.
  for (Entry* e : hall.get_components_in_children<Entry>()) e->calls = &calls;
  hall.get_component<Door>()->on_open.invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"Page.load on Home", "Page.load on Shop", "Entry.load on Plain"}));

  // A base never matches by name alone: the subclass's type must inherit it.
  const char* const wrong = R"({"name": "Hall",
    "components": [ {"type": "Door", "fields": {"on_open": [ {"node": "Plain", "component": "Page", "method": "Load"} ]}} ],
    "children": [ {"name": "Plain", "components": [ {"type": "Entry"}, {"type": "Outsider"} ]} ]})";
  // Plain has two components that offer "Load", but neither is a Page: a listener naming the
  // subclass must not settle for its base.
  EXPECT_THROW(engine::Prefab::parse(wrong, "Hall")->instantiate(&h.scene().create_node("root2")), engine::PrefabError);
}

TEST_F(SceneEvents, UnknownMethodsAndTargetsAreNamed) {
  // Pairs a listener list with the text its error must contain. The empty node path means the Hall
  // itself, which holds both a Bell and a Door; in the last case "Ring" exists on the Bell, but
  // the listener names the Door.
  const std::pair<const char*, const char*> cases[] = {
      {R"([{"node": "", "component": "Bell", "method": "Ding"}])", "Bell has no method \"Ding\""},
      {R"([{"node": "", "component": "Gong", "method": "Ring"}])", "unknown component type \"Gong\""},
      {R"([{"node": "", "component": "Bell"}])", "needs \"node\", \"component\" and \"method\""},
      {R"([{"node": "", "component": "Door", "method": "Ring"}])", "Door has no method \"Ring\""},
  };
  for (const auto& [listeners, says] : cases) {
    SCOPED_TRACE(listeners);
    // The Bell is placed on the same node as the Door, so in the first case the target is found
    // and the method name is the one thing wrong.
    const std::string json = std::string(R"({"name": "Hall", "components": [ {"type": "Bell"},
        {"type": "Door", "fields": {"on_open": )") + listeners + "}} ]}";
    try {
      engine::Prefab::parse(json, "Hall")->instantiate(&h.scene().create_node("root"));
      ADD_FAILURE() << "accepted";
    } catch (const engine::PrefabError& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
      // The message must also name the event field, so that the faulty list can be found in a
      // large prefab.
      EXPECT_NE(std::string(e.what()).find("field on_open"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
