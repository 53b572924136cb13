/*
 * Moves values along easing curves once per frame and runs the callbacks tied to them.
 * Tweens::update hands each due tween its new position; goto_time turns that into a loop number
 * and an eased fraction, and apply shows the result through a setter, a timeline or a one-time
 * action. A sequence takes ownership of the tweens added to it and drives them through the same
 * goto_time. Killing only sets a flag: compact frees entries later, once no loop over the shared
 * list is running, so callbacks may make or kill tweens.
 */
#include "engine/core/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {
namespace {

// An exception from a callback is logged and goes no further, so one failing callback does not
// stop the other tweens of the frame.
void run_callback(const std::function<void()>& callback, const char* what) {
  if (!callback) return;
  try {
    callback();
  } catch (...) {
    Log::exception(std::current_exception(), what);
  }
}

// The cast to void gives the address of the complete object, whichever base class the reference
// has. The templated kill() and is_tweening() cast the same way, so the addresses match.
const void* identity_of(const Object& object) { return dynamic_cast<const void*>(&object); }

}  // namespace

// --- Tween -------------------------------------------------------------------------------

Tween& Tween::set_delay(float seconds) {
  delay_ = seconds < 0 ? 0 : seconds;
  return *this;
}
Tween& Tween::set_ease(Ease ease) {
  ease_ = ease;
  // goto_time prefers a custom curve over ease_, so a curve set earlier has to be dropped here.
  curve_ = nullptr;
  return *this;
}
Tween& Tween::set_ease(std::function<float(float)> curve) {
  curve_ = std::move(curve);
  return *this;
}
Tween& Tween::set_loops(int count, LoopType type) {
  loops_ = count < 0 ? kEndless : std::max(count, 1);
  loop_type_ = type;
  return *this;
}
Tween& Tween::set_unscaled(bool unscaled) {
  unscaled_ = unscaled;
  return *this;
}
Tween& Tween::set_target(const void* target) {
  target_ = target;
  return *this;
}
Tween& Tween::link(const Object& object) {
  // The alive flag is shared, so target_alive() can still read it after the object itself is gone.
  linked_ = true;
  alive_ = object.alive_flag();
  return *this;
}
Tween& Tween::on_start(std::function<void()> callback) {
  on_start_ = std::move(callback);
  return *this;
}
Tween& Tween::on_update(std::function<void()> callback) {
  on_update_ = std::move(callback);
  return *this;
}
Tween& Tween::on_complete(std::function<void()> callback) {
  on_complete_ = std::move(callback);
  return *this;
}
Tween& Tween::on_kill(std::function<void()> callback) {
  on_kill_ = std::move(callback);
  return *this;
}

TweenHandle Tween::handle() { return TweenHandle(weak_from_this()); }

double Tween::full_duration() const {
  // An endless tween of zero length counts as one loop, which keeps its length finite. Otherwise a
  // delay of 0.25, a duration of 0.5 and 2 loops give 1.25.
  if (loops_ == kEndless && duration_ > 0) return std::numeric_limits<double>::infinity();
  return delay_ + static_cast<double>(duration_) * (loops_ == kEndless ? 1 : loops_);
}

void Tween::goto_time(double t) {
  position_ = t;
  // Only a tween that has not begun waits for its delay. One that a sequence winds back goes on
  // with local time 0, which shows its start value again.
  if (t < delay_ && !begun_) return;
  if (!begun_) {
    begun_ = true;
    begin();
    run_callback(on_start_, "tween on_start");
    // on_start may have killed the tween, and then its value must not be touched.
    if (killed_) return;
  }
  const double local = std::max(0.0, t - delay_);
  int loop = 0;
  double fraction = 1.0;
  bool done = false;
  // Zero length goes straight to the end of the last loop, which also avoids dividing by zero
  // below.
  if (duration_ <= 0) {
    loop = loops_ == kEndless ? 0 : loops_ - 1;
    done = true;
  } else {
    const double span = duration_;
    if (loops_ != kEndless && local >= span * loops_) {
      // The end is shown as the last loop at fraction 1. With a duration of 0.5 and 2 loops, local
      // time 1.0 would otherwise give loop 2 at fraction 0, the start value.
      loop = loops_ - 1;
      done = true;
    } else {
      loop = static_cast<int>(std::floor(local / span));
      // With a duration of 0.5, local time 0.75 is loop 1 at fraction 0.5.
      fraction = (local - loop * span) / span;
    }
  }
  float progress = static_cast<float>(fraction);
  // The fraction is flipped before easing, so the way back retraces the same curve. A yoyo tween
  // with 2 loops therefore ends at its start value.
  if (loop_type_ == LoopType::Yoyo && loop % 2 == 1) progress = 1.0f - progress;
  const float eased = curve_ ? curve_(progress) : evaluate_ease(ease_, progress);
  apply(eased, loop_type_ == LoopType::Incremental ? loop : 0);
  run_callback(on_update_, "tween on_update");
  if (done && !completed_) {
    completed_ = true;
    run_callback(on_complete_, "tween on_complete");
  } else if (!done) {
    // Moving back before the end re-arms on_complete, so a tween in a repeating sequence can
    // complete once per pass.
    completed_ = false;
  }
}

