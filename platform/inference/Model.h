#pragma once
// A neural network loaded from an ONNX file. Runs on the calling thread, single-threaded.

#include <memory>
#include <string>

#include "platform/inference/Tensor.h"
#include "platform/inference/inference_errors.h"

namespace platform::inference {

class Model {
public:
    // Reads an ONNX model; throws ModelLoadError when the file is missing or not a usable network.
    static Model Load(const std::string& path);

    Model(Model&&) noexcept;
    Model& operator=(Model&&) noexcept;
    ~Model();

    // Runs the whole network on `input` and returns its first output. Throws InferenceError
    // when the input does not fit the network. Not safe to call from two threads at once.
    Tensor Run(const Tensor& input);

    const std::string& Path() const;

private:
    struct Impl;
    explicit Model(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform::inference
