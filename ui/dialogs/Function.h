#pragma once
#include <functional>

namespace Kavlo::Models {

// A parameterless callback handed to the interface shell (a tooltip's close, a retry).
using Function = std::function<void()>;

}  // namespace Kavlo::Models
