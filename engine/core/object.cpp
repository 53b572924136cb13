/*
 * Lets weak references notice an object's destruction through a flag shared with them.
 */
#include "engine/core/object.h"

namespace engine {

Object::~Object() {
  if (alive_) *alive_ = false;
}

std::shared_ptr<const bool> Object::alive_flag() const {
  if (!alive_) alive_ = std::make_shared<bool>(true);
  return alive_;
}

}  // namespace engine
