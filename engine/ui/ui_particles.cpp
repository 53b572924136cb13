/*
 * Runs a burst of particles that scatter from the node and then fly to a target. play() sets up
 * the counters, and simulate() emits what is due, ages the particles, removes finished ones and
 * reports them through arrive(). A particle stores its start, velocity and age rather than a
 * current place; position() computes that for both draw() and drawn_bounds(). Positions are in
 * screen pixels, while speed and size are given in canvas units and converted by pixel_scale().
 */
#include "engine/ui/ui_particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void UiParticleSystem::reflect(Reflection<UiParticleSystem>& r) {
  r.inherit<Graphic>()
      .field("max_particles", &UiParticleSystem::max_particles)
      .field("burst_duration", &UiParticleSystem::burst_duration)
      .field("scatter_time", &UiParticleSystem::scatter_time)
      .field("travel_time", &UiParticleSystem::travel_time)
      .field("start_speed", &UiParticleSystem::start_speed)
      .field("spread_degrees", &UiParticleSystem::spread_degrees)
      .field("direction_degrees", &UiParticleSystem::direction_degrees)
      .field("size", &UiParticleSystem::size)
      .field("sprite", &UiParticleSystem::sprite)
      .field("target", &UiParticleSystem::target)
      .field("play_on_awake", &UiParticleSystem::play_on_awake);
}

void UiParticleSystem::awake() {
  raycast_target = false;
  if (play_on_awake) play();
}

void UiParticleSystem::play() {
  // Restarts the count without clearing particles_, so those still flying from an earlier burst
  // finish as usual. A negative maximum counts as 0.
  to_emit_ = burst_ = std::max(0, max_particles);
  emit_clock_ = 0;
}

void UiParticleSystem::stop(bool clear) {
  // Particles left in flight still arrive and are reported; cleared ones are not.
  to_emit_ = 0;
  if (clear) particles_.clear();
}

Vec2 UiParticleSystem::centre_of(const Node& node) const {
  const auto* rt = node.get_component<RectTransform>();
  if (!rt) return {};
  const render::RectF& r = rt->screen_rect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

float UiParticleSystem::pixel_scale() const {
  const RectTransform* rt = rect_transform();
  // A rect 200 units wide that covers 300 pixels gives 1.5, so a size of 56 is drawn as 84 pixels.
  // Without a width the scale is 1.
  return rt && rt->size().x > 0 ? rt->screen_rect().w / rt->size().x : 1.f;
}

void UiParticleSystem::emit_one() {
  std::uniform_real_distribution<float> angle(-spread_degrees / 2, spread_degrees / 2), jitter(0.5f, 1.f);
  const float a = deg_to_rad(direction_degrees + angle(rng_));
  const float speed = start_speed * pixel_scale() * jitter(rng_);
  // Screen y grows downwards, so an upward direction is a negative y.
  particles_.push_back({centre_of(node()), {std::cos(a) * speed, -std::sin(a) * speed}, {}, 0, false});
}

Vec2 UiParticleSystem::position(const Particle& p) const {
  const float t = std::min(p.age, scatter_time);
  // Slows to a stop over the scatter time, then eases in towards the target.
  const Vec2 scattered = p.origin + p.velocity * (t - t * t / (2 * std::max(scatter_time, 1e-3f)));
  if (!p.turned) return scattered;
  const float k = std::clamp((p.age - scatter_time) / std::max(travel_time, 1e-3f), 0.f, 1.f);
  // The target's centre is read anew on each call, so particles follow a moving target. Without a
  // target the goal is the turning point and the particle stays there.
  const Vec2 goal = target ? centre_of(*target) : p.turn;
  // Squaring k starts the flight slowly: halfway through the travel time a quarter of the way is
  // covered.
  return p.turn + (goal - p.turn) * (k * k);
}

void UiParticleSystem::arrive() {
  // Also raised without a target, once the particle's time is over.
  particle_arrived.emit(*this);
  if (!target) return;
  for (ParticleCollider* collider : target->get_components<ParticleCollider>()) collider->on_particle_collision(*this);
}

void UiParticleSystem::simulate(float dt) {
  if (to_emit_ > 0) {
    emit_clock_ += dt;
    const int total = burst_;
    // Emits evenly over the burst: by now this many should have left.
    const float share = burst_duration > 0 ? std::min(1.f, emit_clock_ / burst_duration) : 1.f;
    // Takes what should be out by now minus what already is. With 10 in 0.3 s, after 0.1 s
    // ceil(3.33) is 4; if 1 has left, 3 are due.
    const int due =
        std::min(to_emit_, static_cast<int>(std::ceil(share * static_cast<float>(total))) - (total - to_emit_));
    for (int i = 0; i < due; ++i) emit_one();
    // due turns negative if burst_duration is raised during a burst; the limit keeps to_emit_ from
    // growing then.
    to_emit_ -= std::max(due, 0);
  }
  int arrived = 0;
  for (Particle& p : particles_) {
    p.age += dt;
    if (!p.turned && p.age >= scatter_time) {
      Particle at_turn = p;
      at_turn.age = scatter_time;
      // Computed while turned is still false, because position() reads turn as soon as the flag is
      // set.
      p.turn = position(at_turn);
      p.turned = true;
    }
  }
  std::erase_if(particles_, [&](const Particle& p) {
    const bool done = p.age >= scatter_time + travel_time;
    if (done) ++arrived;
    return done;
  });
  // Reported after the list is settled, so a listener may play the effect again.
  for (int i = 0; i < arrived; ++i) arrive();
}

void UiParticleSystem::draw(DrawContext& ctx, const RectTransform&) {
  const float px = size * pixel_scale();
  for (const Particle& p : particles_) {
    const Vec2 at = position(p);
    Color c = final_color(ctx);
    // Shrinks a little as it lands.
    const float k = std::clamp((p.age - scatter_time) / std::max(travel_time, 1e-3f), 0.f, 1.f);
    // Falls to 65 % of the size on landing, so 56 pixels end at 36.4.
    const float s = px * (1 - 0.35f * k);
    if (sprite && sprite->image)
      ctx.painter.draw_image(*sprite->image, {at.x - s / 2, at.y - s / 2, s, s}, c);
    else
      ctx.painter.fill_circle(at, s / 2, c);
  }
}

render::RectF UiParticleSystem::drawn_bounds(DrawContext&, const RectTransform& rt) {
  if (particles_.empty()) return {rt.screen_rect().x, rt.screen_rect().y, 0, 0};
  // Uses the size before shrinking plus one pixel, so the bounds cover the particles at each
  // stage.
  const float half = size * pixel_scale() / 2 + 1;
  // Start values beyond screen coordinates, replaced by the first particle; the empty list has
  // returned above.
  float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
  for (const Particle& p : particles_) {
    const Vec2 at = position(p);
    l = std::min(l, at.x - half), t = std::min(t, at.y - half);
    r = std::max(r, at.x + half), b = std::max(b, at.y + half);
  }
  return {l, t, r - l, b - t};
}

}  // namespace engine::ui
