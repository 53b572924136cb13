/*
 * Runs a round's countdown against the engine's UTC clock and shows it as a shrinking bar, and
 * plays the time's-up pop-up. Elapsed time is not summed per frame but measured from a start
 * moment, which a pause shifts forward. Each update while running goes through UpdateClock, which
 * plays the ticking, resizes the bar and announces the end.
 */
#include "match/TimerController.h"

#include "app/sound/SoundEffectsController.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "match/MatchContext.h"

namespace Project::Game::Scripts {

engine::Microseconds TimerController::Now() const { return engine().utc_now(); }

void TimerController::SetTimerOn(float targetTime, std::function<void()> onFinished) {
  // Once GetTotalTime has closed the timer, a new start is ignored and its callback is not
  // connected.
  if (_isGameFinish) return;
  if (onFinished) onTimerFinished.connect(std::move(onFinished), this);
  _startMoment = Now();
  _totalDelay = 0;
  _elapsedTime = 0;
  _isTickTockPlayed = false;
  _isGameFinish = false;
  _isTimerOn = true;
  _targetTime = targetTime;
  if (auto* rect = get_component<engine::ui::RectTransform>()) _totalBarWidth = rect->size().x;
}

void TimerController::PauseTime() {
  // A second pause must not overwrite the first pause moment, or the time between the two would
  // count as played.
  if (!_isTimerOn) return;
  _pauseMoment = Now();
  _isTimerOn = false;
}

void TimerController::ResumeTime() {
  // Moves the start by the length of the pause. Started at 10 s, paused at 14 s and resumed at 20
  // s, the start becomes 16 s and the elapsed time is still 4 s.
  _startMoment += Now() - _pauseMoment;
  if (!_isGameFinish) _isTimerOn = true;
}

void TimerController::AddDelay(float delay) {
  _totalDelay += delay;
  // Shows the delay at once; if it uses up the remaining time, the finish listeners run inside
  // this call.
  UpdateClock();
}

// More than a getter: it marks the game as finished, after which SetTimerOn and ResumeTime no
// longer start the clock. The value is the one from the last UpdateClock.
float TimerController::GetTotalTime() {
  _isGameFinish = true;
  return _elapsedTime;
}

void TimerController::update() {
  if (_isTimerOn) UpdateClock();
}

void TimerController::UpdateClock() {
  // The subtraction and the first division are done in whole numbers, since a float could not hold
  // a UTC moment in microseconds exactly: 1234567 becomes 1234 ms, then 1.234 s.
  _elapsedTime = static_cast<float>((Now() - _startMoment) / 1000) / 1000.0f;
  const float remaining = Remaining();
  if (remaining < kTickTockSeconds && !_isTickTockPlayed) {
    // Set before the room is checked, so the sound gets one chance per start even when it is held
    // back.
    _isTickTockPlayed = true;
    const auto state = MatchMakingContext::State();
    // No ticking for a match the server has already ended, nor without a room.
    if (MatchMakingContext::IsConnected && state && state->Status() != GameStatus::Ended)
      Project::Common::Scripts::SoundEffectsController::PlayOneShot(clockTickTok, kTickTockVolume, true);
  }
  UpdateFillBar(_targetTime > 0 ? remaining / _targetTime : 0);
  if (remaining <= 0) {
    // Cleared before the listeners run, so one that starts the timer again keeps its new running
    // state.
    _isTimerOn = false;
    if (node().child_count() > 0) node().child(0).set_active(false);
    onTimerFinished.emit();
  }
}

void TimerController::UpdateFillBar(float fillAmount) {
  if (node().child_count() == 0) return;
  // Started before the first layout (a match already running when the scene came): the width
  // is known from the next frame on.
  if (_totalBarWidth <= 0)
    if (auto* rect = get_component<engine::ui::RectTransform>()) _totalBarWidth = rect->size().x;
  auto* bar = node().child(0).get_component<engine::ui::RectTransform>();
  if (!bar) return;
  // The right edge's offset from the bar's anchors becomes the filled width; the left edge and
  // the vertical offsets stay.
  const float left = bar->anchored_position().x - bar->size_delta.x * bar->pivot.x;
  const float right = _totalBarWidth * (fillAmount < 0 ? 0 : fillAmount);
  bar->size_delta.x = right - left;
  bar->set_anchored_position({left + bar->size_delta.x * bar->pivot.x, bar->anchored_position().y});
}

void TimerController::reflect(engine::Reflection<TimerController>& r) {
  r.field("clockTickTok", &TimerController::clockTickTok);
}

// Starts the animation and returns at once; the result is the time the caller is to wait.
float TimesUpController::ShowTimesUpAnim() {
  isPlayed = true;
  if (guessText) {
    if (auto* text = guessText->get_component<engine::ui::Text>()) text->set_text(kTimesUpText);
    PopIn(*guessText);
  }
  node().set_active(true);
  PopIn(node());
  return timeToWait;
}

void TimesUpController::reflect(engine::Reflection<TimesUpController>& r) {
  r.field("timeToWait", &TimesUpController::timeToWait).field("guessText", &TimesUpController::guessText);
}

void PopIn(engine::Node& node, engine::Vec2 to) {
  engine::Engine* engine = engine::Engine::current();
  if (!engine) return;
  // A tween still running on this node would go on changing its scale against the new one. OutBack
  // overshoots the target slightly before settling, which makes the pop.
  engine->tweens().kill(&node);
  node.transform().set_local_scale({0, 0});
  engine->tweens().scale(node, to, 0.5f).set_ease(engine::Ease::OutBack);
}

}  // namespace Project::Game::Scripts
