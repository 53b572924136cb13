#pragma once
// A neural network loaded from an ONNX file. Runs on the calling thread, single-threaded.

#include <memory>
#include <string>

#include "platform/inference/inference_errors.h"
#include "platform/inference/tensor.h"

namespace platform::inference {

class Model {
 public:
  // Reads an ONNX model; throws ModelLoadError when the file is missing or not a usable network.
  static Model load(const std::string& path);

  Model(Model&&) noexcept;
  Model& operator=(Model&&) noexcept;
  ~Model();

  // Runs the whole network on `input` and returns its first output. Throws InferenceError
  // when the input does not fit the network. Not safe to call from two threads at once.
  Tensor run(const Tensor& input);

  const std::string& path() const;

 private:
  struct Impl;
  explicit Model(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::inference
