#pragma once

namespace Kavlo::Controllers {

// The advert components, for prefabs.
void RegisterAdvertComponents();

}  // namespace Kavlo::Controllers
