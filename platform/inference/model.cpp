/*
 * Ties a file path to the network built from that file. load reads the whole file into memory,
 * parses it and builds the network; run checks the tensor against the network's input shape before
 * passing its values on.
 */
#include "platform/inference/model.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/inference/onnx_graph.h"
#include "platform/inference/xnnpack_network.h"

namespace platform::inference {

struct Model::Impl {
  std::string path;
  XnnpackNetwork network;
};

Model Model::load(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) throw ModelLoadError("model file not found: " + path);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file passes here and is refused by parse_onnx for holding no graph.
  if (!in) throw ModelLoadError("model " + path + " could not be read");
  try {
    return Model(std::make_unique<Impl>(Impl{path, XnnpackNetwork(parse_onnx(bytes.str()))}));
  } catch (const ModelLoadError& error) {
    throw ModelLoadError("model " + path + ": " + error.what());
  }
}

Model::Model(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moved-from Model is left without an Impl, so path and run must not be called on it.
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
Model::~Model() = default;

const std::string& Model::path() const { return impl_->path; }

Tensor Model::run(const Tensor& input) {
  if (input.is_released()) throw InferenceError("input tensor was released");
  if (input.shape() != impl_->network.input_shape())
    throw InferenceError("input tensor does not have the network's shape");
  std::span<const float> output = impl_->network.run(input.values());
  // Copies the values out of the span, so the returned tensor owns its data.
  return Tensor(impl_->network.output_shape(), std::vector<float>(output.begin(), output.end()));
}

}  // namespace platform::inference
