// Canvas particles that burst out of their node, fly to a target and report each arrival.
#include <gtest/gtest.h>

#include "engine/testing/harness_fixture.h"
#include "engine/testing/ui_nodes.h"
#include "engine/ui/ui_particles.h"

namespace {

using engine::Node;
using engine::Vec2;
using engine::ui::UiParticleSystem;

// A collector that counts what reached it, as the game's collectors do.
class CountingCollider : public engine::Component, public engine::ui::ParticleCollider {
 public:
  // Keeps the sender as well as the count, so a test can tell which effect delivered the particle.
  void on_particle_collision(UiParticleSystem& effect) override {
    ++hits;
    last = &effect;
  }
  int hits = 0;
  UiParticleSystem* last = nullptr;
};

// Sets up a reward box whose effect sends particles to a counter box. Arrivals are counted twice,
// by the effect's signal and by the collider on the target, so a test can check that the two
// agree.
class UiParticles : public engine::testing::HarnessTest {
 protected:
  void SetUp() override {
    Node& canvas = engine::testing::add_canvas(h_.scene(), "Canvas");
    target = &engine::testing::add_box(canvas, "Counter", {200, 150}, {80, 80});
    collider = &target->add_component<CountingCollider>();
    Node& from = engine::testing::add_box(canvas, "Reward", {540, 1200}, {100, 100}, false);
    effect = &from.add_component<UiParticleSystem>();
    effect->target = target;
    effect->particle_arrived.connect([this](UiParticleSystem&) { ++arrivals; });
    h_.step_frames();
  }
  Node* target = nullptr;
  CountingCollider* collider = nullptr;
  UiParticleSystem* effect = nullptr;
  int arrivals = 0;
};

// The first check has to fall after the last particle has left and before the first one lands, so
// it depends on the effect's default timings. By 1.9 seconds all 12 have landed; a particle
// reported twice would push a count past 12.
TEST_F(UiParticles, APlaySendsMaxParticlesThatAllReachTheTargetAndAreReportedOnce) {
  effect->max_particles = 12;
  effect->play();
  h_.step_seconds(0.4);
  EXPECT_EQ(effect->particle_count(), 12);  // the whole burst is out
  EXPECT_EQ(arrivals, 0);
  h_.step_seconds(1.5);
  EXPECT_EQ(arrivals, 12);
  EXPECT_EQ(collider->hits, 12);
  EXPECT_EQ(collider->last, effect);
  EXPECT_EQ(effect->particle_count(), 0);
  EXPECT_FALSE(effect->is_playing());
}

TEST_F(UiParticles, NoParticlesForACountOfZeroAndAStopWithClearDropsThoseInFlight) {
  effect->max_particles = 0;
  effect->play();
  h_.step_seconds(2);
  EXPECT_EQ(arrivals, 0);
  effect->max_particles = 8;
  effect->play();
  h_.step_seconds(0.4);
  // Stopped at the moment when, in the test above, the burst is out and nothing has landed. The
  // two seconds that follow would be enough for arrivals, so a count still at zero shows the
  // particles were dropped.
  effect->stop(true);
  h_.step_seconds(2);
  EXPECT_EQ(effect->particle_count(), 0);
  EXPECT_EQ(arrivals, 0);
}

}  // namespace
