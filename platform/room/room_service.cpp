/*
 * Turns a stored join failure into text by rethrowing it, and passes a join's first outcome to its
 * callback.
 */
#include "platform/room/room_service.h"

namespace platform::room {

std::string JoinResult::error_message() const {
  if (!error_) return {};
  try {
    std::rethrow_exception(error_);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

void JoinCompletion::finish(JoinResult result) {
  if (finished_) return;
  finished_ = true;
  result_ = std::move(result);
  // Moved out so its captures are released after the call.
  auto callback = std::move(callback_);
  callback_ = nullptr;
  if (callback) callback(result_);
}

}  // namespace platform::room
