/*
 * Translates an ONNX graph into an XNNPACK subgraph, plans it once and then runs it on fixed
 * buffers. The constructor has Builder define the input first and then the nodes in graph order,
 * because a node looks its operands up among the values already defined. Transpose and Flatten
 * only relabel a value, while weights are reordered into XNNPACK's layout as they are defined.
 * State keeps the weights, the runtime and the input and output buffers together, since the
 * runtime points into them. A run copies the input in, invokes the runtime and returns a view of
 * the output buffer.
 */
#include "platform/inference/xnnpack_network.h"

#include <xnnpack.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/inference/inference_errors.h"

namespace platform::inference {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// These are the two external ids that xnn_create_subgraph(2, ...) reserves; xnn_setup_runtime uses
// them again to tie the buffers to the values.
constexpr uint32_t kInputId = 0;
constexpr uint32_t kOutputId = 1;

// The status is static, so a failed start is remembered and later networks throw as well. The
// throw sits outside call_once, because an exception inside would leave the flag unset and repeat
// the initialization.
void initialize_xnnpack() {
  static std::once_flag once;
  static xnn_status status = xnn_status_success;
  std::call_once(once, [] { status = xnn_initialize(nullptr); });
  if (status != xnn_status_success) throw ModelLoadError("XNNPACK does not run on this processor");
}

// A value of the graph: its XNNPACK id, its shape as the graph sees it, and whether that shape is
// NCHW while the data lies channels-last.
struct Value {
  uint32_t id = XNN_INVALID_VALUE_ID;
  std::vector<size_t> shape;
  bool nchw = false;
  // An NCHW value of shape {1, 3, 224, 224} is stored as {1, 224, 224, 3}. Transpose and Flatten
  // change shape and nchw but leave id and stored alone.
  std::vector<size_t> stored;  // the dimensions XNNPACK holds the data in
};

std::vector<size_t> channels_last(const std::vector<size_t>& nchw) { return {nchw[0], nchw[2], nchw[3], nchw[1]}; }

size_t count_of(const std::vector<size_t>& dims) {
  size_t n = 1;
  for (size_t d : dims) n *= d;
  return n;
}

// Turns nodes into XNNPACK definitions one by one. It keeps references to the graph and the weight
// list, and pointers to the graph's nodes and tensors, so the graph must outlive it unchanged.
// values_ grows as nodes are defined; skipped_ holds the nodes define passes over, which are those
// the output does not depend on and each Relu folded into its producer.
class Builder {
 public:
  Builder(const OnnxGraph& graph, xnn_subgraph_t subgraph, std::vector<std::vector<float>>& weights)
      : graph_(graph), subgraph_(subgraph), weights_(weights) {
    // Counts operands, not nodes: a node reading one value twice counts as two, and nodes skipped
    // later count too. sole_relu_reader needs this to fold only where nothing else reads the
    // value.
    for (const OnnxNode& node : graph.nodes)
      for (const std::string& input : node.inputs) ++readers_[input];
    for (const OnnxNode& node : graph.nodes) {
      if (node.op_type == "Constant") {
        auto it = node.attributes.find("value");
        if (node.outputs.empty() || it == node.attributes.end() || !it->second.has_tensor) {
          throw ModelLoadError("Constant node " + node.name + " holds no float tensor");
        }
        constants_[node.outputs[0]] = &it->second.t;
      }
    }
    // Initializers are entered last, so they replace a Constant node's tensor of the same name.
    for (const auto& [name, tensor] : graph.constants) constants_[name] = &tensor;
    // Only the nodes the output depends on are planned: XNNPACK cannot plan a value nothing reads.
    std::set<std::string> needed;
    for (const OnnxValueInfo& output : graph.outputs) needed.insert(output.name);
    // Walking backwards meets a node after its readers, provided the graph lists producers before
    // consumers, so a single pass settles which nodes are needed.
    for (auto node = graph.nodes.rbegin(); node != graph.nodes.rend(); ++node) {
      if (std::none_of(node->outputs.begin(), node->outputs.end(), [&](const auto& o) { return needed.count(o); })) {
        skipped_.insert(&*node);
        continue;
      }
      needed.insert(node->inputs.begin(), node->inputs.end());
    }
  }

