#pragma once
// The match clock: a bar that shrinks from full width to nothing over the match time, ticks in
// the last two seconds and raises onTimerFinished once when the time is up. It counts wall-clock
// time, so a stalled frame or a paused app does not stretch the match; freeze time pauses it and
// resumes it later, which moves its end back by the pause.

#include <functional>
#include <memory>

#include "base/signal.h"
#include "engine/audio/audio.h"
#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace Project::Game::Scripts {

class TimerController : public engine::Component {
 public:
  static constexpr float kTickTockSeconds = 2.0f;
  static constexpr float kTickTockVolume = 10;

  std::shared_ptr<const engine::audio::AudioClip> clockTickTok;
  base::Signal<> onTimerFinished;

  void update() override;

  void SetTimerOn(float targetTime, std::function<void()> onFinished);
  void PauseTime();
  void ResumeTime();
  void SetTimerOff() { _isTimerOn = false; }
  void AddDelay(float delay);
  // Marks the clock final and returns the seconds it has run.
  float GetTotalTime();
  float GetTotalDelay() const { return _totalDelay; }
  void UpdateFillBar(float fillAmount);

  bool IsTimerOn() const { return _isTimerOn; }
  bool IsTickTockPlayed() const { return _isTickTockPlayed; }
  // Seconds left as of the last clock update.
  float Remaining() const { return _targetTime - _elapsedTime - _totalDelay; }

  static void reflect(engine::Reflection<TimerController>& r);

 private:
  void UpdateClock();
  engine::Microseconds Now() const;

  engine::Microseconds _startMoment = 0;
  engine::Microseconds _pauseMoment = 0;
  float _elapsedTime = 0;
  float _totalDelay = 0;
  bool _isTimerOn = false;
  float _targetTime = 0;
  bool _isTickTockPlayed = false;
  bool _isGameFinish = false;
  float _totalBarWidth = 0;
};

// The time-is-up banner shown when the match has ended; tells the round controller how long to
// wait before the results.
class TimesUpController : public engine::Component {
 public:
  static constexpr const char* kTimesUpText = "وقت تمومه";

  float timeToWait = 3;
  bool isPlayed = false;
  engine::Node* guessText = nullptr;

  // Shows the banner and writes the time's-up text into the guess text; returns timeToWait.
  float ShowTimesUpAnim();

  static void reflect(engine::Reflection<TimesUpController>& r);
};

// Pops `node` in from scale 0 to `to` over 0.5 s with ease-out-back (countdown, guesses, banners).
void PopIn(engine::Node& node, engine::Vec2 to = {1, 1});

}  // namespace Project::Game::Scripts
