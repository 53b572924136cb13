#pragma once
// Particles on a canvas that burst out of their node and fly to a target node, reporting each
// arrival: the collecting effects of coins, experience and score that end at a counter.
#include <memory>
#include <random>
#include <vector>

#include "base/signal.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class UiParticleSystem;

// Implemented by components on a target node that want to hear the particles reaching it.
class ParticleCollider {
 public:
  virtual ~ParticleCollider() = default;
  virtual void on_particle_collision(UiParticleSystem& effect) = 0;
};

class UiParticleSystem : public Graphic {
 public:
  // Particles one play() sends out; a collector may lower it as particles arrive.
  int max_particles = 10;
  float burst_duration = 0.3f;  // seconds over which a play() emits its particles
  float scatter_time = 0.35f;   // seconds a particle flies out before it turns to the target
  float travel_time = 0.65f;    // seconds from turning to reaching the target
  float start_speed = 900;      // canvas units per second at emission
  float spread_degrees = 360, direction_degrees = 90;
  float size = 56;                       // canvas units
  std::shared_ptr<const Sprite> sprite;  // null: round dots of `color`
  Node* target = nullptr;                // null: particles fade where they scattered
  bool play_on_awake = false;

  // Raised once per particle that reached the target, before the target's colliders hear it.
  base::Signal<UiParticleSystem&> particle_arrived;

  void play();
  void stop(bool clear = false);
  bool is_playing() const { return to_emit_ > 0 || !particles_.empty(); }
  int particle_count() const { return static_cast<int>(particles_.size()); }
  void simulate(float dt);

  void awake() override;
  void update() override { simulate(delta_time()); }
  void draw(DrawContext& ctx, const RectTransform& rt) override;
  render::RectF drawn_bounds(DrawContext& ctx, const RectTransform& rt) override;

  static void reflect(Reflection<UiParticleSystem>& r);

 private:
  struct Particle {
    Vec2 origin, velocity, turn;  // screen pixels
    float age = 0;
    bool turned = false;
  };
  Vec2 centre_of(const Node& node) const;
  float pixel_scale() const;
  Vec2 position(const Particle& p) const;
  void emit_one();
  void arrive();

  std::vector<Particle> particles_;
  int to_emit_ = 0;
  int burst_ = 0;  // the size of the current burst; a collector may lower max_particles meanwhile
  float emit_clock_ = 0;
  std::mt19937 rng_{20261};
};

}  // namespace engine::ui
