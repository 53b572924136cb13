#pragma once
// On a text input: Latin letters, ASCII digits and punctuation go in as typed, Persian digits
// go in as their ASCII digits, and anything else stays out with a toast saying what may be typed.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/input_field.h"

namespace Controllers {

class AlphaNumericInputValidator : public engine::Component {
 public:
  static constexpr std::string_view Refused = "فقط اعداد و کاراکترهای انگلیسی قابل استفاده می باشد.";
  static constexpr int RefusedSeconds = 2;

  // The input filtered; the one on this node when not set.
  engine::ui::InputField* input = nullptr;

  void start() override;

  static void reflect(engine::Reflection<AlphaNumericInputValidator>& r);
};

}  // namespace Controllers
