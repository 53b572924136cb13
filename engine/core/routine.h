#pragma once
// Routines: C++20 coroutines that wait across frames.
//
//   engine::Routine Blink::run(float seconds) {          // parameters by value, never by reference
//     co_await engine::wait_seconds(seconds);
//     co_await engine::next_frame();
//     co_await engine::end_of_frame();
//     co_await engine::wait_until([this] { return ready_; });
//     co_await fade_out(0.5f);                            // a nested routine runs to its end
//   }
//   start_routine(run(1.0f));                             // from a component
//
// A routine runs at once up to its first wait. Waits resume in the frame phase after the
// components' updates (end_of_frame at the very end of the frame). Stopping a routine
// destroys it and every routine it is waiting on. An exception that leaves a routine is
// logged and ends it; inside a nested routine it reaches the awaiting routine first.
// (g++ 12: no co_await inside a switch condition or an aggregate initialiser, and no
// capturing lambdas as coroutines.)

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/clock.h"

namespace engine {

class Component;
class Routines;
struct RoutineTask;

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto next = h.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // Awaiting a routine runs it inside the awaiting one until it finishes.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept;
    void await_resume() const {
      if (child && child.promise().error) std::rethrow_exception(child.promise().error);
    }
  };
  NestedAwaiter operator co_await() & { return NestedAwaiter{handle_}; }
  NestedAwaiter operator co_await() && { return NestedAwaiter{handle_}; }

 private:
  friend class Routines;
  explicit Routine(Handle handle) : handle_(handle) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

enum class RoutineWait { None, NextFrame, Seconds, RealtimeSeconds, EndOfFrame, Until };

// The scheduler's record of one started routine.
struct RoutineTask {
  std::uint64_t id = 0;
  Component* owner = nullptr;
  Routines* scheduler = nullptr;
  Routine root;
  std::coroutine_handle<> current;  // the innermost suspended routine
  RoutineWait wait = RoutineWait::None;
  Microseconds deadline = 0;
  std::uint64_t suspended_frame = 0;
  bool suspended_in_end_phase = false;
  std::function<bool()> predicate;
  bool running = false;
  bool finished = false;
  bool stop_requested = false;
};

// Identifies a started routine; stays safe to use after it ends.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::uint64_t id) : id_(id) {}
  std::uint64_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  std::uint64_t id_ = 0;
};

// Runs every started routine. Owned by the engine.
class Routines {
 public:
  Routines() = default;
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  RoutineHandle start(Routine routine, Component* owner = nullptr);
  void stop(const RoutineHandle& handle);
  void stop_owner(const Component* owner);
  void stop_all();
  bool is_running(const RoutineHandle& handle) const;
  std::size_t count() const;

  // Called by the engine's frame loop.
  void set_time(Microseconds scaled_now, Microseconds unscaled_now, std::uint64_t frame, bool end_phase);
  void run_frame_phase();
  void run_end_of_frame_phase();

  // Used by the wait objects.
  void suspend(RoutineTask& task, std::coroutine_handle<> at, RoutineWait wait, Microseconds deadline = 0,
               std::function<bool()> predicate = {});
  Microseconds scaled_now() const { return scaled_now_; }
  Microseconds unscaled_now() const { return unscaled_now_; }

 private:
  void resume(RoutineTask& task);
  void finish(RoutineTask& task);
  void compact();
  bool ready(const RoutineTask& task) const;

  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::uint64_t last_id_ = 0;
  Microseconds scaled_now_ = 0;
  Microseconds unscaled_now_ = 0;
  std::uint64_t frame_ = 0;
  bool in_end_phase_ = false;
  int depth_ = 0;
};

template <class P>
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(std::coroutine_handle<P> parent) noexcept {
  RoutineTask* task = parent.promise().task;
  child.promise().task = task;
  child.promise().continuation = parent;
  if (task) task->current = child;
  return child;
}

// --- waits ---------------------------------------------------------------------------

struct WaitAwaiter {
  RoutineWait kind;
  Microseconds duration = 0;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineTask* task = h.promise().task;
    if (!task) std::terminate();  // a routine awaited outside any scheduler
    Microseconds deadline = 0;
    if (kind == RoutineWait::Seconds) deadline = task->scheduler->scaled_now() + duration;
    if (kind == RoutineWait::RealtimeSeconds) deadline = task->scheduler->unscaled_now() + duration;
    task->scheduler->suspend(*task, h, kind, deadline, std::move(predicate));
  }
  void await_resume() const noexcept {}
};

// Resumes in the first frame whose (scaled) frame time has passed `seconds` from now; at the
// earliest in the next frame.
inline WaitAwaiter wait_seconds(double seconds) { return {RoutineWait::Seconds, from_seconds(seconds), {}}; }
// The same against unscaled time.
inline WaitAwaiter wait_seconds_realtime(double seconds) {
  return {RoutineWait::RealtimeSeconds, from_seconds(seconds), {}};
}
// Resumes in the next frame.
inline WaitAwaiter next_frame() { return {RoutineWait::NextFrame, 0, {}}; }
// Resumes at the end of the current frame (after late updates and rendering).
inline WaitAwaiter end_of_frame() { return {RoutineWait::EndOfFrame, 0, {}}; }
// Resumes in the first later frame in which `predicate` returns true.
inline WaitAwaiter wait_until(std::function<bool()> predicate) { return {RoutineWait::Until, 0, std::move(predicate)}; }
inline WaitAwaiter wait_while(std::function<bool()> predicate) {
  return {RoutineWait::Until, 0, [p = std::move(predicate)] { return !p(); }};
}

}  // namespace engine