  // The value starts with nchw false, its data lying in the order of its dims. Conv and the pools
  // therefore cannot read it directly; a Transpose has to mark it NCHW first. Dimensions of 0 or
  // -1 are refused because the plan and the buffers are sized once.
  void define_input(const OnnxValueInfo& input) {
    Value value;
    for (int64_t d : input.dims) {
      if (d <= 0) throw ModelLoadError("input " + input.name + " has no fixed shape");
      value.shape.push_back(static_cast<size_t>(d));
    }
    value.stored = value.shape;
    check(xnn_define_tensor_value(subgraph_, xnn_datatype_fp32, value.stored.size(), value.stored.data(), nullptr,
                                  kInputId, XNN_VALUE_FLAG_EXTERNAL_INPUT, &value.id),
          "the input");
    values_[input.name] = value;
  }

  void define(const OnnxNode& node) {
    // Set before the checks so that fail and check can name the node; during define_input it is
    // still null.
    node_ = &node;
    if (skipped_.count(&node)) return;
    const std::string& op = node.op_type;
    if (op == "Constant") return;
    if (node.outputs.size() != 1) fail("has more than one output");
    if (op == "Conv") return conv(node);
    if (op == "Gemm") return gemm(node);
    if (op == "MaxPool") return max_pool(node);
    if (op == "GlobalAveragePool") return global_average_pool(node);
    if (op == "Relu") return relu(node);
    if (op == "Transpose") return transpose(node);
    if (op == "Flatten") return flatten(node);
    if (op == "Add" || op == "Sub" || op == "Mul") return elementwise(node);
    fail("is an operator this runtime does not run");
  }

  // Call this after the nodes are defined. Comparing ids rejects a graph output that is really the
  // graph's input: that name has an entry in values_, but not the output's id.
  Value& output(const std::string& name) {
    auto it = values_.find(name);
    if (it == values_.end()) throw ModelLoadError("the graph's output " + name + " is never computed");
    if (it->second.id != output_id_) throw ModelLoadError("the graph's output " + name + " must be computed by a node");
    return it->second;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw ModelLoadError("node " + node_->name + " (" + node_->op_type + ") " + why);
  }
  // `what` appears in the message only while no node is set, which is why the operator methods can
  // pass an empty text.
  void check(xnn_status status, const std::string& what) const {
    if (status == xnn_status_success) return;
    throw ModelLoadError(node_ ? "XNNPACK refused node " + node_->name + " (" + node_->op_type + ")"
                               : "XNNPACK refused " + what);
  }

  // Looks among computed values only, so a constant operand fails here, as does one whose node
  // comes later in the graph.
  const Value& input(size_t i) const {
    if (i >= node_->inputs.size()) fail("lacks an input");
    auto it = values_.find(node_->inputs[i]);
    if (it == values_.end()) fail("reads " + node_->inputs[i] + ", which is not computed before it");
    return it->second;
  }
  // Returns null both for an omitted operand, which ONNX may mark with an empty name, and for one
  // computed at run time. conv and gemm look at the name again to tell a missing bias from one
  // they cannot use.
  const OnnxTensor* constant(size_t i) const {
    if (i >= node_->inputs.size() || node_->inputs[i].empty()) return nullptr;
    auto it = constants_.find(node_->inputs[i]);
    return it == constants_.end() ? nullptr : it->second;
  }

  uint32_t define_static(std::vector<float> data, std::vector<size_t> dims) {
    // XNNPACK keeps the pointer instead of copying the data, so the values must live as long as
    // the runtime. Later push_backs may move the inner vectors, but moving a vector leaves its
    // heap block in place and the pointer stays valid.
    weights_.push_back(std::move(data));
    uint32_t id = XNN_INVALID_VALUE_ID;
    check(xnn_define_tensor_value(subgraph_, xnn_datatype_fp32, dims.size(), dims.data(), weights_.back().data(),
                                  XNN_INVALID_VALUE_ID, 0, &id),
          "a constant");
    return id;
  }

