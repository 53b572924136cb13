#pragma once
// The real inference service: runs a model on one background thread. The game starts a run from
// the main thread and polls for its end once per frame.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/inference/Model.h"
#include "platform/inference/Tensor.h"
#include "platform/inference/inference_service.h"

namespace platform::inference {

class Worker final : public InferenceService {
public:
    explicit Worker(Model model);
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() override;

    void execute(TensorPtr input) override;
    bool is_finished() const override { return _finished.load(std::memory_order_acquire); }
    bool IsRunning() const { return _running; }
    TensorPtr peek_output() override;
    // Also stops the thread.
    void dispose() override;

private:
    void Loop();

    Model _model;
    std::mutex _mutex;
    std::condition_variable _wake;
    TensorPtr _input;        // guarded by _mutex until the worker picks it up
    TensorPtr _output;       // written by the worker before _finished is set
    std::string _error;      // likewise
    bool _stop = false;      // guarded by _mutex
    bool _running = false;   // main thread only
    std::atomic<bool> _finished{false};
    std::thread _thread;
};

}  // namespace platform::inference
