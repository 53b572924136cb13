#pragma once

namespace Kavlo::Controllers {

// The home page, its challenge card, and the messages, rules and contact screens, for prefabs.
void RegisterHomeComponents();

}  // namespace Kavlo::Controllers
