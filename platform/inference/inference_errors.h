#pragma once
// Failures of the recognition network, shared by every inference service.

#include <stdexcept>

namespace platform::inference {

class ModelLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform::inference