  // The node's result, with a Relu that alone reads it folded in: `clamp` gets the lower bound.
  Value& result(std::vector<size_t> shape, bool nchw, float* clamp_min = nullptr) {
    std::string name = node_->outputs[0];
    if (clamp_min) {
      *clamp_min = -kInfinity;
      // The value is entered under the Relu's output name, where later nodes look for it. If a
      // Conv writes `c` and a Relu turns `c` into `r`, one value `r` is defined with a lower bound
      // of 0, `c` gets no entry, and define passes over the Relu.
      if (const OnnxNode* relu = sole_relu_reader(name)) {
        skipped_.insert(relu);
        name = relu->outputs[0];
        *clamp_min = 0;
      }
    }
    Value value;
    value.shape = std::move(shape);
    value.nchw = nchw;
    value.stored = nchw ? channels_last(value.shape) : value.shape;
    // Tested after the renaming, so a folded Relu that writes the graph's output passes the
    // external output id on to its producer.
    const bool is_output = std::any_of(graph_.outputs.begin(), graph_.outputs.end(),
                                       [&](const OnnxValueInfo& o) { return o.name == name; });
    if (is_output && output_id_ != XNN_INVALID_VALUE_ID) fail("writes a second graph output");
    check(xnn_define_tensor_value(subgraph_, xnn_datatype_fp32, value.stored.size(), value.stored.data(), nullptr,
                                  is_output ? kOutputId : XNN_INVALID_VALUE_ID,
                                  is_output ? XNN_VALUE_FLAG_EXTERNAL_OUTPUT : 0, &value.id),
          name);
    if (is_output) output_id_ = value.id;
    // Inserting into a std::map leaves references to other elements valid, so callers can hold on
    // to the returned one.
    return values_[name] = value;
  }

  const OnnxNode* sole_relu_reader(const std::string& name) const {
    if (readers_.count(name) == 0 || readers_.at(name) != 1) return nullptr;
    // Graph outputs are not counted in readers_. Folding here would replace the values the caller
    // asked for with clamped ones.
    if (std::any_of(graph_.outputs.begin(), graph_.outputs.end(), [&](const auto& o) { return o.name == name; })) {
      return nullptr;
    }
    for (const OnnxNode& node : graph_.nodes) {
      if (node.op_type == "Relu" && node.inputs.size() == 1 && node.outputs.size() == 1 && node.inputs[0] == name) {
        return &node;
      }
    }
    return nullptr;
  }

  // Accepts only values marked NCHW, whose data lies channels-last as XNNPACK's image operators
  // expect.
  const Value& image_input() const {
    const Value& x = input(0);
    if (!x.nchw || x.shape.size() != 4) fail("needs an NCHW image input");
    return x;
  }

  struct Window {
    uint32_t kernel_h = 1, kernel_w = 1, stride_h = 1, stride_w = 1, dilation_h = 1, dilation_w = 1;
    uint32_t top = 0, left = 0, bottom = 0, right = 0;
    size_t out_h = 0, out_w = 0;
  };
  Window window(const std::vector<size_t>& nchw, std::vector<int64_t> kernel) const {
    const std::string auto_pad = node_->string_attribute("auto_pad", "NOTSET");
    if (auto_pad != "NOTSET" && !auto_pad.empty()) fail("uses auto_pad " + auto_pad);
    auto strides = node_->ints_attribute("strides", {1, 1});
    auto dilations = node_->ints_attribute("dilations", {1, 1});
    auto pads = node_->ints_attribute("pads", {0, 0, 0, 0});
    // These counts must be checked before the elements are read below. A MaxPool without
    // kernel_shape arrives with an empty kernel and stops here.
    if (kernel.size() != 2 || strides.size() != 2 || dilations.size() != 2 || pads.size() != 4) fail("is not 2-D");
    for (auto v : {kernel[0], kernel[1], strides[0], strides[1], dilations[0], dilations[1]}) {
      if (v < 1) fail("has a size below 1");
    }
    for (auto v : pads) {
      if (v < 0) fail("has negative padding");
    }
    Window w;
    w.kernel_h = static_cast<uint32_t>(kernel[0]);
    w.kernel_w = static_cast<uint32_t>(kernel[1]);
    w.stride_h = static_cast<uint32_t>(strides[0]);
    w.stride_w = static_cast<uint32_t>(strides[1]);
    w.dilation_h = static_cast<uint32_t>(dilations[0]);
    w.dilation_w = static_cast<uint32_t>(dilations[1]);
    // ONNX lists both leading pads before both trailing ones: top, left, bottom, right.
    w.top = static_cast<uint32_t>(pads[0]);
    w.left = static_cast<uint32_t>(pads[1]);
    w.bottom = static_cast<uint32_t>(pads[2]);
    w.right = static_cast<uint32_t>(pads[3]);
    // The reach is the span of input a dilated kernel covers: size 3 with dilation 2 reaches 2 *
    // (3 - 1) + 1 = 5.
    const size_t reach_h = w.dilation_h * (w.kernel_h - 1) + 1, reach_w = w.dilation_w * (w.kernel_w - 1) + 1;
    const size_t padded_h = nchw[2] + w.top + w.bottom, padded_w = nchw[3] + w.left + w.right;
    // The sizes are unsigned, so a window larger than the padded input would wrap around in the
    // subtraction below instead of going negative.
    if (padded_h < reach_h || padded_w < reach_w) fail("has a window larger than its input");
    // Rounds down: height 224 with pads 1 and 1, kernel 3 and stride 2 gives (226 - 3) / 2 + 1 =
    // 112. max_pool refuses ceil_mode because that would round up.
    w.out_h = (padded_h - reach_h) / w.stride_h + 1;
    w.out_w = (padded_w - reach_w) / w.stride_w + 1;
    return w;
  }