void Tween::kill(bool complete) {
  if (killed_) return;
  if (complete && !completed_ && !nested_) {
    const double end = full_duration();
    // An endless tween has no end to jump to, so it shows its current position again and does not
    // complete.
    goto_time(std::isinf(end) ? position_ : end);
  }
  // A callback run by the jump may already have killed this tween; without this check on_kill
  // would run twice.
  if (killed_) return;
  killed_ = true;
  run_callback(on_kill_, "tween on_kill");
}

// --- Sequence ----------------------------------------------------------------------------

bool Sequence::adopt(Tween& tween) {
  if (begun_) {
    Log::error("sequence: items cannot be added after the sequence has started");
    return false;
  }
  if (tween.nested_ || tween.begun_ || &tween == this) {
    Log::error("sequence: a tween can join one sequence, before it starts");
    return false;
  }
  if (tween.loops_ == kEndless) {
    Log::error("sequence: an endless tween cannot be part of a sequence");
    return false;
  }
  // From here on Tweens::update skips the tween and compact drops it from the main list; the
  // sequence's item keeps it alive.
  tween.nested_ = true;
  return true;
}

// The tween's full length is read now, so its delay and loops must be set before it is added. A
// tween of 1.25 seconds inserted at 0.5 stretches the sequence to at least 1.75. A refused tween
// leaves the items and duration unchanged.
Sequence& Sequence::insert(float at, Tween& tween) {
  if (!adopt(tween)) return *this;
  items_.push_back({at < 0 ? 0 : at, tween.shared_from_this(), nullptr});
  set_duration(static_cast<float>(std::max<double>(duration(), at + tween.full_duration())));
  return *this;
}

Sequence& Sequence::append(Tween& tween) {
  // Only append moves last_start_. After appending a 0.5 second tween and then a second one, join
  // starts its tween at 0.5 too; intervals and callbacks in between do not change that.
  last_start_ = duration();
  return insert(static_cast<float>(last_start_), tween);
}

Sequence& Sequence::join(Tween& tween) { return insert(static_cast<float>(last_start_), tween); }

Sequence& Sequence::append_interval(float seconds) {
  // An interval is no item, only extra duration that makes the next append start later.
  if (!begun_) set_duration(duration() + std::max(0.0f, seconds));
  return *this;
}

Sequence& Sequence::append_callback(std::function<void()> callback) {
  return insert_callback(duration(), std::move(callback));
}

Sequence& Sequence::insert_callback(float at, std::function<void()> callback) {
  if (begun_) {
    Log::error("sequence: items cannot be added after the sequence has started");
    return *this;
  }
  // An item without a tween is a callback item; seek tells the two kinds apart by this.
  items_.push_back({at < 0 ? 0 : at, nullptr, std::move(callback)});
  set_duration(std::max(duration(), at));
  return *this;
}

void Sequence::seek(double t) {
  // Forward: the items reached so far, in order. Backward: every started item in reverse, so
  // that the earliest item has the last word on a shared target.
  const bool forward = t >= cursor_;
  const auto visit = [&](Item& item) {
    if (item.tween) {
      if (item.tween->killed_ || !item.tween->target_alive()) return;
      // Going forward, items not yet reached are left alone; going back, items that never began
      // have nothing to undo.
      if (forward ? t < item.at : !item.tween->begun_) return;
      // For an item at 1 lasting 0.5, seeking forward to 3 gives 0.5, its end, and seeking back to
      // 0.5 gives 0, its start.
      item.tween->goto_time(std::clamp(t - item.at, 0.0, item.tween->full_duration()));
    } else if (forward && item.at > cursor_ && item.at <= t) {
      // A callback runs when its time lies after cursor_ and up to t, so once per forward pass and
      // not while going back. The initial cursor_ of -1 lets a callback at 0 run.
      run_callback(item.callback, "sequence callback");
    }
  };
  if (forward)
    for (auto& item : items_) visit(item);
  else
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) visit(*it);
  cursor_ = t;
}

