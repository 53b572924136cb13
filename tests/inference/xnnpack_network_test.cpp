// Small ONNX graphs written byte by byte, run through the game's runtime and checked against a
// direct NCHW computation of the same operators: layouts, padding, strides, groups, the fused
// ReLU and the Gemm options all have to come out as ONNX defines them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/inference/model.h"
#include "platform/inference/onnx_graph.h"
#include "platform/inference/xnnpack_network.h"

namespace platform::inference {
namespace {

// --- a protobuf writer for the few onnx.proto fields the graphs need ---

std::string varint(uint64_t v) {
  // The loop body runs before the test, so zero still gives the one byte 0x00 that protobuf
  // expects instead of an empty string.
  std::string out;
  do {
    uint8_t byte = v & 0x7f;
    v >>= 7;
    // The high bit is set while more bits remain, low seven bits first: 300 becomes 0xAC 0x02.
    out += static_cast<char>(v ? byte | 0x80 : byte);
  } while (v);
  return out;
}
// Field number and wire type share one varint, so a field above 15 takes a two-byte key: field 20
// with wire type 0 is 160, written 0xA0 0x01.
std::string key(uint32_t field, uint32_t wire) { return varint(field << 3 | wire); }
std::string bytes_field(uint32_t field, const std::string& body) { return key(field, 2) + varint(body.size()) + body; }
// The cast keeps the two's complement pattern, so a negative value would take the full ten bytes,
// as protobuf encodes a negative int64.
std::string int_field(uint32_t field, int64_t v) { return key(field, 0) + varint(static_cast<uint64_t>(v)); }
std::string float_field(uint32_t field, float v) {
  std::string out = key(field, 5);
  char raw[4];
  // The four bytes go out in memory order. Protobuf wants fixed 32-bit values little-endian, so
  // the writer relies on a little-endian host.
  std::memcpy(raw, &v, 4);
  return out + std::string(raw, 4);
}

// The values go into the raw-data field as one block, in memory order. Empty `dims` make a scalar.
// Nothing compares the product of `dims` with the number of values, so callers must keep the two
// in step.
std::string tensor(const std::string& name, const std::vector<int64_t>& dims, const std::vector<float>& values) {
  std::string body;
  for (int64_t d : dims) body += int_field(1, d);
  body += int_field(2, 1);  // FLOAT
  body += bytes_field(8, name);
  body += bytes_field(9, std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4));
  return body;
}

// One of three forms, chosen in `node` by testing `is_float` first, then `single`, and otherwise
// writing the `ints` list. The helpers below fill the fields by position, so reordering these
// members breaks them.
struct Attr {
  std::string name;
  std::vector<int64_t> ints;
  bool single = false;  // an `i` attribute rather than `ints`
  float f = 0;
  bool is_float = false;
};
Attr ints(std::string name, std::vector<int64_t> v) { return {std::move(name), std::move(v)}; }
Attr one(std::string name, int64_t v) { return {std::move(name), {v}, true}; }
Attr real(std::string name, float v) { return {std::move(name), {}, false, v, true}; }

// The node is named after its output, "scores" giving "scores_node", and the refusal test looks
// for that name in the error message.
std::string node(const std::string& op, const std::vector<std::string>& in, const std::string& out,
                 const std::vector<Attr>& attrs = {}) {
  std::string body;
  for (const auto& i : in) body += bytes_field(1, i);
  body += bytes_field(2, out);
  body += bytes_field(3, out + "_node");
  body += bytes_field(4, op);
  for (const Attr& a : attrs) {
    std::string attr = bytes_field(1, a.name);
    if (a.is_float) {
      // Field 20 carries the attribute's type: 1 for a float, 2 for a single integer, 7 for a list
      // of integers. It has to agree with the field that holds the value.
      attr += float_field(2, a.f) + int_field(20, 1);
    } else if (a.single) {
      attr += int_field(3, a.ints[0]) + int_field(20, 2);
    } else {
      for (int64_t v : a.ints) attr += int_field(8, v);
      attr += int_field(20, 7);
    }
    body += bytes_field(5, attr);
  }
  return body;
}

std::string value_info(const std::string& name, const std::vector<int64_t>& dims) {
  std::string shape;
  // Two nested messages per dimension: the inner field holds the size, the outer one adds a
  // dimension to the shape.
  for (int64_t d : dims) shape += bytes_field(1, int_field(1, d));
  std::string tensor_type = int_field(1, 1) + bytes_field(2, shape);
  return bytes_field(1, name) + bytes_field(2, bytes_field(1, tensor_type));
}

// Collects encoded nodes and tensors until `model()` wraps them. The graph's input is named
// "input" and its output "scores", so the nodes of a test have to use these two names.
struct GraphText {
  std::vector<std::string> nodes, initializers;
  std::vector<int64_t> input_dims, output_dims;
  std::string model() const {
    std::string graph;
    for (const auto& n : nodes) graph += bytes_field(1, n);
    for (const auto& t : initializers) graph += bytes_field(5, t);
    graph += bytes_field(11, value_info("input", input_dims));
    graph += bytes_field(12, value_info("scores", output_dims));
    // The graph is the last field and carries its own length, which is why cutting bytes off the
    // end leaves a length that promises more than is there.
    return int_field(1, 7) + bytes_field(7, graph);
  }
};

// --- the same operators computed directly, NCHW ---

struct Image {
  int c, h, w;
  std::vector<float> v;
  float at(int ci, int y, int x) const { return v[(ci * h + y) * w + x]; }
};

// Same order as the four numbers of an ONNX `pads` attribute for two axes: both beginnings, then
// both ends.
struct Pads {
  int top, left, bottom, right;
};

// Reference convolution with a square kernel and no dilation. `groups` must divide both channel
// counts, and `bias` needs one value per output channel.
Image conv(const Image& in, const std::vector<float>& weight, const std::vector<float>& bias, int out_c, int k,
           int stride, Pads pad, int groups, bool relu) {
  const int group_in = in.c / groups, group_out = out_c / groups;
  // Integer division drops a last step that does not fit. For the first convolution of the test,
  // 7x6 with pads {1, 0, 2, 1}, the height is (7+1+2-3)/2+1 = 4 and the width (6+0+1-3)/2+1 = 3.
  Image out{out_c, (in.h + pad.top + pad.bottom - k) / stride + 1, (in.w + pad.left + pad.right - k) / stride + 1, {}};
  out.v.resize(static_cast<size_t>(out.c * out.h * out.w));
  for (int o = 0; o < out_c; ++o)
    for (int y = 0; y < out.h; ++y)
      for (int x = 0; x < out.w; ++x) {
        float sum = bias[o];
        // An output channel sees only the input channels of its own group. In the depthwise case
        // `group_out` is 1, so output channel 3 reads input channel 3.
        const int g = o / group_out;
        for (int i = 0; i < group_in; ++i)
          for (int ky = 0; ky < k; ++ky)
            for (int kx = 0; kx < k; ++kx) {
              const int sy = y * stride + ky - pad.top, sx = x * stride + kx - pad.left;
              // Padding counts as zero, so skipping a position outside the image adds what it
              // would have added.
              if (sy < 0 || sx < 0 || sy >= in.h || sx >= in.w) continue;
              sum += weight[((o * group_in + i) * k + ky) * k + kx] * in.at(g * group_in + i, sy, sx);
            }
        out.v[(o * out.h + y) * out.w + x] = relu ? std::max(0.0f, sum) : sum;
      }
  return out;
}

// Repeatable values spread over `offset` up to `offset + scale * 22/23`. The numerators start 11,
// 2, 16, and since 37 and 23 share no factor, 23 values in a row are all different.
std::vector<float> series(size_t n, float scale, float offset) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = offset + scale * static_cast<float>((i * 37 + 11) % 23) / 23.0f;
  return v;
}

