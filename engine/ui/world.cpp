/*
 * Draws the world through each enabled camera and advances the particles and clips seen there.
 * draw_world sorts renderers and cameras, then hands every renderer a WorldView that turns world
 * units into pixels of the current target. Renderers multiply their colours by the context's
 * alpha, so a fade of the whole context reaches them. Particles and animators move on in update,
 * apart from drawing, so several cameras can show the same state in one frame.
 */
#include "engine/ui/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

// Uses the same WorldView mapping as drawing, so the two agree. On an 800 by 600 target with
// orthographic_size 5 a unit is 60 pixels, and a point at (1, 1) from the camera lands on (460,
// 240).
Vec2 Camera2D::world_to_pixel(Vec2 world, Vec2 target_size) const {
  WorldView v{transform().position(), pixels_per_unit(target_size), target_size};
  return v.to_pixel(world);
}

void SpriteRenderer::draw_world(DrawContext& ctx, const WorldView& view) {
  if (!sprite || !sprite->image) return;
  Vec2 scale = transform().lossy_scale();
  // Size is in world units here: a picture 200 pixels wide at 100 per unit is 2 units, or 120
  // pixels at a view of 60. The absolute value keeps the rectangle's extent positive under a
  // negative scale.
  Vec2 size{sprite->image->width() / pixels_per_unit * std::fabs(scale.x),
            sprite->image->height() / pixels_per_unit * std::fabs(scale.y)};
  Vec2 c = view.to_pixel(transform().position());
  render::RectF r{c.x - size.x * view.ppu / 2, c.y - size.y * view.ppu / 2, size.x * view.ppu, size.y * view.ppu};
  Color col = color;
  col.a *= ctx.alpha;
  ctx.painter.draw_image(*sprite->image, r, col);
}

void LineRenderer::draw_world(DrawContext& ctx, const WorldView& view) {
  if (points.empty()) return;
  std::vector<render::Vec2> px;
  px.reserve(points.size());
  Affine2 m = transform().world_matrix();
  for (const Vec2& p : points) {
    Vec2 w = use_world_space ? p : m.apply(p);
    Vec2 s = view.to_pixel(w);
    px.push_back({s.x, s.y});
  }
  render::StrokeStyle st{start_width * view.ppu, end_width * view.ppu, start_color, end_color};
  st.start_color.a *= ctx.alpha;
  st.end_color.a *= ctx.alpha;
  ctx.painter.stroke_polyline(px, st);
}

void ParticleSystem::play() {
  playing_ = true;
  pending_ = 0;
}

// Without clear, the live particles go on moving and ageing, since simulate stops only the
// emission.
void ParticleSystem::stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::emit(int count) {
  std::uniform_real_distribution<float> angle(-spread_degrees / 2, spread_degrees / 2), jitter(0.6f, 1.f);
  Vec2 origin = transform().position();
  // Particles over the limit are dropped, not kept for later. Each one stores a world position, so
  // it does not follow the node after it is emitted.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < max_particles; ++i) {
    float a = deg_to_rad(direction_degrees + angle(rng_));
    float speed = start_speed * jitter(rng_);
    particles_.push_back({origin, {std::cos(a) * speed, std::sin(a) * speed}, 0});
  }
}

void ParticleSystem::simulate(float dt) {
  for (Particle& p : particles_) {
    p.age += dt;
    p.vel += gravity * dt;
    p.pos += p.vel * dt;
  }
  // Expired particles go before new ones are emitted, which frees their places under
  // max_particles.
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
  if (playing_) {
    // The fraction is carried between frames, or a low rate would never emit. At 20 per second and
    // steps of 0.016 each adds 0.32, so the fourth reaches 1.28, emits one and keeps 0.28.
    pending_ += emission_rate * dt;
    int n = static_cast<int>(pending_);
    pending_ -= static_cast<float>(n);
    emit(n);
  }
}

void ParticleSystem::draw_world(DrawContext& ctx, const WorldView& view) {
  for (const Particle& p : particles_) {
    float t = std::clamp(p.age / lifetime, 0.f, 1.f);
    Color col = Color::lerp_unclamped(start_color, end_color, t);
    col.a *= ctx.alpha;
    float size = (start_size + (end_size - start_size) * t) * view.ppu;
    Vec2 px = view.to_pixel(p.pos);
    if (sprite && sprite->image)
      ctx.painter.draw_image(*sprite->image, {px.x - size / 2, px.y - size / 2, size, size}, col);
    else
      ctx.painter.fill_circle({px.x, px.y}, size / 2, col);
  }
}

bool Animator::play(const std::string& name) {
  if (!clips_.count(name)) return false;
  current_ = name;
  time_ = 0;
  // The first pose is applied at once, without waiting for the next update.
  sample(0);
  return true;
}

