// Feeds arbitrary bytes to the model reader and, when they read as a graph, to the XNNPACK plan
// and one run. Bytes may be refused (ModelLoadError); anything else escaping or a memory fault is
// a bug.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/inference/inference_errors.h"
#include "platform/inference/onnx_graph.h"
#include "platform/inference/xnnpack_network.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::inference;
  try {
    XnnpackNetwork network(parse_onnx({reinterpret_cast<const char*>(data), size}));
    size_t count = 1;
    for (int d : network.input_shape()) count *= static_cast<size_t>(d);
    if (count <= (1u << 16)) network.run(std::vector<float>(count, 1.0f));
  } catch (const ModelLoadError&) {}
  return 0;
}
