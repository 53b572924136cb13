#pragma once
// The world layer under the canvases: cameras (optionally into a render target), sprite
// renderers, line renderers, particle effects, and animators that play named clips on node
// properties. World units are y up; a camera shows `orthographic_size` units above and below
// its position.
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class Camera2D : public Component {
 public:
  float orthographic_size = 5;
  int depth = 0;          // lower draws first
  int culling_mask = -1;  // bit per node layer
  bool clear = false;
  Color background{0, 0, 0, 0};
  std::shared_ptr<render::Image> target_texture;  // null: the screen

  // World point → pixel of the camera's target (y down).
  Vec2 world_to_pixel(Vec2 world, Vec2 target_size) const;
  float pixels_per_unit(Vec2 target_size) const { return target_size.y / (2 * orthographic_size); }
  static void reflect(Reflection<Camera2D>& r) {
    r.field("orthographic_size", &Camera2D::orthographic_size)
        .field("depth", &Camera2D::depth)
        .field("background", &Camera2D::background);
  }
};

struct WorldView {
  Vec2 camera;    // camera position, world units
  float ppu = 1;  // pixels per world unit
  Vec2 target;    // target size in pixels
  Vec2 to_pixel(Vec2 w) const { return {target.x / 2 + (w.x - camera.x) * ppu, target.y / 2 - (w.y - camera.y) * ppu}; }
};

class WorldRenderer : public Component {
 public:
  int sorting_order = 0;
  virtual void draw_world(DrawContext& ctx, const WorldView& view) = 0;
};

class SpriteRenderer : public WorldRenderer {
 public:
  std::shared_ptr<const Sprite> sprite;
  Color color = Color::white();
  float pixels_per_unit = 100;  // picture pixels per world unit
  void draw_world(DrawContext& ctx, const WorldView& view) override;
};

class LineRenderer : public WorldRenderer {
 public:
  std::vector<Vec2> points;
  bool use_world_space = true;  // else points are in the node's own space
  float start_width = 0.1f, end_width = 0.1f;
  Color start_color = Color::black(), end_color = Color::black();
  void draw_world(DrawContext& ctx, const WorldView& view) override;
};

// Simple 2D particles: emitted from the node, moving with a random spread, fading and shrinking
// over their lifetime, at most `max_particles` alive.
class ParticleSystem : public WorldRenderer {
 public:
  int max_particles = 100;
  float emission_rate = 20;  // per second while playing
  float lifetime = 1.5f;
  float start_speed = 2, start_size = 0.2f, end_size = 0;
  float spread_degrees = 360, direction_degrees = 90;
  Vec2 gravity{0, -2};
  Color start_color = Color::white(), end_color{1, 1, 1, 0};
  bool play_on_awake = false;
  std::shared_ptr<const Sprite> sprite;  // null: round dots

  void play();
  void stop(bool clear = false);
  void emit(int count);
  bool is_playing() const { return playing_; }
  int particle_count() const { return static_cast<int>(particles_.size()); }
  void simulate(float dt);

  void awake() override {
    if (play_on_awake) play();
  }
  void update() override { simulate(delta_time()); }
  void draw_world(DrawContext& ctx, const WorldView& view) override;

 private:
  struct Particle {
    Vec2 pos, vel;
    float age = 0;
  };
  std::vector<Particle> particles_;
  bool playing_ = false;
  float pending_ = 0;
  std::mt19937 rng_{12345};
};

enum class AnimatedProperty { PositionX, PositionY, ScaleX, ScaleY, Rotation, Alpha, Active };

struct AnimationTrack {
  std::string path;  // node path under the animator's node ("" = itself)
  AnimatedProperty property = AnimatedProperty::PositionX;
  std::vector<std::pair<float, float>> keys;  // (time, value), linear between keys
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
};

// Plays named clips (its states) on node properties.
class Animator : public Component {
 public:
  void add_clip(AnimationClip clip) { clips_[clip.name] = std::move(clip); }
  bool has_clip(const std::string& name) const { return clips_.count(name) != 0; }
  // Starts the state from its beginning (false when there is no such clip).
  bool play(const std::string& name);
  void stop() { current_.clear(); }
  bool is_playing() const { return !current_.empty(); }
  const std::string& current_state() const { return current_; }
  float speed = 1;
  void sample(float time);
  void update() override;

 private:
  std::map<std::string, AnimationClip> clips_;
  std::string current_;
  float time_ = 0;
};

// Plays the clip `name` on the Animator of `node` (or its nearest child with one).
bool play_clip(Node& node, const std::string& name);

// Draws every camera's view of the world renderers (called by the screen first each frame).
void draw_world(Engine& engine, DrawContext& ctx, float width, float height);

}  // namespace engine::ui
