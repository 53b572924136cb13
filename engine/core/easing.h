#pragma once
// Easing functions: the standard formulas (Robert Penner's), mapping progress t in [0, 1] to
// eased progress with ease(0) = 0 and ease(1) = 1.

#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

float evaluate_ease(Ease ease, float t);

// "OutBack", "InOutQuad", … (the enumerator names); false for an unknown name.
bool parse_ease(std::string_view name, Ease& out);
std::string_view ease_name(Ease ease);

}  // namespace engine
