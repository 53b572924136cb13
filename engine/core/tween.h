#pragma once
// Tweens: values moved over time with an easing curve.
//
//   auto& tweens = engine.tweens();
//   tweens.move(node, {0, 320}, 0.5f).set_ease(Ease::OutBack).set_delay(0.25f)
//         .on_complete([] { ... });
//   tweens.scale(node, 1.2f, 0.25f).set_loops(2, LoopType::Yoyo);
//   tweens.kill(&node);
//
// The references the makers return are for setting a tween up; a tween is freed once it
// ends, so keep a TweenHandle (tween.handle()) to look at it or kill it later.
// A tween starts counting with the first frame after the one that made it, takes its start
// value when its delay is over (from the current value), and ends itself after its last
// loop. Tweens whose target object (node or component) is destroyed end silently. The
// default easing is OutQuad, as game tween libraries commonly have it.

#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/easing.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Node;
class Tweens;
class Sequence;

enum class LoopType {
  Restart,      // every loop runs start → end
  Yoyo,         // loops alternate start → end, end → start
  Incremental,  // every loop adds (end − start) again
};

inline constexpr int kEndless = -1;

// Anything with an alpha a fade tween can drive (canvas groups, images, texts).
class Fadeable {
 public:
  virtual ~Fadeable() = default;
  virtual float fade_alpha() const = 0;
  virtual void set_fade_alpha(float alpha) = 0;
};

class TweenHandle;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // --- settings (before the tween starts) ---
  Tween& set_delay(float seconds);
  Tween& set_ease(Ease ease);
  Tween& set_ease(std::function<float(float)> curve);  // a custom curve over [0, 1]
  // `count` loops (kEndless: forever).
  Tween& set_loops(int count, LoopType type = LoopType::Restart);
  // Counts unscaled time (goes on while the game's time scale is 0).
  Tween& set_unscaled(bool unscaled = true);
  // The object kill()/is_tweening() know this tween by. Tweens on nodes and components have
  // their target already.
  Tween& set_target(const void* target);
  // Ends this tween silently when `object` is destroyed.
  Tween& link(const Object& object);

  Tween& on_start(std::function<void()> callback);
  Tween& on_update(std::function<void()> callback);
  Tween& on_complete(std::function<void()> callback);
  Tween& on_kill(std::function<void()> callback);

  // --- state ---
  float delay() const { return delay_; }
  float duration() const { return duration_; }
  int loops() const { return loops_; }
  LoopType loop_type() const { return loop_type_; }
  // Delay plus every loop (infinity for endless tweens).
  double full_duration() const;
  double elapsed() const { return position_; }
  const void* target() const { return target_; }
  bool is_active() const { return !killed_; }
  bool is_playing() const { return !killed_ && !paused_; }
  bool is_complete() const { return completed_; }

  void pause() { paused_ = true; }
  void play() { paused_ = false; }
  // Ends the tween; with `complete` it first jumps to its end and runs on_complete.
  void kill(bool complete = false);
  void complete() { kill(true); }

  TweenHandle handle();

 protected:
  explicit Tween(float duration) : duration_(duration < 0 ? 0 : duration) {}
  // Takes the start value when the delay is over.
  virtual void begin() {}
  // Shows eased progress `eased` of loop `loop` (0-based).
  virtual void apply(float eased, int loop) = 0;
  void set_duration(float duration) { duration_ = duration < 0 ? 0 : duration; }

 private:
  friend class Tweens;
  friend class Sequence;
  // Moves to `t` seconds after the tween was made (delay included) and runs the callbacks.
  void goto_time(double t);
  bool target_alive() const { return !linked_ || *alive_; }

  float delay_ = 0;
  float duration_ = 0;
  Ease ease_ = Ease::OutQuad;
  std::function<float(float)> curve_;
  int loops_ = 1;
  LoopType loop_type_ = LoopType::Restart;
  bool unscaled_ = false;
  const void* target_ = nullptr;
  bool linked_ = false;
  std::shared_ptr<const bool> alive_;
  bool delayed_call_ = false;

  std::function<void()> on_start_, on_update_, on_complete_, on_kill_;
  double position_ = 0;
  bool begun_ = false;
  bool completed_ = false;
  bool killed_ = false;
  bool paused_ = false;
  bool nested_ = false;  // driven by a sequence
  std::uint64_t born_frame_ = 0;
  Tweens* owner_ = nullptr;
};

// A reference to a tween that stays safe after the tween ends.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}
  bool is_active() const {
    auto t = tween_.lock();
    return t && t->is_active();
  }
  void kill(bool complete = false) {
    if (auto t = tween_.lock()) t->kill(complete);
  }
  std::shared_ptr<Tween> get() const { return tween_.lock(); }

 private:
  std::weak_ptr<Tween> tween_;
};