// The result is copied into a vector because the network that produced it is destroyed on return.
std::vector<float> run(const GraphText& g, const std::vector<float>& input) {
  XnnpackNetwork network(parse_onnx(g.model()));
  auto out = network.run(input);
  return {out.begin(), out.end()};
}

TEST(XnnpackNetwork, ImageGraphMatchesTheOperatorsComputedDirectly) {
  // NHWC input 1x7x6x2 -> NCHW, x*2-1, conv 2->4 3x3 stride 2, uneven padding + ReLU (fused), depthwise
  // 3x3 pad 1 (groups 4) + ReLU, added to its own input, max-pool 2x2, global average pool,
  // flatten, Gemm with transB 0, alpha and beta.
  const int H = 7, W = 6, C = 2;
  std::vector<float> nhwc = series(H * W * C, 255, 0);
  auto w1 = series(4 * 2 * 9, 0.4f, -0.2f), b1 = series(4, 0.2f, -0.1f);
  auto w2 = series(4 * 1 * 9, 0.6f, -0.3f), b2 = series(4, 0.1f, 0.0f);
  auto gw = series(4 * 3, 1.0f, -0.5f), gb = series(3, 1.0f, -0.5f);
  GraphText g;
  g.input_dims = {1, H, W, C};
  g.output_dims = {1, 3};
  // "r1" feeds both the second convolution and the Add, so its values must outlive the first use.
  // The second convolution names no kernel shape or strides: the kernel has to come from the
  // 4x1x3x3 weights and the stride defaults to 1.
  g.nodes = {
      node("Transpose", {"input"}, "t", {ints("perm", {0, 3, 1, 2})}),
      node("Mul", {"t", "two"}, "m"),
      node("Sub", {"m", "one"}, "s"),
      node("Conv", {"s", "w1", "b1"}, "c1",
           {ints("kernel_shape", {3, 3}), ints("pads", {1, 0, 2, 1}), ints("strides", {2, 2})}),
      node("Relu", {"c1"}, "r1"),
      node("Conv", {"r1", "w2", "b2"}, "c2", {ints("pads", {1, 1, 1, 1}), one("group", 4)}),
      node("Relu", {"c2"}, "r2"),
      node("Add", {"r2", "r1"}, "a"),
      node("MaxPool", {"a"}, "p", {ints("kernel_shape", {2, 2}), ints("strides", {2, 2})}),
      node("GlobalAveragePool", {"p"}, "gap"),
      node("Flatten", {"gap"}, "f", {one("axis", 1)}),
      node("Gemm", {"f", "gw", "gb"}, "scores", {real("alpha", 0.5f), real("beta", 2.0f)}),
  };
  // "two" is a scalar without dimensions and "one" holds a single element, so both ways of writing
  // a broadcast constant are exercised.
  g.initializers = {tensor("two", {}, {2.0f}), tensor("one", {1}, {1.0f}),     tensor("w1", {4, 2, 3, 3}, w1),
                    tensor("b1", {4}, b1),     tensor("w2", {4, 1, 3, 3}, w2), tensor("b2", {4}, b2),
                    tensor("gw", {4, 3}, gw),  tensor("gb", {3}, gb)};

  Image x{C, H, W, std::vector<float>(H * W * C)};
  for (int y = 0; y < H; ++y)
    for (int xx = 0; xx < W; ++xx)
      for (int c = 0; c < C; ++c) x.v[(c * H + y) * W + xx] = nhwc[(y * W + xx) * C + c] * 2 - 1;
  Image r1 = conv(x, w1, b1, 4, 3, 2, {1, 0, 2, 1}, 1, true);
  Image r2 = conv(r1, w2, b2, 4, 3, 1, {1, 1, 1, 1}, 4, true);
  for (size_t i = 0; i < r2.v.size(); ++i) r2.v[i] += r1.v[i];
  std::vector<float> pooled(4, 0.0f);
  // The sum is 4 high and 3 wide, so pooling leaves 2x1 and the third column drops out, as ONNX
  // rounds down by default.
  const int ph = r2.h / 2, pw = r2.w / 2;
  for (int c = 0; c < 4; ++c) {
    for (int y = 0; y < ph; ++y)
      for (int xx = 0; xx < pw; ++xx) {
        float m = -INFINITY;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) m = std::max(m, r2.at(c, 2 * y + dy, 2 * xx + dx));
        pooled[c] += m / static_cast<float>(ph * pw);
      }
  }
  std::vector<float> expected(3);
  for (int o = 0; o < 3; ++o) {
    expected[o] = 2.0f * gb[o];
    // With transB 0 the weights are stored input by output, 4x3, hence `i * 3 + o`.
    for (int i = 0; i < 4; ++i) expected[o] += 0.5f * pooled[i] * gw[i * 3 + o];
  }

  std::vector<float> got = run(g, nhwc);
  ASSERT_EQ(got.size(), 3u);
  // The tolerance is absolute near zero and grows with the expected value, since the two
  // computations may add in different orders.
  for (int o = 0; o < 3; ++o) EXPECT_NEAR(got[o], expected[o], 1e-3f * (1 + std::fabs(expected[o]))) << o;
}