namespace {
// Keys must be in ascending time; outside them the first or last value holds. Keys (0, 0) and (1,
// 10) give 2.5 at 0.25. Two keys at one time make a jump: the earlier value holds at that time,
// the later one right after it.
float value_at(const AnimationTrack& t, float time) {
  if (t.keys.empty()) return 0;
  if (time <= t.keys.front().first) return t.keys.front().second;
  for (size_t i = 1; i < t.keys.size(); ++i)
    if (time <= t.keys[i].first) {
      auto [t0, v0] = t.keys[i - 1];
      auto [t1, v1] = t.keys[i];
      return t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v1;
    }
  return t.keys.back().second;
}
}  // namespace

void Animator::sample(float time) {
  auto it = clips_.find(current_);
  if (it == clips_.end()) return;
  for (const AnimationTrack& track : it->second.tracks) {
    Node* target = track.path.empty() ? &node() : node().find(track.path);
    if (!target) continue;
    float v = value_at(track, time);
    Transform& tf = target->transform();
    switch (track.property) {
      case AnimatedProperty::PositionX:
        tf.set_local_position({v, tf.local_position().y});
        break;
      case AnimatedProperty::PositionY:
        tf.set_local_position({tf.local_position().x, v});
        break;
      case AnimatedProperty::ScaleX:
        tf.set_local_scale({v, tf.local_scale().y});
        break;
      case AnimatedProperty::ScaleY:
        tf.set_local_scale({tf.local_scale().x, v});
        break;
      case AnimatedProperty::Rotation:
        tf.set_local_rotation(v);
        break;
      case AnimatedProperty::Alpha:
        // A canvas group takes the alpha before a graphic does; a node with neither is left as it
        // is.
        if (auto* g = target->get_component<CanvasGroup>())
          g->alpha = v;
        else if (auto* gr = target->get_component<Graphic>())
          gr->color.a = v;
        break;
      case AnimatedProperty::Active:
        target->set_active(v >= 0.5f);
        break;
    }
  }
}

void Animator::update() {
  if (current_.empty()) return;
  // The lookup cannot fail: play sets only names it has found, and clips are never removed.
  const AnimationClip& clip = clips_.at(current_);
  time_ += delta_time() * speed;
  if (time_ >= clip.length) {
    if (clip.loop && clip.length > 0) {
      // The overshoot is kept so that loops hold their pace: 2.3 in a clip of length 2 goes on at
      // 0.3. A looping clip of length zero ends like a single one, as fmod by zero gives no
      // number.
      time_ = std::fmod(time_, clip.length);
    } else {
      // The end pose must be set before current_ is cleared, because sample finds the clip by that
      // name.
      sample(clip.length);
      current_.clear();
      return;
    }
  }
  sample(time_);
}

bool play_clip(Node& node, const std::string& name) {
  // Children are searched only when the node has no Animator; one that lacks the clip gives false.
  auto* a = node.get_component<Animator>();
  if (!a) a = node.get_component_in_children<Animator>();
  return a && a->play(name);
}

void draw_world(Engine& engine, DrawContext& ctx, float width, float height) {
  auto renderers = engine.scene_manager().find_components<WorldRenderer>();
  if (renderers.empty()) return;
  std::stable_sort(renderers.begin(), renderers.end(),
                   [](WorldRenderer* a, WorldRenderer* b) { return a->sorting_order < b->sorting_order; });
  auto cameras = engine.scene_manager().find_components<Camera2D>();
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera2D* a, Camera2D* b) { return a->depth < b->depth; });
  auto draw_with = [&](const Camera2D* cam, render::Painter& painter, Vec2 target) {
    WorldView view{cam ? cam->transform().position() : Vec2{0, 0},
                   target.y / (2 * (cam ? cam->orthographic_size : 5.f)), target};
    DrawContext c{painter, ctx.services, ctx.alpha};
    for (WorldRenderer* r : renderers) {
      if (!r->is_active_and_enabled()) continue;
      // Layer 3 is tested against bit 8, and the default mask of -1 has every bit set. Without a
      // camera no layer is left out.
      if (cam && !(cam->culling_mask & (1 << r->node().layer()))) continue;
      r->draw_world(c, view);
    }
  };
  if (cameras.empty()) {
    draw_with(nullptr, ctx.painter, {width, height});
    return;
  }
  for (Camera2D* cam : cameras) {
    if (!cam->is_active_and_enabled()) continue;
    if (cam->target_texture) {
      render::Painter p(*cam->target_texture);
      if (cam->clear) p.clear(cam->background);
      draw_with(cam, p,
                {static_cast<float>(cam->target_texture->width()), static_cast<float>(cam->target_texture->height())});
    } else {
      if (cam->clear) ctx.painter.clear(cam->background);
      draw_with(cam, ctx.painter, {width, height});
    }
  }
}

}  // namespace engine::ui
