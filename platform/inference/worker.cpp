/*
 * Runs a model on its own thread, one input at a time. execute hands over an input under the mutex
 * and wakes loop, which runs the network unlocked and stores an output or an error text. The
 * release store of finished_ publishes both, so peek_output may read them without the mutex once
 * is_finished returns true.
 */
#include "platform/inference/worker.h"

#include <stdexcept>

#include "platform/inference/model_preload.h"

namespace platform::inference {

Worker::Worker(Model model) : model_(std::move(model)), thread_([this] { loop(); }) {}

Worker::~Worker() { Worker::dispose(); }

void Worker::execute(TensorPtr input) {
  if (!input) throw std::invalid_argument("worker needs an input tensor");
  std::lock_guard lock(mutex_);
  if (stop_) throw std::logic_error("worker was disposed");
  // running_ stays true after a run ends, so finished_ decides whether the next may start.
  if (running_ && !is_finished()) throw std::logic_error("worker is already running");
  output_.reset();
  error_.clear();
  finished_.store(false, std::memory_order_release);
  input_ = std::move(input);
  running_ = true;
  wake_.notify_one();
}

TensorPtr Worker::peek_output() {
  if (!running_ || !is_finished()) throw std::logic_error("worker has no finished run");
  if (!error_.empty()) throw InferenceError(error_);
  return output_;
}

void Worker::dispose() {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Worker::loop() {
  for (;;) {
    TensorPtr input;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || input_; });
      // Tested before input_ is taken, so an input still waiting is dropped; a run in progress
      // ends before dispose returns.
      if (stop_) return;
      input = std::move(input_);
    }
    try {
      output_ = std::make_shared<Tensor>(model_.run(*input));
    } catch (const std::exception& error) {
      error_ = error.what();
      // peek_output takes an empty text for success, so an exception without a message needs one.
      if (error_.empty()) error_ = "network run failed";
    }
    finished_.store(true, std::memory_order_release);
  }
}

std::unique_ptr<InferenceService> open_model_worker(const std::string& model_path) {
  if (std::optional<Model> preloaded = take_preloaded_model(model_path))
    return std::make_unique<Worker>(std::move(*preloaded));
  return std::make_unique<Worker>(Model::load(model_path));
}

}  // namespace platform::inference
