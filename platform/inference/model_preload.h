#pragma once
// Reading the recognition network is a good part of a first start, so start-up can have it read
// on a thread of its own while the first screens show. The real factory (open_model_worker) then
// takes the preloaded model for its path instead of reading the file again. A preload whose file
// has changed since it was read is dropped and the file read afresh.

#include <functional>
#include <optional>
#include <string>

#include "platform/inference/model.h"

namespace platform::inference {

// How a preload reads its file: Model::load, unless a test needs to hold the read back.
using ModelReader = std::function<Model(const std::string& model_path)>;

// Starts reading `model_path` on a thread of its own, unless a read of it is under way or done
// and not yet taken.
void preload_model(const std::string& model_path, ModelReader read = &Model::load);

// False while a preload of `model_path` is still reading; true when none was started or it has
// ended (well or not), so that taking it will not wait.
bool model_preload_done(const std::string& model_path);

// The preloaded model for `model_path` (waiting for the read if it has not ended); nothing when
// no preload of it was started, or when the file changed after it was read. A failed read throws
// its ModelLoadError here. Each preload is taken once.
std::optional<Model> take_preloaded_model(const std::string& model_path);

}  // namespace platform::inference
