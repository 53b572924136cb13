/*
 * Hands one tensor at a time to a background thread and takes the result back. execute places the
 * input under the mutex and wakes Loop, which runs the model, writes _output or _error and then
 * sets _finished; peek_output reads them only after seeing that flag.
 */
#include "platform/inference/Worker.h"

#include <stdexcept>

namespace platform::inference {

// _thread is declared last, so the members Loop uses exist before the thread starts.
Worker::Worker(Model model) : _model(std::move(model)), _thread([this] { Loop(); }) {}

Worker::~Worker() { Worker::dispose(); }

void Worker::execute(TensorPtr input) {
    if (!input) throw std::invalid_argument("worker needs an input tensor");
    std::lock_guard lock(_mutex);
    if (_stop) throw std::logic_error("worker was disposed");
    if (_running && !is_finished()) throw std::logic_error("worker is already running");
    _output.reset();
    _error.clear();
    _finished.store(false, std::memory_order_release);
    _input = std::move(input);
    _running = true;
    _wake.notify_one();
}

TensorPtr Worker::peek_output() {
    if (!_running || !is_finished()) throw std::logic_error("worker has no finished run");
    if (!_error.empty()) throw InferenceError(_error);
    return _output;
}

void Worker::dispose() {
    {
        std::lock_guard lock(_mutex);
        if (_stop) return;
        _stop = true;
    }
    _wake.notify_one();
    if (_thread.joinable()) _thread.join();
}

void Worker::Loop() {
    for (;;) {
        TensorPtr input;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stop || _input; });
            // Stop wins over an input not yet picked up, which is then never run. A run already
            // under way ends first, and dispose waits for it in join.
            if (_stop) return;
            input = std::move(_input);
        }
        try {
            _output = std::make_shared<Tensor>(_model.Run(*input));
        } catch (const std::exception& error) {
            _error = error.what();
            // peek_output takes an empty _error for success, so a failure has to leave some text.
            if (_error.empty()) _error = "network run failed";
        }
        _finished.store(true, std::memory_order_release);
    }
}

std::unique_ptr<InferenceService> open_model_worker(const std::string& model_path) {
    return std::make_unique<Worker>(Model::Load(model_path));
}

}  // namespace platform::inference
