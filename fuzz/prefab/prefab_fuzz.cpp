// Feeds arbitrary documents to the prefab reader and instantiates what it accepts. A document
// may be rejected (PrefabError); anything else escaping, or a memory fault, is a bug.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/core.h"

namespace {

// Gives documents a component that a reference field can point to and a method, Poke, that an
// event can be bound to.
class Target : public engine::Component {
 public:
  void poke() { ++pokes; }
  int pokes = 0;
  static void reflect(engine::Reflection<Target>& r) { r.method("Poke", &Target::poke); }
};

// Holds one field of each of several kinds, from plain values to node and component references,
// lists and an event, so a single document can reach the reader of each.
class Everything : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string text;
  engine::Vec2 offset;
  engine::Color colour;
  engine::Node* node = nullptr;
  Target* target = nullptr;
  std::vector<engine::Node*> nodes;
  std::vector<float> numbers;
  engine::SceneEvent on_event;
  static void reflect(engine::Reflection<Everything>& r) {
    r.field("flag", &Everything::flag)
        .field("count", &Everything::count)
        .field("speed", &Everything::speed)
        .field("text", &Everything::text)
        .field("offset", &Everything::offset)
        .field("colour", &Everything::colour)
        .field("node", &Everything::node)
        .field("target", &Everything::target)
        .field("nodes", &Everything::nodes)
        .field("numbers", &Everything::numbers)
        .field("on_event", &Everything::on_event);
  }
};

struct World {
  // The clocks are declared before the engine, which takes their addresses, so they are built
  // first and destroyed last.
  engine::FakeClock frame_clock, wall_clock;
  engine::Engine engine{{&frame_clock, &wall_clock}};
  engine::Node* parent = nullptr;
  World() {
    engine::Log::set_console_enabled(false);
    engine::register_component<Target>("Target");
    engine::register_component<Everything>("Everything");
    parent = &engine.scene_manager().create_scene("fuzz").create_node("parent");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and kept for the later ones, so whatever an input adds under the
  // parent has to be removed before returning.
  static World world;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto prefab = engine::Prefab::parse(text, "fuzz");
    if (prefab->is_scene()) return 0;
    engine::Node& node = prefab->instantiate(world.parent);
    for (auto* c : node.get_components_in_children<Everything>(true)) c->on_event.invoke();
    // Instantiates from the live node, after its events have run, and not from the parsed
    // document.
    engine::instantiate(node, world.parent);
  } catch (const engine::PrefabError&) {
  }
  // Stands outside the try, so nodes made before a PrefabError are destroyed too.
  for (engine::Node* child : world.parent->children()) child->destroy();
  world.frame_clock.advance(16'667);
  world.engine.step();
  return 0;
}
