#pragma once
// Shows the picture of the image on the same node in shades of grey while enabled, and its own
// colours again once disabled. A picture set while enabled is greyed too.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/services.h"

namespace Controllers {

class GreyOutEffect : public engine::Component {
 public:
  // The same picture in grey: luminance per pixel, alpha kept.
  static std::shared_ptr<const engine::ui::Sprite> Grey(const engine::ui::Sprite& sprite);

  void on_enable() override;
  void on_disable() override;
  void late_update() override;
  static void reflect(engine::Reflection<GreyOutEffect>& r) {}

 private:
  void Apply();

  std::shared_ptr<const engine::ui::Sprite> _original;
  std::shared_ptr<const engine::ui::Sprite> _grey;
};

// A light band that sweeps across its parent now and then, to draw the eye to a card.
class ShineEffect : public engine::Component {
 public:
  float sweepSeconds = 0.8f;
  float pauseSeconds = 2.5f;

  void on_enable() override;
  void update() override;
  static void reflect(engine::Reflection<ShineEffect>& r) {
    r.field("sweepSeconds", &ShineEffect::sweepSeconds).field("pauseSeconds", &ShineEffect::pauseSeconds);
  }

 private:
  void Place();
  float _elapsed = 0;
};

}  // namespace Controllers
