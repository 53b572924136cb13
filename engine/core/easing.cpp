/*
 * Evaluates easing curves through one switch, and converts between curves and their names with a
 * table indexed by enumerator value. Progress at or beyond either end returns exactly 0 or 1
 * before a formula is chosen. In between, the Back and Elastic curves may leave the 0 to 1 range.
 */
#include "engine/core/easing.h"

#include <array>
#include <cmath>

#include "engine/core/math.h"

namespace engine {
namespace {

// Sets how far the Back curves overshoot: InBack dips to about -0.1 near t = 0.42 before it rises.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
// With the factor 10 on t in the formulas, this gives the sine a period of 3 / 10 = 0.3 of the
// whole ease.
constexpr float kElastic = (2.0f * kPi) / 3.0f;
constexpr float kElasticInOut = (2.0f * kPi) / 4.5f;

// Four parabolas that meet at height 1. At t = 1/2.75 the first gives 7.5625 / 7.5625 = 1, and the
// second, shifted by 1.5/2.75, gives 0.25 + 0.75 = 1. The added constants are the low points of
// ever shallower rebounds.
float out_bounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Must stay in the order of the Ease enumerators, since both conversions below cast between index
// and enumerator.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",  "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",     "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce"};

}  // namespace

float evaluate_ease(Ease ease, float t) {
  // The ends can't be left to the formulas: InExpo at 0 would give 2^-10, about 0.001, instead of
  // 0.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  using std::cos, std::sin, std::pow, std::sqrt;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - cos(t * kPi / 2.0f);
    case Ease::OutSine:
      return sin(t * kPi / 2.0f);
    case Ease::InOutSine:
      return -(cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      // The second half mirrors the first: t = 0.25 gives 0.125 and t = 0.75 gives 1 - 0.125 =
      // 0.875. The other InOut power curves work the same way.
      return t < 0.5f ? 2.0f * t * t : 1.0f - pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1.0f - pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1.0f - pow(1.0f - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      return 1.0f - pow(1.0f - t, 5.0f);
    case Ease::InOutQuint:
      return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
    case Ease::InExpo:
      return pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
      return 1.0f - sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (sqrt(1.0f - pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
    case Ease::InBack:
      return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack:
      return 1.0f + (kBack + 1.0f) * pow(t - 1.0f, 3.0f) + kBack * pow(t - 1.0f, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f
                 ? (pow(2.0f * t, 2.0f) * ((kBackInOut + 1.0f) * 2.0f * t - kBackInOut)) / 2.0f
                 : (pow(2.0f * t - 2.0f, 2.0f) * ((kBackInOut + 1.0f) * (t * 2.0f - 2.0f) + kBackInOut) + 2.0f) / 2.0f;
    case Ease::InElastic:
      // The 10.75 sets the phase so that the curve arrives at 1: at t = 1 the angle is -0.75 * 2 *
      // pi / 3 = -pi / 2, whose sine is -1.
      return -pow(2.0f, 10.0f * t - 10.0f) * sin((t * 10.0f - 10.75f) * kElastic);
    case Ease::OutElastic:
      return pow(2.0f, -10.0f * t) * sin((t * 10.0f - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
      return t < 0.5f ? -(pow(2.0f, 20.0f * t - 10.0f) * sin((20.0f * t - 11.125f) * kElasticInOut)) / 2.0f
                      : (pow(2.0f, -20.0f * t + 10.0f) * sin((20.0f * t - 11.125f) * kElasticInOut)) / 2.0f + 1.0f;
    case Ease::InBounce:
      // OutBounce played backwards and turned upside down.
      return 1.0f - out_bounce(1.0f - t);
    case Ease::OutBounce:
      return out_bounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - out_bounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + out_bounce(2.0f * t - 1.0f)) / 2.0f;
  }
  // Reached only for a value that is no enumerator, which is treated as linear.
  return t;
}

bool parse_ease(std::string_view name, Ease& out) {
  // The match is exact and case-sensitive; on failure out keeps its old value.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) {
      out = static_cast<Ease>(i);
      return true;
    }
  return false;
}

std::string_view ease_name(Ease ease) {
  const auto i = static_cast<std::size_t>(ease);
  // A negative value becomes a huge index in the cast, so it fails this check as well.
  return i < kNames.size() ? kNames[i] : std::string_view("?");
}

}  // namespace engine
