#pragma once
// Persistent scene components: one instance of each class survives every scene change, while
// each scene still carries its own copy with its own per-scene data, which the copy hands to
// the surviving instance before removing itself. Closing a scene laid over another returns the
// survivor to the data of the scene below.

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {
class Scene;
}

namespace Project::Common::Scripts {

// Per-scene data handed to a persistent component.
class TraceableData {
public:
    virtual ~TraceableData() = default;
};

class NessessoryObject : public engine::Component {
public:
    static constexpr const char* kFirstInstanceNotFound = "The first instance of nessessory object not found!";

    // The persistent instance of `type`; throws std::logic_error when none is registered.
    static NessessoryObject& GetInstance(std::type_index type);
    template <class T>
    static T& GetInstance() {
        return static_cast<T&>(GetInstance(std::type_index(typeid(T))));
    }
    // The survivor of T, or null.
    template <class T>
    static T* FindInstance() {
        auto it = _instances.find(std::type_index(typeid(T)));
        return it == _instances.end() ? nullptr : static_cast<T*>(it->second);
    }

    // The data of the scene on top (null when none was handed in).
    TraceableData* GetCurrentData() const;
    const std::vector<std::shared_ptr<TraceableData>>& traceableData() const { return _traceableData; }
    // True for the surviving instance; a scene's copy answers false and is on its way out.
    bool isMain() const;

    // Called on the survivor when the scene data changes: a new scene brought `current`
    // (isNewScene), or a laid-over scene closed and `current` is the data below it again.
    virtual void OnSceneChanged(TraceableData* preTrackableObjects, TraceableData* currentTrackableObjects,
                                bool isNewScene);

    void on_destroy() override;

    static void reflect(engine::Reflection<NessessoryObject>&) {}

protected:
    // The start-up of a persistent component, from its awake(): the first of its kind becomes
    // the survivor; a later copy hands `traceableData` to it and removes its own node.
    void StartUp(std::shared_ptr<TraceableData> traceableData);

private:
    void OnSceneUnloaded(engine::Scene& scene);

    static std::unordered_map<std::type_index, NessessoryObject*> _instances;
    std::vector<std::shared_ptr<TraceableData>> _traceableData;
    std::vector<const engine::Scene*> _dataScenes;  // beside _traceableData: where each came from
};

}  // namespace Project::Common::Scripts
