#pragma once
// Whether developer mode is on. The developer options component answers once it has started
// (it registers itself with SetSource); before that, and in builds without it, the mode is off.
#include <functional>
#include <utility>

namespace Kavlo::Controllers {

class DeveloperMode {
 public:
  static bool IsOn() { return source() && source()(); }
  // `isOn` is asked at every use; an empty function turns the mode off again.
  static void SetSource(std::function<bool()> isOn) { source() = std::move(isOn); }

 private:
  static std::function<bool()>& source() {
    static std::function<bool()> isOn;
    return isOn;
  }
};

}  // namespace Kavlo::Controllers
