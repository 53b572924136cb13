#pragma once
// Whether this run has loaded the game information from the back end. Shared by the whole
// app: the home screen sets it, the web client and the room connection bring it from
// "disconnected" to "connected" when a request gets through again.
#include <string>
#include <string_view>

#include "backend/helpers/Observable.h"

namespace Kavlo::Helpers {

struct InitializingStatus {
  static constexpr std::string_view NotStarted = "notStarted";
  static constexpr std::string_view Initialized = "initialized";
  static constexpr std::string_view Disconnected = "disconnected";
  static constexpr std::string_view Connected = "connected";
};

// The home screen's `initializingStatus`; "notStarted" at start.
inline Observable<std::string>& initializingStatus() {
  static Observable<std::string> status{std::string(InitializingStatus::NotStarted)};
  return status;
}

}  // namespace Kavlo::Helpers
