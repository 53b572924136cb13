#pragma once
// Components of the engine's demo scene (resources/Scenes/demo.prefab.json): something turns
// every frame, something pulses by tween, something blinks by routine.

#include "engine/core/core.h"

namespace client {

// Turns its node at a steady speed.
class Spinner : public engine::Component {
 public:
  float degrees_per_second = 90.0f;
  void update() override;
  static void reflect(engine::Reflection<Spinner>& r);
};

// Scales its node up and back for ever.
class Pulse : public engine::Component {
 public:
  float scale_to = 1.25f;
  float period = 0.5f;
  void start() override;
  void on_destroy() override;
  static void reflect(engine::Reflection<Pulse>& r);
};

// Shows and hides `target` every `interval` seconds, and counts the blinks.
class Blinker : public engine::Component {
 public:
  engine::Node* target = nullptr;
  float interval = 0.5f;
  int blinks = 0;
  void on_enable() override;
  static void reflect(engine::Reflection<Blinker>& r);

 private:
  engine::Routine blink(float interval);
};

void register_demo_components();

}  // namespace client