// A value tween between two values of V (float, Vec2, Color) through a getter and a setter.
template <class V>
class ValueTween final : public Tween {
 public:
  ValueTween(std::function<V()> getter, std::function<void(const V&)> setter, V end, float duration)
      : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}
  // Starts from `from` instead of the value at the start.
  ValueTween& from(V from) {
    start_ = from;
    fixed_start_ = true;
    return *this;
  }

 protected:
  void begin() override {
    if (!fixed_start_) start_ = getter_ ? getter_() : V{};
  }
  void apply(float eased, int loop) override {
    const V step = end_ - start_;
    setter_(start_ + step * (static_cast<float>(loop) + eased));
  }

 private:
  std::function<V()> getter_;
  std::function<void(const V&)> setter_;
  V start_{};
  V end_;
  bool fixed_start_ = false;
};

// A timeline of tweens, intervals and callbacks, itself a tween (default easing: linear).
class Sequence final : public Tween {
 public:
  Sequence() : Tween(0) { set_ease(Ease::Linear); }
  // After everything so far.
  Sequence& append(Tween& tween);
  // At the same time as the last appended item.
  Sequence& join(Tween& tween);
  // At `at` seconds from the sequence's start.
  Sequence& insert(float at, Tween& tween);
  Sequence& append_interval(float seconds);
  Sequence& append_callback(std::function<void()> callback);
  Sequence& insert_callback(float at, std::function<void()> callback);

 protected:
  void apply(float eased, int loop) override;

 private:
  struct Item {
    double at;
    std::shared_ptr<Tween> tween;
    std::function<void()> callback;
  };
  bool adopt(Tween& tween);
  void seek(double t);
  std::vector<Item> items_;
  double last_start_ = 0;
  double cursor_ = -1;  // sequence time already shown in this loop
  int loop_ = 0;
};

class Tweens {
 public:
  Tweens() = default;
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Node transforms (world position, local position, local scale, local rotation in degrees).
  ValueTween<Vec2>& move(Node& node, Vec2 to, float duration);
  ValueTween<float>& move_x(Node& node, float to, float duration);
  ValueTween<float>& move_y(Node& node, float to, float duration);
  ValueTween<Vec2>& local_move(Node& node, Vec2 to, float duration);
  ValueTween<float>& local_move_x(Node& node, float to, float duration);
  ValueTween<float>& local_move_y(Node& node, float to, float duration);
  ValueTween<Vec2>& scale(Node& node, Vec2 to, float duration);
  ValueTween<Vec2>& scale(Node& node, float to, float duration);
  ValueTween<float>& rotate(Node& node, float degrees, float duration);
  // Alpha of a canvas group, image or text.
  ValueTween<float>& fade(Fadeable& target, float to, float duration);

  // Any value through a getter and a setter; and from one value to another.
  template <class V>
  ValueTween<V>& to(std::type_identity_t<std::function<V()>> getter,
                    std::type_identity_t<std::function<void(const V&)>> setter, V end, float duration);
  template <class V>
  ValueTween<V>& value(V from, V to, float duration, std::type_identity_t<std::function<void(const V&)>> setter);

  // Calls `action` after `seconds` (itself a tween: kill it to cancel).
  Tween& delayed_call(float seconds, std::function<void()> action, const Object* owner = nullptr);
  // Cancels the delayed calls made with this owner.
  int cancel_delayed_calls(const void* owner);

  Sequence& sequence();

  // Kills every tween whose target is `target`; returns how many.
  int kill(const void* target, bool complete = false);
  template <class T>
  requires std::is_polymorphic_v<T>
  int kill(const T* target, bool complete = false) { return kill(dynamic_cast<const void*>(target), complete); }
  int kill_all(bool complete = false);
  bool is_tweening(const void* target) const;
  template <class T>
  requires std::is_polymorphic_v<T>
  bool is_tweening(const T* target) const { return is_tweening(dynamic_cast<const void*>(target)); }
  // Tweens running at the top level (sequences count once).
  std::size_t count() const;

  // Called by the engine's frame loop.
  void begin_frame(std::uint64_t frame);
  void update(double scaled_delta, double unscaled_delta);
  void end_frame() { in_frame_ = false; }

 private:
  friend class Sequence;
  template <class T>
  T& add(std::shared_ptr<T> tween);
  void compact();

  std::vector<std::shared_ptr<Tween>> tweens_;
  std::uint64_t frame_ = 0;
  bool in_frame_ = false;
  int depth_ = 0;
};

template <class T>
T& Tweens::add(std::shared_ptr<T> tween) {
  T& ref = *tween;
  ref.owner_ = this;
  ref.born_frame_ = in_frame_ ? frame_ : 0;
  tweens_.push_back(std::move(tween));
  return ref;
}

template <class V>
ValueTween<V>& Tweens::to(std::type_identity_t<std::function<V()>> getter,
                          std::type_identity_t<std::function<void(const V&)>> setter, V end, float duration) {
  return add(std::make_shared<ValueTween<V>>(std::move(getter), std::move(setter), end, duration));
}

template <class V>
ValueTween<V>& Tweens::value(V from, V to, float duration, std::type_identity_t<std::function<void(const V&)>> setter) {
  auto& t = add(std::make_shared<ValueTween<V>>(nullptr, std::move(setter), to, duration));
  t.from(from);
  return t;
}

}  // namespace engine