  void conv(const OnnxNode& node) {
    const Value x = image_input();
    const OnnxTensor* weight = constant(1);
    if (!weight || weight->dims.size() != 4) fail("needs constant 4-D weights");
    const auto out_c = static_cast<size_t>(weight->dims[0]), group_in = static_cast<size_t>(weight->dims[1]);
    const auto kh = static_cast<size_t>(weight->dims[2]), kw = static_cast<size_t>(weight->dims[3]);
    const int64_t groups = node.int_attribute("group", 1);
    // The weights' second dimension counts input channels per group: 32 channels in 32 groups need
    // a 1 there. Testing groups < 1 first also keeps the remainder from dividing by zero.
    if (groups < 1 || group_in * static_cast<size_t>(groups) != x.shape[1] || out_c % static_cast<size_t>(groups)) {
      fail("has weights that do not fit its input's channels");
    }
    auto kernel = node.ints_attribute("kernel_shape", {weight->dims[2], weight->dims[3]});
    if (kernel != std::vector<int64_t>{weight->dims[2], weight->dims[3]}) fail("has a kernel_shape unlike its weights");
    const Window w = window(x.shape, kernel);
    // OIHW to XNNPACK's OHWI.
    std::vector<float> filter(weight->values.size());
    for (size_t o = 0; o < out_c; ++o)
      for (size_t i = 0; i < group_in; ++i)
        for (size_t y = 0; y < kh; ++y)
          for (size_t xx = 0; xx < kw; ++xx) {
            // With 3x3 kernels and group_in 2, the weight at o=1, i=0, y=2, xx=1 moves from index
            // ((1 * 2 + 0) * 3 + 2) * 3 + 1 = 25 to ((1 * 3 + 2) * 3 + 1) * 2 + 0 = 32.
            filter[((o * kh + y) * kw + xx) * group_in + i] = weight->values[((o * group_in + i) * kh + y) * kw + xx];
          }
    // An omitted bias stays zero; one computed at run time is refused.
    std::vector<float> bias(out_c, 0.0f);
    if (const OnnxTensor* b = constant(2)) {
      if (b->values.size() != out_c) fail("has a bias of the wrong length");
      bias = b->values;
    } else if (node.inputs.size() > 2 && !node.inputs[2].empty()) {
      fail("needs a constant bias");
    }
    const uint32_t filter_id = define_static(std::move(filter), {out_c, kh, kw, group_in});
    const uint32_t bias_id = define_static(std::move(bias), {out_c});
    float low = 0;
    // result must run before the operator is defined: it creates the output id and sets low to 0
    // for a folded Relu or to minus infinity otherwise.
    const Value& y = result({x.shape[0], out_c, w.out_h, w.out_w}, true, &low);
    // XNNPACK takes the pads clockwise, as top, right, bottom, left, unlike the ONNX order, and
    // counts both channel arguments per group.
    check(xnn_define_convolution_2d(subgraph_, w.top, w.right, w.bottom, w.left, w.kernel_h, w.kernel_w, w.stride_h,
                                    w.stride_w, w.dilation_h, w.dilation_w, static_cast<uint32_t>(groups), group_in,
                                    out_c / static_cast<size_t>(groups), low, kInfinity, x.id, filter_id, bias_id, y.id,
                                    0),
          "");
  }

