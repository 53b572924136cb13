/*
 * Sends analytics along two routes. Behaviour events go through ServerApi on a persistent host
 * component; design events go to the service that PlatformServices holds. The name check in front
 * of design events only logs, so it does not stop an event.
 */
#include "backend/helpers/AnalyticsHelper.h"

#include "backend/api/ServerApi.h"
#include "backend/helpers/DesignEventName.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/helpers/RequestHost.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace Kavlo::Helpers {

namespace {

void check_name(std::string_view name) {
  if (!DesignEventName::IsValid(name)) {
    engine::Log::warning("design event \"" + std::string(name) + "\" breaks the naming rule");
  }
}

}  // namespace

void AnalyticsHelper::SendUserBehavior(const std::string& eventMain, const std::optional<std::string>& eventDetail) {
  engine::Component* host = PersistentRequestHost();
  if (!host) return;  // no frame loop to carry the request: the event is dropped, as on a failure
  // The coins are read now, so the event carries the balance at the call, not at the reply.
  const std::int32_t coin = Project::Common::Controllers::DataManager::gameData().user.coin;
  const std::string line = "SendUserBehavior eventMain:" + eventMain + " eventDetail:" + eventDetail.value_or("");
  // `line` is captured by value, because the reply can come after this call has returned and its
  // locals are gone.
  Api::ServerApi::SubmitUserBehavior(
      host, eventMain, eventDetail, coin, [line](std::int64_t, Models::KavloModel) { engine::Log::info(line); },
      [](std::int64_t, std::string, std::optional<Models::KavloModel>) {});
}

void AnalyticsHelper::DesignEvent(std::string_view name) {
  check_name(name);
  PlatformServices::Analytics().design_event(name);
}

void AnalyticsHelper::DesignEvent(std::string_view name, double value) {
  check_name(name);
  PlatformServices::Analytics().design_event(name, value);
}

}  // namespace Kavlo::Helpers

namespace Kavlo::Helpers {

namespace {
class PersistentRequests : public engine::Component {};
}  // namespace

// The static handle is weak, so it does not keep the component alive. Once the component is gone,
// the next call finds null and creates a new node in the engine then running.
engine::Component* PersistentRequestHost() {
  static engine::Weak<PersistentRequests> host;
  if (auto* alive = host.get()) return alive;
  engine::Engine* running = engine::Engine::current();
  if (!running) return nullptr;
  host = &running->scene_manager().persistent_scene().create_node("BehaviourRequests").add_component<PersistentRequests>();
  return host.get();
}

}  // namespace Kavlo::Helpers
