#include "platform/inference/model.h"

#include <filesystem>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/dnn.hpp>

namespace platform::inference {

struct Model::Impl {
  std::string path;
  cv::dnn::Net net;
};

namespace {
// The game keeps inference on one worker thread; OpenCV must not fan out over its own pool.
void use_one_thread() {
  static std::once_flag once;
  std::call_once(once, [] { cv::setNumThreads(1); });
}
}  // namespace

Model Model::load(const std::string& path) {
  use_one_thread();
  if (!std::filesystem::is_regular_file(path)) throw ModelLoadError("model file not found: " + path);
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  try {
    impl->net = cv::dnn::readNetFromONNX(path);
  } catch (const cv::Exception& error) {
    throw ModelLoadError("model " + path + " could not be read: " + error.what());
  }
  if (impl->net.empty()) throw ModelLoadError("model " + path + " holds no network");
  impl->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
  impl->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
  return Model(std::move(impl));
}

Model::Model(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;
Model::~Model() = default;

const std::string& Model::path() const { return impl_->path; }

Tensor Model::run(const Tensor& input) {
  if (input.is_released()) throw InferenceError("input tensor was released");
  const std::vector<int>& shape = input.shape();
  // The blob shares the tensor's memory for the duration of the call.
  cv::Mat blob(static_cast<int>(shape.size()), shape.data(), CV_32F, const_cast<float*>(input.values().data()));
  cv::Mat output;
  try {
    impl_->net.setInput(blob);
    output = impl_->net.forward();
  } catch (const cv::Exception& error) {
    throw InferenceError(std::string("network run failed: ") + error.what());
  }
  if (output.type() != CV_32F) output.convertTo(output, CV_32F);
  if (!output.isContinuous()) output = output.clone();
  std::vector<int> output_shape(output.size.p, output.size.p + output.dims);
  const float* begin = output.ptr<float>();
  return Tensor(std::move(output_shape), std::vector<float>(begin, begin + output.total()));
}

}  // namespace platform::inference
