#pragma once
// The rules page: the session's rules in order, each a paragraph or, for a text that starts with
// "image_url:", the picture at that address shown at its own size.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace Kavlo::Controllers {

class GameRuleController : public engine::Component {
 public:
  static constexpr std::string_view ImagePrefix = "image_url:";
  static constexpr float ImageFadeSeconds = 0.5f;

  // Row templates (inactive): a paragraph (its child 1 holds the text) and a picture.
  engine::Node* textRuleItem = nullptr;
  engine::Node* imageRuleItem = nullptr;
  // Where the rows go; the paragraph template's parent when not set.
  engine::Node* content = nullptr;

  void start() override;
  static void reflect(engine::Reflection<GameRuleController>& r);
};

}  // namespace Kavlo::Controllers
