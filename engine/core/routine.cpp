/*
 * Keeps a list of coroutine tasks and moves each one from wait to wait. start() runs a routine
 * until a wait object calls suspend(), which records the coroutine to continue and its condition;
 * the two phase functions later walk the list and resume() the tasks that are due. A task ends
 * through finish(), which destroys its frames but only marks the record; compact() erases marked
 * records once depth_ is back at zero. set_time() has to precede the phases, since waits are
 * compared with the frame number and clocks it stores.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {

Routines::~Routines() {
  // Frames are destroyed here, owners may already be gone: only forget them.
  for (auto& task : tasks_) task->owner = nullptr;
  tasks_.clear();
}

RoutineHandle Routines::start(Routine routine, Component* owner) {
  if (!routine.valid() || routine.done()) return {};
  auto owned = std::make_unique<RoutineTask>();
  RoutineTask& task = *owned;
  // Ids count up from 1, so the id 0 of an empty handle matches no task.
  task.id = ++last_id_;
  task.owner = owner;
  task.scheduler = this;
  task.root = std::move(routine);
  // Must be set before the first resume: a wait finds its scheduler through the promise's task and
  // terminates the program without one.
  task.root.handle_.promise().task = &task;
  task.current = task.root.handle_;
  if (owner) ++owner->routine_count_;
  tasks_.push_back(std::move(owned));
  const RoutineHandle handle(task.id);
  resume(task);  // runs up to its first wait
  if (depth_ == 0) compact();
  return handle;
}

void Routines::suspend(RoutineTask& task, std::coroutine_handle<> at, RoutineWait wait, Microseconds deadline,
                       std::function<bool()> predicate) {
  task.current = at;
  task.wait = wait;
  task.deadline = deadline;
  task.predicate = std::move(predicate);
  // Frame 7's end phase resumes an end-of-frame wait begun earlier in frame 7, but leaves one
  // begun during that same phase until frame 8. Telling them apart takes both the frame and the
  // flag.
  task.suspended_frame = frame_;
  task.suspended_in_end_phase = in_end_phase_;
}

void Routines::resume(RoutineTask& task) {
  if (task.finished || task.stop_requested) return;
  task.wait = RoutineWait::None;
  task.running = true;
  // Resumes nest when a routine starts another one, so this is a counter; records stay in the list
  // until the outermost level has returned.
  ++depth_;
  task.current.resume();
  --depth_;
  task.running = false;
  // A routine that stops itself is still executing then, and its frame can't be destroyed under
  // it. stop() only sets the flag, and the task is finished here, after control has come back.
  if (task.stop_requested || task.root.done()) finish(task);
}

void Routines::finish(RoutineTask& task) {
  if (task.finished) return;
  // Set before the frames are destroyed: destructors of their locals may call stop(), which then
  // passes over this task.
  task.finished = true;
  if (task.root.done() && !task.stop_requested) {
    if (auto error = task.root.handle_.promise().error) {
      std::string context = "routine";
      if (task.owner) context += " of " + task.owner->type_name() + " on " + task.owner->node().path();
      Log::exception(error, context);
    }
  }
  // Balances the increment in start(); stop_owner() relies on this count to skip its scan, so it
  // has to drop before the owner is forgotten.
  if (task.owner) --task.owner->routine_count_;
  task.owner = nullptr;
  task.predicate = nullptr;
  task.root = Routine();  // destroys the frames, nested ones included
}

void Routines::stop(const RoutineHandle& handle) {
  for (auto& task : tasks_) {
    if (task->id != handle.id() || task->finished) continue;
    task->stop_requested = true;
    if (!task->running) finish(*task);
  }
  if (depth_ == 0) compact();
}

void Routines::stop_owner(const Component* owner) {
  if (!owner || owner->routine_count_ == 0) return;
  for (auto& task : tasks_) {
    if (task->owner != owner || task->finished) continue;
    task->stop_requested = true;
    if (!task->running) finish(*task);
  }
  if (depth_ == 0) compact();
}

void Routines::stop_all() {
  for (auto& task : tasks_) {
    if (task->finished) continue;
    task->stop_requested = true;
    if (!task->running) finish(*task);
  }
  if (depth_ == 0) compact();
}

bool Routines::is_running(const RoutineHandle& handle) const {
  return std::any_of(tasks_.begin(), tasks_.end(),
                     [&](const auto& t) { return t->id == handle.id() && !t->finished && !t->stop_requested; });
}

std::size_t Routines::count() const {
  return static_cast<std::size_t>(
      std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished && !t->stop_requested; }));
}

void Routines::set_time(Microseconds scaled_now, Microseconds unscaled_now, std::uint64_t frame, bool end_phase) {
  scaled_now_ = scaled_now;
  unscaled_now_ = unscaled_now;
  frame_ = frame;
  in_end_phase_ = end_phase;
}

// Decides for the frame phase only; end-of-frame waits have their own walk. With a deadline of
// 5000000 set in frame 10, frame 11 at 4990000 is too early and frame 12 at 5006000 is ready. Even
// a zero wait needs a later frame.
bool Routines::ready(const RoutineTask& task) const {
  if (task.finished || task.stop_requested || task.running) return false;
  const bool later_frame = frame_ > task.suspended_frame;
  switch (task.wait) {
    case RoutineWait::NextFrame:
      return later_frame;
    case RoutineWait::Seconds:
      return later_frame && scaled_now_ >= task.deadline;
    case RoutineWait::RealtimeSeconds:
      return later_frame && unscaled_now_ >= task.deadline;
    case RoutineWait::Until: {
      if (!later_frame) return false;
      try {
        return task.predicate && task.predicate();
      } catch (...) {
        Log::exception(std::current_exception(), "wait_until predicate");
        return true;  // the routine goes on rather than waiting forever on a broken test
      }
    }
    case RoutineWait::EndOfFrame:
    case RoutineWait::None:
      return false;
  }
  return false;
}

void Routines::run_frame_phase() {
  in_end_phase_ = false;
  ++depth_;                             // no compaction while walking the list
  const std::size_t n = tasks_.size();  // routines started now wait for the next frame
  for (std::size_t i = 0; i < n; ++i) {
    // Indexing survives a push_back by a routine that starts another; the reference does too, as
    // the vector holds pointers to the records.
    RoutineTask& task = *tasks_[i];
    if (ready(task)) resume(task);
  }
  --depth_;
  compact();
}

void Routines::run_end_of_frame_phase() {
  in_end_phase_ = true;
  ++depth_;
  const std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineTask& task = *tasks_[i];
    if (task.finished || task.stop_requested || task.wait != RoutineWait::EndOfFrame) continue;
    // A wait begun during this end phase belongs to the next frame's end.
    if (task.suspended_frame == frame_ && task.suspended_in_end_phase) continue;
    resume(task);
  }
  --depth_;
  compact();
}

void Routines::compact() {
  if (depth_ > 0) return;
  std::erase_if(tasks_, [](const auto& t) { return t->finished; });
}

}  // namespace engine
