#pragma once
// Base of everything the engine can destroy (nodes and components), with weak references
// that notice the destruction instead of dangling.

#include <memory>

namespace engine {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Shared flag that turns false when this object is destroyed. Made on first use, so
  // objects that nobody watches pay nothing.
  std::shared_ptr<const bool> alive_flag() const;

 private:
  mutable std::shared_ptr<bool> alive_;
};

// A reference to an engine object that reads as null once the object has been destroyed.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* object) : object_(object) {
    if (object_) alive_ = static_cast<const Object*>(object_)->alive_flag();
  }
  T* get() const { return alive_ && *alive_ ? object_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool expired() const { return get() == nullptr; }
  void reset() {
    object_ = nullptr;
    alive_.reset();
  }

 private:
  T* object_ = nullptr;
  std::shared_ptr<const bool> alive_;
};

}  // namespace engine
