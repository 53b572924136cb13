#pragma once
#include <cstdint>

namespace Kavlo::Controllers {

// The phone shows a toast for one of two fixed times; callers ask for seconds (3, 88, …) and
// get the nearer of the two, never longer than the long one.
struct ToastDuration {
  enum class Length { Short = 0, Long = 1 };  // the phone's own duration constants

  static constexpr float ShortSeconds = 2.0f;
  static constexpr float LongSeconds = 3.5f;

  Length length = Length::Short;

  static ToastDuration For(std::int32_t sec) {
    // Nearer the long time than the short one: 3 s and more.
    return {static_cast<float>(sec) > (ShortSeconds + LongSeconds) / 2 ? Length::Long : Length::Short};
  }
  float seconds() const { return length == Length::Long ? LongSeconds : ShortSeconds; }
};

}  // namespace Kavlo::Controllers
