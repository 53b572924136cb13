#pragma once
// Runs a model on one background thread. The game starts a run from the main thread and polls
// for its end once per frame, so the result is always picked up on the main thread.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/inference/Model.h"
#include "platform/inference/Tensor.h"

namespace platform::inference {

class Worker {
public:
    explicit Worker(Model model);
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker();

    // Starts a run on `input` (the worker keeps it alive until the run ends). Throws
    // std::logic_error while a run is in flight or after Dispose.
    void Execute(TensorPtr input);

    // True once the run started by Execute has ended (successfully or not).
    bool IsFinished() const { return _finished.load(std::memory_order_acquire); }
    bool IsRunning() const { return _running; }

    // The output of the run that ended, without copying it: the same tensor until the next
    // Execute. Throws InferenceError when the run failed, std::logic_error before it ends.
    TensorPtr PeekOutput();

    // Stops the thread; later calls to Execute fail. Disposing twice is harmless.
    void Dispose();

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
