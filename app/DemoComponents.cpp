/*
 * Small components that animate their nodes in three ways: per frame, by tween and by routine.
 */
#include "app/DemoComponents.h"

namespace client {

void Spinner::update() {
  // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees a second
  // over 1/60 s is 1.5 degrees.
  transform().set_local_rotation(transform().local_rotation() + degrees_per_second * delta_time());
}

void Spinner::reflect(engine::Reflection<Spinner>& r) { r.field("degrees_per_second", &Spinner::degrees_per_second); }

void Pulse::start() {
  engine().tweens().scale(node(), scale_to, period).set_ease(engine::Ease::InOutSine).set_loops(engine::kEndless,
                                                                                               engine::LoopType::Yoyo);
}

// The tween loops without end, so it has to be killed along with its node.
void Pulse::on_destroy() { engine().tweens().kill(&node()); }

void Pulse::reflect(engine::Reflection<Pulse>& r) { r.field("scale_to", &Pulse::scale_to).field("period", &Pulse::period); }

void Blinker::on_enable() {
  // The routine gets its own copy of interval, so a later change does not reach a running blink.
  if (target) start_routine(blink(interval));
}

engine::Routine Blinker::blink(float seconds) {
  for (;;) {
    co_await engine::wait_seconds(seconds);
    // The target may have been cleared during the wait, so it is tested again before use.
    if (!target) co_return;
    target->set_active(!target->active_self());
    // Counts each switch, so hiding and showing again adds two.
    ++blinks;
  }
}

void Blinker::reflect(engine::Reflection<Blinker>& r) {
  r.field("target", &Blinker::target).field("interval", &Blinker::interval);
}

void register_demo_components() {
  engine::register_component<Spinner>("Spinner");
  engine::register_component<Pulse>("Pulse");
  engine::register_component<Blinker>("Blinker");
}

}  // namespace client