  void max_pool(const OnnxNode& node) {
    const Value x = image_input();
    if (node.int_attribute("ceil_mode", 0) != 0) fail("uses ceil_mode");
    if (node.int_attribute("storage_order", 0) != 0) fail("uses storage_order");
    const Window w = window(x.shape, node.ints_attribute("kernel_shape", {}));
    // XNNPACK pads with zeros where ONNX pads with -inf; only an unpadded pool is the same.
    if (w.top || w.left || w.bottom || w.right) fail("is padded");
    float low = 0;
    const Value& y = result({x.shape[0], x.shape[1], w.out_h, w.out_w}, true, &low);
    check(xnn_define_max_pooling_2d(subgraph_, 0, 0, 0, 0, w.kernel_h, w.kernel_w, w.stride_h, w.stride_w, w.dilation_h,
                                    w.dilation_w, low, kInfinity, x.id, y.id, 0),
          "");
  }

  void global_average_pool(const OnnxNode&) {
    const Value x = image_input();
    float low = 0;
    // The result keeps its two 1x1 dimensions, so a following Flatten can relabel it without
    // moving data.
    const Value& y = result({x.shape[0], x.shape[1], 1, 1}, true, &low);
    check(xnn_define_global_average_pooling_2d(subgraph_, low, kInfinity, x.id, y.id, 0), "");
  }

  // Only a Relu that no producer folded in gets here, for example one whose input has a second
  // reader or comes from a Flatten.
  void relu(const OnnxNode&) {
    const Value x = input(0);
    const Value& y = result(x.shape, x.nchw);
    check(xnn_define_clamp(subgraph_, 0, kInfinity, x.id, y.id, 0), "");
  }

  // Names the same data anew; XNNPACK is not involved.
  void alias(Value value) {
    // An alias defines no new tensor, so there would be nothing to carry the external output id.
    if (std::any_of(graph_.outputs.begin(), graph_.outputs.end(),
                    [&](const auto& o) { return o.name == node_->outputs[0]; })) {
      fail("only renames its input but is the graph's output");
    }
    values_[node_->outputs[0]] = std::move(value);
  }

  void transpose(const OnnxNode& node) {
    Value x = input(0);
    if (x.nchw || x.shape.size() != 4 || node.ints_attribute("perm", {}) != std::vector<int64_t>{0, 3, 1, 2}) {
      fail("is not the transpose of a channels-last image to NCHW");
    }
    // Only the view changes: {1, 224, 224, 3} becomes {1, 3, 224, 224}, while the data and its
    // stored dimensions stay channels-last.
    x.shape = {x.shape[0], x.shape[3], x.shape[1], x.shape[2]};
    x.nchw = true;
    alias(std::move(x));
  }

  void flatten(const OnnxNode& node) {
    Value x = input(0);
    if (node.int_attribute("axis", 1) != 1 || x.shape.size() < 2) fail("does not flatten to (batch, features)");
    // Channels-last data has the NCHW order only where each channel is a single value.
    if (x.nchw && (x.shape[2] != 1 || x.shape[3] != 1)) fail("flattens an image larger than 1x1");
    // The product of the dimensions after the batch becomes the feature count: {2, 512, 1, 1}
    // gives {2, 1024 / 2} = {2, 512}.
    x.shape = {x.shape[0], count_of(x.shape) / x.shape[0]};
    x.nchw = false;
    alias(std::move(x));
  }

