#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kavlo::Helpers {

// A value holder that tells its subscribers of every set, also when the new value equals the
// old one.
template <class T>
class Observable {
 public:
  using Handler = std::function<void(Observable& observable, const T& oldValue, const T& newValue)>;

  // The change event: Add returns a token for Remove.
  class Event {
   public:
    int Add(Handler handler) {
      handlers_.push_back({++lastToken_, std::make_shared<Handler>(std::move(handler))});
      return lastToken_;
    }
    void Remove(int token) {
      std::erase_if(handlers_, [token](const auto& entry) { return entry.token == token; });
    }
    bool HasSubscribers() const { return !handlers_.empty(); }

   private:
    friend class Observable;
    struct Entry {
      int token;
      std::shared_ptr<Handler> handler;
    };
    void Raise(Observable& source, const T& oldValue, const T& newValue) {
      // Subscribers may add or remove handlers while being told; each set tells the ones
      // subscribed when it began.
      const auto snapshot = handlers_;
      for (const auto& entry : snapshot) (*entry.handler)(source, oldValue, newValue);
    }
    std::vector<Entry> handlers_;
    int lastToken_ = 0;
  };

  Observable() = default;
  // Implicit, as a plain value converts to a new holder of it.
  Observable(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  const T& Value() const { return value_; }
  void Value(T newValue) {
    T oldValue = std::exchange(value_, std::move(newValue));
    if (OnChanged.HasSubscribers()) OnChanged.Raise(*this, oldValue, value_);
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
