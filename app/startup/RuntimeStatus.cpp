/*
 * On awake, switches its own node on or off from the reflected isEnabled flag.
 */
#include "app/startup/RuntimeStatus.h"

namespace Project::Common::Scripts {

void RuntimeStatus::awake() { node().set_active(isEnabled); }

void RuntimeStatus::reflect(engine::Reflection<RuntimeStatus>& r) { r.field("isEnabled", &RuntimeStatus::isEnabled); }

}  // namespace Project::Common::Scripts