  void gemm(const OnnxNode& node) {
    const Value x = input(0);
    if (x.shape.size() != 2 || node.int_attribute("transA", 0) != 0) fail("needs a (batch, features) input");
    const OnnxTensor* weight = constant(1);
    if (!weight || weight->dims.size() != 2) fail("needs constant 2-D weights");
    const bool transposed = node.int_attribute("transB", 0) != 0;
    // With transB the weights already lie as (outputs, inputs); without it they are (inputs,
    // outputs) and the loop below transposes them.
    const auto out_n = static_cast<size_t>(weight->dims[transposed ? 0 : 1]);
    const auto in_n = static_cast<size_t>(weight->dims[transposed ? 1 : 0]);
    if (in_n != x.shape[1]) fail("has weights that do not fit its input");
    const float alpha = node.float_attribute("alpha", 1.0f), beta = node.float_attribute("beta", 1.0f);
    std::vector<float> filter(out_n * in_n);  // XNNPACK wants (outputs, inputs)
    for (size_t o = 0; o < out_n; ++o)
      for (size_t i = 0; i < in_n; ++i)
        filter[o * in_n + i] = alpha * weight->values[transposed ? o * in_n + i : i * out_n + o];
    std::vector<float> bias(out_n, 0.0f);
    if (const OnnxTensor* c = constant(2)) {
      if (c->values.size() != out_n) fail("has a bias that is not one value per output");
      for (size_t o = 0; o < out_n; ++o) bias[o] = beta * c->values[o];
    } else if (node.inputs.size() > 2 && !node.inputs[2].empty()) {
      fail("needs a constant bias");
    }
    const uint32_t filter_id = define_static(std::move(filter), {out_n, in_n});
    const uint32_t bias_id = define_static(std::move(bias), {out_n});
    float low = 0;
    const Value& y = result({x.shape[0], out_n}, false, &low);
    // A flattened value may still be stored as 4-D, since Flatten changes only the view; the flag
    // has XNNPACK treat the input as 2-D.
    check(xnn_define_fully_connected(subgraph_, low, kInfinity, x.id, filter_id, bias_id, y.id,
                                     XNN_FLAG_TENSORFLOW_RESHAPE_2D),
          "");
  }

  void elementwise(const OnnxNode& node) {
    const std::string& op = node.op_type;
    const OnnxTensor* a = constant(0);
    const OnnxTensor* b = constant(1);
    float low = 0;
    // With two computed operands only Add is accepted, and shape and layout flag must both match:
    // equal shapes with different flags would pair up the wrong elements.
    if (!a && !b) {
      const Value x = input(0), z = input(1);
      if (op != "Add" || x.shape != z.shape || x.nchw != z.nchw) fail("needs two inputs of one shape, or a scalar");
      const Value& y = result(x.shape, x.nchw, &low);
      check(xnn_define_add2(subgraph_, low, kInfinity, x.id, z.id, y.id, 0), "");
      return;
    }
    const OnnxTensor* scalar = b ? b : a;
    // Picks the constant side, whichever it is; a node whose operands are both constant is refused
    // rather than folded.
    if (!scalar || scalar->values.size() != 1 || (a && b)) fail("needs one computed input and one scalar");
    // Constant minus value would need the value negated, which adding a constant cannot express.
    if (op == "Sub" && a) fail("subtracts a value from a constant");
    const Value x = input(b ? 0 : 1);
    float c = scalar->values[0];
    // Subtraction becomes addition of the negated scalar: x - 0.5 is run as x + (-0.5).
    if (op == "Sub") c = -c;
    // The one-element tensor broadcasts over the whole of x, so the layout of x does not matter.
    const uint32_t c_id = define_static({c}, {1});
    const Value& y = result(x.shape, x.nchw, &low);
    if (op == "Mul") {
      check(xnn_define_multiply2(subgraph_, low, kInfinity, x.id, c_id, y.id, 0), "");
    } else {
      check(xnn_define_add2(subgraph_, low, kInfinity, x.id, c_id, y.id, 0), "");
    }
  }

  const OnnxGraph& graph_;
  xnn_subgraph_t subgraph_;
  std::vector<std::vector<float>>& weights_;
  std::map<std::string, size_t> readers_;
  std::map<std::string, const OnnxTensor*> constants_;
  std::map<std::string, Value> values_;
  std::set<const OnnxNode*> skipped_;
  const OnnxNode* node_ = nullptr;
  uint32_t output_id_ = XNN_INVALID_VALUE_ID;
};

std::vector<int> as_shape(const std::vector<size_t>& dims) { return {dims.begin(), dims.end()}; }

}  // namespace

