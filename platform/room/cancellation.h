#pragma once
// Cancellation of an operation in flight: the source cancels, the operation checks its token.

#include <memory>

namespace platform::room {

class CancellationToken {
 public:
  CancellationToken() = default;  // never cancelled
  bool is_cancelled() const { return flag_ && *flag_; }

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}
  std::shared_ptr<const bool> flag_;
};

class CancellationSource {
 public:
  void cancel() { *flag_ = true; }
  bool is_cancelled() const { return *flag_; }
  CancellationToken token() const { return CancellationToken(flag_); }

 private:
  std::shared_ptr<bool> flag_ = std::make_shared<bool>(false);
};

}  // namespace platform::room
