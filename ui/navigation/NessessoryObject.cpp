/*
 * Keeps one instance per concrete type alive across scene loads and collects in it the data that
 * later copies bring. A derived class calls StartUp from awake: the first copy registers itself,
 * and a later one hands its data to the survivor and destroys its own node. _traceableData and
 * _dataScenes run in parallel, so they must grow and shrink together.
 */
#include "ui/navigation/NessessoryObject.h"

#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_manager.h"

namespace Project::Common::Scripts {

std::unordered_map<std::type_index, NessessoryObject*> NessessoryObject::_instances;

NessessoryObject& NessessoryObject::GetInstance(std::type_index type) {
    auto it = _instances.find(type);
    if (it == _instances.end())
        throw std::logic_error(std::string("NessessoryObject.GetInstance: no persistent instance of ") + type.name());
    return *it->second;
}

TraceableData* NessessoryObject::GetCurrentData() const {
    return _traceableData.empty() ? nullptr : _traceableData.back().get();
}

// typeid on the object gives its most derived type, so each subclass has its own survivor.
bool NessessoryObject::isMain() const {
    auto it = _instances.find(std::type_index(typeid(*this)));
    return it != _instances.end() && it->second == this;
}

void NessessoryObject::OnSceneChanged(TraceableData*, TraceableData*, bool) {}

void NessessoryObject::StartUp(std::shared_ptr<TraceableData> traceableData) {
    engine::SceneManager& scenes = engine().scene_manager();
    const std::string& name = node().name();
    int count = 0;
    NessessoryObject* main = nullptr;
    for (NessessoryObject* other : scenes.find_components<NessessoryObject>()) {
        const std::string& otherName = other->node().name();
        // Matches a prefix, so a new "Nav" finds the survivor "Nav - main" and the count becomes
        // 2. Copies are recognised by node name, not type, so unrelated objects need names that do
        // not begin with one another.
        if (otherName.rfind(name, 0) != 0) continue;
        ++count;
        if (otherName.size() >= 4 && otherName.compare(otherName.size() - 4, 4, "main") == 0) main = other;
    }
    if (count <= 1) {
        _instances[std::type_index(typeid(*this))] = this;
        // Null data is stored as well, which keeps both lists the same length.
        _traceableData.push_back(std::move(traceableData));
        _dataScenes.push_back(&node().scene());
        // Later copies find the survivor by this ending.
        node().set_name(name + " - main");
        scenes.scene_unloaded.connect([this](engine::Scene& scene) { OnSceneUnloaded(scene); }, this);
        scenes.keep_across_loads(node());
        return;
    }
    if (!main) {
        engine::Log::error(kFirstInstanceNotFound);
        return;
    }
    // Copied rather than moved, because the pointer is still needed for OnSceneChanged below.
    main->_traceableData.push_back(traceableData);
    main->_dataScenes.push_back(&node().scene());
    const std::size_t n = main->_traceableData.size();
    TraceableData* previous = n >= 2 ? main->_traceableData[n - 2].get() : nullptr;
    main->OnSceneChanged(previous, traceableData.get(), true);
    node().destroy();
}

void NessessoryObject::OnSceneUnloaded(engine::Scene& scene) {
    // A load that replaced every scene brings its own data (or none); the list only shrinks
    // when a scene laid over another closes, and only by what that scene handed in.
    if (engine().scene_manager().replacing_scenes()) return;
    // The first entry is never dropped, and a scene that did not hand in the last entry changes
    // nothing.
    if (_traceableData.size() < 2 || _dataScenes.back() != &scene) return;
    TraceableData* last = _traceableData.back().get();
    TraceableData* below = _traceableData[_traceableData.size() - 2].get();
    // Called before the pops, while both data objects are alive, so an override can let go of
    // pointers into the leaving one. Until then GetCurrentData still returns the leaving data.
    OnSceneChanged(last, below, false);
    _traceableData.pop_back();
    _dataScenes.pop_back();
}

void NessessoryObject::on_destroy() {
    auto it = _instances.find(std::type_index(typeid(*this)));
    // A destroyed copy fails this test and so does not unregister the survivor.
    if (it != _instances.end() && it->second == this) {
        _instances.erase(it);
        engine().scene_manager().scene_unloaded.disconnect_owner(this);
    }
}

}  // namespace Project::Common::Scripts