void Sequence::apply(float eased, int) {
  // The loop number the base class passes is 0 except for incremental loops, so work the
  // loop out from the position.
  const double span = duration();
  const double local = std::max(0.0, elapsed() - delay());
  int loop = span > 0 ? static_cast<int>(std::floor(local / span)) : 0;
  // At the very end the floor is one too high: with a span of 2 and 3 loops, local time 6 gives 3,
  // which must stay loop 2.
  if (loops() != kEndless) loop = std::min(loop, loops() - 1);
  if (loop != loop_) {
    if (loop_type() == LoopType::Restart) {
      seek(span);  // finish the loop that was running
      seek(0);     // and wind back for the next
      // Puts the cursor before 0 so that callbacks at time 0 run again in the new loop.
      cursor_ = -1;
    }
    loop_ = loop;
  }
  seek(eased * span);
}

// --- Tweens ------------------------------------------------------------------------------

Tweens::~Tweens() = default;

ValueTween<Vec2>& Tweens::move(Node& node, Vec2 to, float duration) {
  Transform* t = &node.transform();
  auto& tween = this->to<Vec2>([t] { return t->position(); }, [t](const Vec2& v) { t->set_position(v); }, to, duration);
  // The lambdas hold a raw Transform pointer; the link lets update and seek leave the tween alone
  // once the node is destroyed. The chain returns a plain Tween, so the typed reference is
  // returned separately to keep from() available.
  tween.set_target(identity_of(node)).link(node);
  return tween;
}

ValueTween<float>& Tweens::move_x(Node& node, float to, float duration) {
  Transform* t = &node.transform();
  auto& tween = this->to<float>([t] { return t->position().x; },
                                [t](const float& x) {
                                  // The other coordinate is read afresh on each step, so move_x
                                  // and move_y can run on one node together.
                                  t->set_position({x, t->position().y});
                                },
                                to, duration);
  tween.set_target(identity_of(node)).link(node);
  return tween;
}

ValueTween<float>& Tweens::move_y(Node& node, float to, float duration) {
  Transform* t = &node.transform();
  auto& tween = this->to<float>([t] { return t->position().y; },
                                [t](const float& y) {
                                  t->set_position({t->position().x, y});
                                },
                                to, duration);
  tween.set_target(identity_of(node)).link(node);
  return tween;
}

ValueTween<Vec2>& Tweens::local_move(Node& node, Vec2 to, float duration) {
  Transform* t = &node.transform();
  auto& tween = this->to<Vec2>([t] { return t->local_position(); }, [t](const Vec2& v) { t->set_local_position(v); },
                               to, duration);
  tween.set_target(identity_of(node)).link(node);
  return tween;
}

ValueTween<float>& Tweens::local_move_x(Node& node, float to, float duration) {
  Transform* t = &node.transform();
  auto& tween = this->to<float>([t] { return t->local_position().x; },
                                [t](const float& x) {
                                  t->set_local_position({x, t->local_position().y});
                                },
                                to, duration);
  tween.set_target(identity_of(node)).link(node);
  return tween;
}

ValueTween<float>& Tweens::local_move_y(Node& node, float to, float duration) {
  Transform* t = &node.transform();
  auto& tween = this->to<float>([t] { return t->local_position().y; },
                                [t](const float& y) {
                                  t->set_local_position({t->local_position().x, y});
                                },
                                to, duration);
  tween.set_target(identity_of(node)).link(node);
  return tween;
}

ValueTween<Vec2>& Tweens::scale(Node& node, Vec2 to, float duration) {
  Transform* t = &node.transform();
  auto& tween =
      this->to<Vec2>([t] { return t->local_scale(); }, [t](const Vec2& v) { t->set_local_scale(v); }, to, duration);
  tween.set_target(identity_of(node)).link(node);
  return tween;
}

ValueTween<Vec2>& Tweens::scale(Node& node, float to, float duration) { return scale(node, Vec2{to, to}, duration); }

// The angle is interpolated as a plain number, with no search for the shorter way: from 350 to 10
// it turns back by 340 degrees.
ValueTween<float>& Tweens::rotate(Node& node, float degrees, float duration) {
  Transform* t = &node.transform();
  auto& tween = this->to<float>([t] { return t->local_rotation(); }, [t](const float& r) { t->set_local_rotation(r); },
                                degrees, duration);
  tween.set_target(identity_of(node)).link(node);
  return tween;
}

