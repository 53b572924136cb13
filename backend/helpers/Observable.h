#pragma once
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "base/signal.h"

namespace Kavlo::Helpers {

// A value holder that tells its subscribers of every set, also when the new value equals the
// old one.
template <class T>
class Observable {
 public:
  // Told (observable, old value, new value) after every set.
  using Event = base::Signal<Observable&, const T&, const T&>;

  Observable() = default;
  // Implicit, as a plain value converts to a new holder of it.
  Observable(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  const T& Value() const { return value_; }
  void Value(T newValue) {
    T oldValue = std::exchange(value_, std::move(newValue));
    if (!OnChanged.empty()) OnChanged.emit(*this, oldValue, value_);
  }

  explicit operator T() const { return value_; }

  std::string ToString() const {
    if constexpr (std::is_convertible_v<const T&, std::string>) {
      return std::string(value_);
    } else {
      std::ostringstream text;
      text << value_;
      return text.str();
    }
  }
  std::size_t GetHashCode() const { return std::hash<T>{}(value_); }
  bool Equals(const Observable* other) const { return other != nullptr && other->value_ == value_; }
  bool operator==(const Observable& other) const { return Equals(&other); }

  Event OnChanged;

 private:
  T value_{};
};

}  // namespace Kavlo::Helpers
