#pragma once
// What game code sees of the recognition network: one run at a time off the main thread, polled
// once per frame, so the output is always picked up on the main thread. The real service is the
// model worker (Worker.h); a test or another platform puts its own behind the same calls.

#include <functional>
#include <memory>
#include <string>

#include "platform/inference/inference_errors.h"
#include "platform/inference/tensor.h"

namespace platform::inference {

class InferenceService {
 public:
  virtual ~InferenceService() = default;

  // Starts a run on `input` (kept alive until the run ends). Throws std::logic_error while a run
  // is in flight or after dispose.
  virtual void execute(TensorPtr input) = 0;
  // True once the run started by execute has ended, successfully or not.
  virtual bool is_finished() const = 0;
  // The output of the run that ended, not copied: the same tensor until the next execute.
  // Throws InferenceError when the run failed, std::logic_error before it ends.
  virtual TensorPtr peek_output() = 0;
  // Stops the service; later runs fail. Disposing twice is harmless.
  virtual void dispose() = 0;
};

// Opens a service for the ONNX model at `model_path`; throws ModelLoadError when it cannot.
using InferenceServiceFactory = std::function<std::unique_ptr<InferenceService>(const std::string& model_path)>;

// The real factory: the model loaded and run on a worker thread of its own.
std::unique_ptr<InferenceService> open_model_worker(const std::string& model_path);

}  // namespace platform::inference