ValueTween<float>& Tweens::fade(Fadeable& target, float to, float duration) {
  Fadeable* f = &target;
  auto& tween =
      this->to<float>([f] { return f->fade_alpha(); }, [f](const float& a) { f->set_fade_alpha(a); }, to, duration);
  tween.set_target(dynamic_cast<const void*>(f));
  // Fadeable is not itself an Object, so the link is made only if the complete object is one.
  // Otherwise the tween must be killed before its target is destroyed.
  if (const auto* object = dynamic_cast<const Object*>(f)) tween.link(*object);
  return tween;
}

namespace {
// A tween of zero length whose delay is the wait: the first goto_time past the delay begins it,
// runs the action and completes it.
class DelayedCall final : public Tween {
 public:
  explicit DelayedCall(std::function<void()> action) : Tween(0), action_(std::move(action)) {}

 protected:
  void apply(float, int) override {
    // A sequence may show this tween several times while seeking; the action still runs only once.
    if (!fired_) {
      fired_ = true;
      run_callback(action_, "delayed call");
    }
  }

 private:
  std::function<void()> action_;
  bool fired_ = false;
};
}  // namespace

Tween& Tweens::delayed_call(float seconds, std::function<void()> action, const Object* owner) {
  auto& tween = add(std::make_shared<DelayedCall>(std::move(action)));
  tween.set_delay(seconds);
  tween.delayed_call_ = true;
  if (owner) tween.set_target(identity_of(*owner)).link(*owner);
  return tween;
}

int Tweens::cancel_delayed_calls(const void* owner) {
  int n = 0;
  for (auto& t : tweens_)
    if (!t->killed_ && t->delayed_call_ && t->target_ == owner) {
      t->kill(false);
      ++n;
    }
  return n;
}

Sequence& Tweens::sequence() { return add(std::make_shared<Sequence>()); }

int Tweens::kill(const void* target, bool complete) {
  if (!target) return 0;
  int n = 0;
  // While depth_ is above 0, compact does nothing, so a callback that kills other tweens cannot
  // shift the entries under this index.
  ++depth_;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    // The copy keeps the tween alive and valid even if a callback adds tweens and the vector
    // reallocates.
    auto t = tweens_[i];
    // Tweens inside a sequence are passed over; they end with the sequence or through their own
    // handle.
    if (t->killed_ || t->nested_ || t->target_ != target) continue;
    t->kill(complete);
    ++n;
  }
  --depth_;
  compact();
  return n;
}

int Tweens::kill_all(bool complete) {
  int n = 0;
  ++depth_;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    auto t = tweens_[i];
    if (t->killed_ || t->nested_) continue;
    t->kill(complete);
    ++n;
  }
  --depth_;
  compact();
  return n;
}

bool Tweens::is_tweening(const void* target) const {
  return target && std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) {
           // A paused tween does not count as tweening here, though count() includes it.
           return !t->killed_ && !t->nested_ && !t->paused_ && t->target_ == target;
         });
}

std::size_t Tweens::count() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->killed_ && !t->nested_; }));
}

void Tweens::begin_frame(std::uint64_t frame) {
  frame_ = frame;
  in_frame_ = true;
}

void Tweens::update(double scaled_delta, double unscaled_delta) {
  ++depth_;
  // The size is taken once, so tweens added by callbacks during this pass wait for a later update.
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = *tweens_[i];
    // A tween made during frame 7 carries born_frame_ 7 and first moves in frame 8. One made
    // outside a frame carries 0 and can move in the next update.
    if (t.killed_ || t.nested_ || t.paused_ || t.born_frame_ >= frame_) continue;
    if (!t.target_alive()) {
      t.killed_ = true;  // its object is gone: nothing may touch it, callbacks included
      continue;
    }
    t.goto_time(t.position_ + (t.unscaled_ ? unscaled_delta : scaled_delta));
    if (t.completed_ && !t.killed_) {
      // goto_time has already run on_complete, so only the flag and on_kill remain. If a callback
      // killed the tween, on_kill has run and this is skipped.
      t.killed_ = true;
      run_callback(t.on_kill_, "tween on_kill");
    }
  }
  --depth_;
  compact();
}

void Tweens::compact() {
  // Callbacks can get here from inside a running loop; the outermost call does the removal once
  // its loop is over.
  if (depth_ > 0) return;
  std::erase_if(tweens_, [](const auto& t) { return t->killed_ || t->nested_; });
}

}  // namespace engine
