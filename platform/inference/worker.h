#pragma once
// The real inference service: runs a model on one background thread. The game starts a run from
// the main thread and polls for its end once per frame.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/inference/inference_service.h"
#include "platform/inference/model.h"
#include "platform/inference/tensor.h"

namespace platform::inference {

class Worker final : public InferenceService {
 public:
  explicit Worker(Model model);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() override;

  void execute(TensorPtr input) override;
  bool is_finished() const override { return finished_.load(std::memory_order_acquire); }
  bool is_running() const { return running_; }
  TensorPtr peek_output() override;
  // Also stops the thread.
  void dispose() override;

 private:
  void loop();

  Model model_;
  std::mutex mutex_;
  std::condition_variable wake_;
  TensorPtr input_;       // guarded by _mutex until the worker picks it up
  TensorPtr output_;      // written by the worker before _finished is set
  std::string error_;     // likewise
  bool stop_ = false;     // guarded by _mutex
  bool running_ = false;  // main thread only
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace platform::inference
