/*
 * Runs Asio work on the thread that calls poll(), run_for() or run_until(); between such calls no
 * handler runs. Posted work and the one-shot timers share the pump's io_context, so they
 * interleave with its socket handlers.
 */
#include "platform/net/io_pump.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <thread>

#include "platform/net/io_pump_impl.h"
#include "platform/net/timer.h"

namespace platform::net {

IoPump::IoPump() : impl_(std::make_unique<Impl>()) {}
IoPump::~IoPump() = default;

std::size_t IoPump::poll() {
  // An io_context that runs out of work stops and stays stopped; without the restart, work posted
  // since would not run.
  if (impl_->io.stopped()) impl_->io.restart();
  return impl_->io.poll();
}

std::size_t IoPump::run_for(std::chrono::milliseconds limit) {
  if (impl_->io.stopped()) impl_->io.restart();
  return impl_->io.run_for(limit);
}

bool IoPump::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The condition is asked before the clock, so one that already holds succeeds even with a
    // limit of 0. Less than a millisecond left rounds down to zero and counts as expired.
    if (left <= std::chrono::milliseconds::zero()) return false;
    if (impl_->io.stopped()) impl_->io.restart();
    // One handler at a time, so that `done` is asked after each.
    if (impl_->io.run_one_for(left) == 0 && impl_->io.stopped()) {
      // Nothing is pending on the pump; `done` may wait for another thread.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

void IoPump::post(std::function<void()> work) { boost::asio::post(impl_->io, std::move(work)); }

IoPump& IoPump::shared() {
  static IoPump pump;
  return pump;
}

namespace {

class AsioTimer final : public Timer {
 public:
  AsioTimer(boost::asio::io_context& io, std::chrono::milliseconds delay, std::function<void()> fire)
      : state_(std::make_shared<State>(io)) {
    state_->fire = std::move(fire);
    state_->timer.expires_after(delay);
    state_->timer.async_wait([state = state_](const boost::system::error_code& ec) {
      if (ec || !state->fire) return;
      // Moved to a local first, so the callback may destroy its own timer while it runs.
      auto fire = std::move(state->fire);
      state->fire = nullptr;
      fire();
    });
  }
  ~AsioTimer() override {
    // cancel() cannot recall a handler that is already queued, so the callback is cleared too. The
    // handler shares the state and finds it empty.
    state_->fire = nullptr;
    state_->timer.cancel();
  }

 private:
  struct State {
    explicit State(boost::asio::io_context& io) : timer(io) {}
    boost::asio::steady_timer timer;
    std::function<void()> fire;
  };
  std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<Timer> Timer::start(IoPump& pump, std::chrono::milliseconds delay, std::function<void()> fire) {
  return std::make_unique<AsioTimer>(pump.impl().io, delay, std::move(fire));
}

}  // namespace platform::net
