/*
 * Polls the pump from the engine's before_update signal for as long as this object lives.
 */
#include "app/NetworkFrames.h"

namespace client {

NetworkFrames::NetworkFrames(engine::Engine& engine, platform::net::IoPump& pump)
    : engine_(engine), listener_(engine.before_update.connect([&pump] { pump.poll(); })) {}

NetworkFrames::~NetworkFrames() { engine_.before_update.disconnect(listener_); }

}  // namespace client