struct XnnpackNetwork::State {
  std::vector<std::vector<float>> weights;  // the static tensors the subgraph points into
  xnn_runtime_t runtime = nullptr;
  std::vector<float> input;
  std::vector<float> output;
  std::vector<int> input_shape;
  std::vector<int> output_shape;

  // The destructor body runs before the members are destroyed, so the runtime goes while the
  // weights and buffers it points into still exist.
  ~State() {
    if (runtime) xnn_delete_runtime(runtime);
  }
};

XnnpackNetwork::XnnpackNetwork(const OnnxGraph& graph) : state_(std::make_unique<State>()) {
  initialize_xnnpack();
  if (graph.inputs.size() != 1 || graph.outputs.size() != 1) {
    throw ModelLoadError("the network must have one input and one output");
  }
  xnn_subgraph_t subgraph = nullptr;
  if (xnn_create_subgraph(2, 0, &subgraph) != xnn_status_success) throw ModelLoadError("XNNPACK has no memory");
  // Frees the subgraph on each way out, including a throw from a node's definition; it is needed
  // only until the runtime has been created.
  std::unique_ptr<xnn_subgraph, decltype(&xnn_delete_subgraph)> owned(subgraph, xnn_delete_subgraph);
  Builder builder(graph, subgraph, state_->weights);
  builder.define_input(graph.inputs[0]);
  for (const OnnxNode& node : graph.nodes) builder.define(node);
  const Value& out = builder.output(graph.outputs[0].name);
  // Channels-last data reads the same as NCHW only when height and width are 1; a larger image
  // would reach the caller in the wrong order.
  if (out.nchw && (out.shape[2] != 1 || out.shape[3] != 1)) {
    throw ModelLoadError("the network's output is an NCHW image, which this runtime does not hand out");
  }
  if (xnn_create_runtime_v2(subgraph, nullptr, 0, &state_->runtime) != xnn_status_success) {
    throw ModelLoadError("XNNPACK could not plan the network");
  }
  std::vector<size_t> in_dims;
  for (int64_t d : graph.inputs[0].dims) in_dims.push_back(static_cast<size_t>(d));
  // Both buffers get their final size before their addresses go to xnn_setup_runtime. Resizing
  // them later would leave the runtime with stale pointers.
  state_->input.assign(count_of(in_dims), 0.0f);
  state_->output.assign(count_of(out.shape), 0.0f);
  state_->input_shape = as_shape(in_dims);
  state_->output_shape = as_shape(out.shape);
  const xnn_external_value externals[] = {{kInputId, state_->input.data()}, {kOutputId, state_->output.data()}};
  if (xnn_setup_runtime(state_->runtime, 2, externals) != xnn_status_success) {
    throw ModelLoadError("XNNPACK could not set the network up");
  }
}

// Defaulted here, where State is complete. A move passes on the State pointer, so the addresses
// the runtime holds stay valid; the moved-from network has no State and must not be run or asked
// for its shapes.
XnnpackNetwork::XnnpackNetwork(XnnpackNetwork&&) noexcept = default;
XnnpackNetwork& XnnpackNetwork::operator=(XnnpackNetwork&&) noexcept = default;
XnnpackNetwork::~XnnpackNetwork() = default;

const std::vector<int>& XnnpackNetwork::input_shape() const { return state_->input_shape; }
const std::vector<int>& XnnpackNetwork::output_shape() const { return state_->output_shape; }

// Copies into the buffer bound at setup, so the caller's span need not outlive the call. Each run
// overwrites the same two buffers, so runs of one network must not overlap.
std::span<const float> XnnpackNetwork::run(std::span<const float> input) {
  if (input.size() != state_->input.size()) {
    throw InferenceError("the network takes " + std::to_string(state_->input.size()) + " values, not " +
                         std::to_string(input.size()));
  }
  std::copy(input.begin(), input.end(), state_->input.begin());
  if (xnn_invoke_runtime(state_->runtime) != xnn_status_success)
    throw InferenceError("XNNPACK could not run the network");
  return state_->output;
}

}  // namespace platform::inference