TEST(XnnpackNetwork, GraphsItCannotRunAreRefusedByName) {
  auto gemm_only = [](std::vector<std::string> nodes, std::vector<std::string> initializers) {
    GraphText g;
    g.input_dims = {1, 4};
    g.output_dims = {1, 2};
    g.nodes = std::move(nodes);
    g.initializers = std::move(initializers);
    return g;
  };
  const std::string w = tensor("w", {2, 4}, series(8, 1, 0));
  struct Case {
    GraphText graph;
    std::string message;
  };
  // Each graph has one defect: an operator that is not supported, weights that no initializer
  // supplies, an output no node produces, an input nothing computes, and an unsupported
  // permutation.
  const std::vector<Case> cases = {
      {gemm_only({node("Softmax", {"input"}, "scores")}, {}), "scores_node (Softmax)"},
      {gemm_only({node("Gemm", {"input", "missing"}, "scores", {one("transB", 1)})}, {}), "constant 2-D weights"},
      {gemm_only({node("Gemm", {"input", "w"}, "hidden", {one("transB", 1)})}, {w}), "never computed"},
      {gemm_only({node("Gemm", {"other", "w"}, "scores", {one("transB", 1)})}, {w}), "not computed before it"},
      {gemm_only({node("Transpose", {"input"}, "scores", {ints("perm", {1, 0})})}, {}), "transpose"},
  };
  for (const auto& c : cases) {
    try {
      XnnpackNetwork network(parse_onnx(c.graph.model()));
      // A non-fatal failure, so the remaining cases still run. An exception of another type is not
      // caught here and fails the test.
      ADD_FAILURE() << "loaded; expected an error with: " << c.message;
    } catch (const ModelLoadError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  // A file cut short is no model at all.
  std::string whole = gemm_only({node("Gemm", {"input", "w"}, "scores", {one("transB", 1)})}, {w}).model();
  // The complete bytes must load first, or the refusal below could have another cause than the
  // cut.
  EXPECT_NO_THROW(XnnpackNetwork(parse_onnx(whole)));
  EXPECT_THROW(parse_onnx(whole.substr(0, whole.size() - 7)), ModelLoadError);
}

TEST(XnnpackNetwork, NodesTheOutputDoesNotNeedAreLeftOut) {
  GraphText g;
  g.input_dims = {1, 4};
  g.output_dims = {1, 2};
  g.nodes = {node("Relu", {"input"}, "unused"), node("Gemm", {"input", "w"}, "scores", {one("transB", 1)})};
  // The rows pick out elements 0 and 3. The expected -3 also shows that the unused Relu on the
  // same input did not touch it.
  g.initializers = {tensor("w", {2, 4}, {1, 0, 0, 0, 0, 0, 0, 1})};
  EXPECT_EQ(run(g, {-3, 5, 7, 9}), (std::vector<float>{-3, 9}));
}

TEST(XnnpackNetwork, ModelRefusesAnInputOfAnotherShape) {
  GraphText g;
  g.input_dims = {1, 4};
  g.output_dims = {1, 2};
  g.nodes = {node("Gemm", {"input", "w"}, "scores", {one("transB", 1)})};
  g.initializers = {tensor("w", {2, 4}, {1, 0, 0, 0, 0, 0, 0, 1})};
  const char* base = std::getenv("TRAMZO_TEST_TMP");
  auto dir = std::filesystem::path(base ? base : "/tmp") / "xnnpack";
  std::filesystem::create_directories(dir);
  const auto path = (dir / "gemm.onnx").string();
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before it is loaded.
  std::ofstream(path, std::ios::binary) << g.model();
  Model model = Model::load(path);
  Tensor out = model.run(Tensor({1, 4}, {3, 5, 7, 9}));
  EXPECT_EQ(out.shape(), (std::vector<int>{1, 2}));
  EXPECT_EQ(std::vector<float>(out.values().begin(), out.values().end()), (std::vector<float>{3, 9}));
  // Four values again, but as 4x1: the shape is compared, not just the number of elements.
  EXPECT_THROW(model.run(Tensor({4, 1}, {3, 5, 7, 9})), InferenceError);
}

}  // namespace
}  // namespace platform::inference
