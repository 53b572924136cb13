/*
 * Spends the count that TopBarController::PlayEffect stored in max_particles, one per arrival, and
 * chooses the sound by the tag of the effect's node.
 */
#include "menu/topbar/CoinCollider.h"

#include "app/sound/SoundEffectsController.h"
#include "engine/core/node.h"

namespace Kavlo::Controllers {

using Project::Common::Scripts::SoundEffectsController;

void CoinCollider::on_particle_collision(engine::ui::UiParticleSystem& effect) {
  effect.max_particles -= 1;
  engine::Node& source = effect.node();
  const std::shared_ptr<const engine::audio::AudioClip>* clip = nullptr;
  if (source.compare_tag("coin"))
    clip = &coinCollectAudio;
  else if (source.compare_tag("xp"))
    clip = &xpCollectAudio;
  else if (source.compare_tag("score"))
    clip = &scoreCollectAudio;
  // An effect with another tag is still counted down, but makes no sound and is not hidden here.
  if (!clip) return;
  SoundEffectsController::PlayOneShot(*clip, 1, true);
  if (effect.max_particles <= 0) source.set_active(false);
}

}  // namespace Kavlo::Controllers
