#pragma once
// Where the top bar's flying coins, experience and score land: each arrival counts the effect
// down, plays its collect sound and hides the effect once its last particle is in.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui_particles.h"

namespace Kavlo::Controllers {

class CoinCollider : public engine::Component, public engine::ui::ParticleCollider {
 public:
  std::shared_ptr<const engine::audio::AudioClip> coinCollectAudio, xpCollectAudio, scoreCollectAudio;

  void on_particle_collision(engine::ui::UiParticleSystem& effect) override;

  static void reflect(engine::Reflection<CoinCollider>& r) {
    r.field("coinCollectAudio", &CoinCollider::coinCollectAudio)
        .field("xpCollectAudio", &CoinCollider::xpCollectAudio)
        .field("scoreCollectAudio", &CoinCollider::scoreCollectAudio);
  }
};

}  // namespace Kavlo::Controllers
