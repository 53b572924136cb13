#pragma once
// An ONNX graph run by XNNPACK, the operator library phone inference runtimes are built on. The
// graph's operators become one XNNPACK subgraph, planned once at load and run on the calling
// thread. Activations are kept channels-last, XNNPACK's layout; the graph's own NCHW view is
// tracked per value, so the NHWC-to-NCHW transpose a graph starts with costs nothing.
//
// Operators: Conv (any group count), Relu (fused into the operator before it where it alone
// reads that output), MaxPool, GlobalAveragePool, Flatten, Gemm, Transpose to NCHW, Add/Sub/Mul
// by a constant scalar, Add of two values of one shape, Constant.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "platform/inference/onnx_graph.h"

namespace platform::inference {

class XnnpackNetwork {
 public:
  // Plans the network; throws ModelLoadError naming the node it cannot run.
  explicit XnnpackNetwork(const OnnxGraph& graph);
  XnnpackNetwork(XnnpackNetwork&&) noexcept;
  XnnpackNetwork& operator=(XnnpackNetwork&&) noexcept;
  ~XnnpackNetwork();

  // The graph's input and output shapes, as the ONNX file states them.
  const std::vector<int>& input_shape() const;
  const std::vector<int>& output_shape() const;

  // One run; `input` holds the input's values in the file's order and must have their count.
  // Returns the output's values, valid until the next run.
  std::span<const float> run(std::span<const float> input);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::inference
