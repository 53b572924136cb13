/*
 * Turns the bytes of an ONNX file into an OnnxGraph with a small protobuf reader of its own.
 * parse_onnx finds the graph message and hands each nested message to its parse function, which
 * wraps the bytes in a new Reader and loops over next(). After each next() the field's payload has
 * to be read or skipped, or the following key would be read from the wrong place. Fields may come
 * in any order, so checks that need several of them wait until the loop has ended. Malformed input
 * ends in ModelLoadError.
 */
#include "platform/inference/onnx_graph.h"

#include <cstring>

#include "platform/inference/inference_errors.h"

namespace platform::inference {

namespace {

// Field numbers of onnx.proto that are read here.
namespace field {
constexpr uint32_t kModelGraph = 7;
constexpr uint32_t kGraphNode = 1, kGraphInitializer = 5, kGraphInput = 11, kGraphOutput = 12;
constexpr uint32_t kNodeInput = 1, kNodeOutput = 2, kNodeName = 3, kNodeOpType = 4, kNodeAttribute = 5;
constexpr uint32_t kAttributeName = 1, kAttributeFloat = 2, kAttributeInt = 3, kAttributeString = 4;
constexpr uint32_t kAttributeTensor = 5;
constexpr uint32_t kAttributeFloats = 7, kAttributeInts = 8;
constexpr uint32_t kTensorDims = 1, kTensorDataType = 2, kTensorFloatData = 4, kTensorName = 8, kTensorRawData = 9;
constexpr uint32_t kTensorDataLocation = 14;
constexpr uint32_t kValueName = 1, kValueType = 2, kTypeTensor = 1, kTensorTypeShape = 2, kShapeDim = 1;
constexpr uint32_t kDimValue = 1;
}  // namespace field

constexpr int64_t kFloatType = 1;
// The low three bits of a field key, telling how its payload is laid out. Values without a name
// here can still turn up in a file; skip() refuses them.
enum class Wire : uint32_t { Varint = 0, Fixed64 = 1, Bytes = 2, Fixed32 = 5 };

// One protobuf message, read field by field.
class Reader {
 public:
  // Keeps a view and copies nothing, so the bytes must outlive the Reader and the views it
  // returns.
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool next() {
    if (pos_ >= bytes_.size()) return false;
    // The key holds the field number above three bits of wire type: 0x3a is 58 = 7 * 8 + 2, so
    // field 7 with wire type Bytes.
    const uint64_t key = varint();
    field_ = static_cast<uint32_t>(key >> 3);
    wire_ = static_cast<Wire>(key & 7);
    return true;
  }
  uint32_t field() const { return field_; }
  Wire wire() const { return wire_; }

  // Seven bits per byte, lowest group first, with the top bit set while more follow: ac 02 gives
  // 44 + (2 << 7) = 300. At most ten bytes are read; a tenth that still asks for more fails.
  // Negative integers arrive as their 64-bit two's complement, which callers get back by casting
  // to int64_t.
  uint64_t varint() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos_ >= bytes_.size()) fail();
      const auto byte = static_cast<uint8_t>(bytes_[pos_++]);
      value |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return value;
    }
    fail();
  }
  std::string_view bytes() {
    const uint64_t length = varint();
    // Compares with what is left instead of adding to pos_, so a huge length cannot wrap around
    // and pass.
    if (length > bytes_.size() - pos_) fail();
    std::string_view out = bytes_.substr(pos_, length);
    pos_ += length;
    return out;
  }
  float fixed32_float() {
    if (bytes_.size() - pos_ < 4) fail();
    float value;
    std::memcpy(&value, bytes_.data() + pos_, 4);  // little endian, as every target is
    pos_ += 4;
    return value;
  }
  // Moves past the payload of a field nobody wants, which keeps unknown fields from breaking the
  // parse. It relies on wire_ from the last next(), so it must be called before any of that
  // payload is read.
  void skip() {
    switch (wire_) {
      case Wire::Varint:
        varint();
        return;
      case Wire::Bytes:
        bytes();
        return;
      case Wire::Fixed64:
        advance(8);
        return;
      case Wire::Fixed32:
        advance(4);
        return;
    }
    fail();
  }
  // A repeated integer field, packed or one value per field.
  void append_ints(std::vector<int64_t>& out) {
    if (wire_ != Wire::Bytes) {
      out.push_back(static_cast<int64_t>(varint()));
      return;
    }
    // A packed payload is bare values without keys, so this loop watches the position itself and
    // does not call next(). The payload 02 03 appends 2 and 3.
    Reader packed(bytes());
    while (packed.pos_ < packed.bytes_.size()) out.push_back(static_cast<int64_t>(packed.varint()));
  }
  void append_floats(std::vector<float>& out) {
    if (wire_ != Wire::Bytes) {
      out.push_back(fixed32_float());
      return;
    }
    // Packed floats are four bytes each; a remainder of one to three bytes fails in fixed32_float.
    Reader packed(bytes());
    while (packed.pos_ < packed.bytes_.size()) out.push_back(packed.fixed32_float());
  }

 private:
  [[noreturn]] static void fail() { throw ModelLoadError("the file is not a readable ONNX model"); }
  void advance(size_t count) {
    if (bytes_.size() - pos_ < count) fail();
    pos_ += count;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
  uint32_t field_ = 0;
  Wire wire_ = Wire::Varint;
};

// Reads a constant, taking its values from the float list or the raw bytes, and accepts it only
// when their number matches the dimensions. The name goes out through `name`, as the graph files
// constants under it.
OnnxTensor parse_tensor(std::string_view bytes, std::string* name) {
  OnnxTensor tensor;
  int64_t type = 0;
  std::string_view raw;
  bool external = false;
  Reader r(bytes);
  while (r.next()) {
    switch (r.field()) {
      case field::kTensorDims:
        r.append_ints(tensor.dims);
        break;
      case field::kTensorDataType:
        type = static_cast<int64_t>(r.varint());
        break;
      case field::kTensorFloatData:
        r.append_floats(tensor.values);
        break;
      case field::kTensorName:
        *name = r.bytes();
        break;
      case field::kTensorRawData:
        raw = r.bytes();
        break;
      case field::kTensorDataLocation:
        external = r.varint() != 0;
        break;
      default:
        r.skip();
    }
  }
  const std::string label = name->empty() ? "a constant" : "constant " + *name;
  // A tensor that states no type keeps 0 and is refused here as well.
  if (type != kFloatType) throw ModelLoadError(label + " is not 32-bit float");
  if (external) throw ModelLoadError(label + " is stored outside the model file");
  if (!raw.empty()) {
    if (raw.size() % 4) throw ModelLoadError(label + " has a partial value");
    // Raw bytes replace whatever the float list gave. 24 raw bytes make 6 values, which fits
    // dimensions {2, 3}.
    tensor.values.resize(raw.size() / 4);
    std::memcpy(tensor.values.data(), raw.data(), raw.size());
  }
  // Without dimensions the count stays 1, so a scalar must hold exactly one value.
  size_t count = 1;
  for (int64_t d : tensor.dims) {
    if (d < 0) throw ModelLoadError(label + " has a negative dimension");
    count *= static_cast<size_t>(d);
  }
  if (count != tensor.values.size()) throw ModelLoadError(label + " holds the wrong number of values");
  return tensor;
}

OnnxAttribute parse_attribute(std::string_view bytes, std::string& name) {
  OnnxAttribute attribute;
  Reader r(bytes);
  while (r.next()) {
    switch (r.field()) {
      case field::kAttributeName:
        name = r.bytes();
        break;
      case field::kAttributeFloat:
        attribute.f = r.fixed32_float();
        break;
      case field::kAttributeInt:
        attribute.i = static_cast<int64_t>(r.varint());
        break;
      case field::kAttributeString:
        attribute.s = r.bytes();
        break;
      case field::kAttributeTensor: {
        // The tensor's own name is dropped; the attribute is known by the name read from its own
        // message.
        std::string unused;
        attribute.t = parse_tensor(r.bytes(), &unused);
        attribute.has_tensor = true;
        break;
      }
      case field::kAttributeFloats:
        r.append_floats(attribute.floats);
        break;
      case field::kAttributeInts:
        r.append_ints(attribute.ints);
        break;
      default:
        r.skip();
    }
  }
  return attribute;
}

// Inputs and outputs are appended in file order, which matters because an ONNX operator tells its
// operands apart by position.
OnnxNode parse_node(std::string_view bytes) {
  OnnxNode node;
  Reader r(bytes);
  while (r.next()) {
    switch (r.field()) {
      case field::kNodeInput:
        node.inputs.emplace_back(r.bytes());
        break;
      case field::kNodeOutput:
        node.outputs.emplace_back(r.bytes());
        break;
      case field::kNodeName:
        node.name = r.bytes();
        break;
      case field::kNodeOpType:
        node.op_type = r.bytes();
        break;
      case field::kNodeAttribute: {
        std::string name;
        OnnxAttribute attribute = parse_attribute(r.bytes(), name);
        // Stored only once the attribute is fully parsed, since its name is part of the same
        // message. A repeated name keeps the last one.
        node.attributes[name] = std::move(attribute);
        break;
      }
      default:
        r.skip();
    }
  }
  return node;
}

// Walks down four nested messages: type, tensor type, shape, dimension. A type without a shape
// gives an empty list, the same as a scalar.
std::vector<int64_t> parse_shape(std::string_view type_bytes) {
  std::vector<int64_t> dims;
  Reader type(type_bytes);
  while (type.next()) {
    if (type.field() != field::kTypeTensor) {
      type.skip();
      continue;
    }
    Reader tensor(type.bytes());
    while (tensor.next()) {
      if (tensor.field() != field::kTensorTypeShape) {
        tensor.skip();
        continue;
      }
      Reader shape(tensor.bytes());
      while (shape.next()) {
        if (shape.field() != field::kShapeDim) {
          shape.skip();
          continue;
        }
        // Stays -1 when the dimension states no number, as with a symbolic batch size: a shape of
        // (N, 3) becomes {-1, 3}.
        int64_t value = -1;
        Reader dim(shape.bytes());
        while (dim.next()) {
          if (dim.field() == field::kDimValue) {
            value = static_cast<int64_t>(dim.varint());
          } else {
            dim.skip();
          }
        }
        dims.push_back(value);
      }
    }
  }
  return dims;
}

OnnxValueInfo parse_value_info(std::string_view bytes) {
  OnnxValueInfo info;
  Reader r(bytes);
  while (r.next()) {
    if (r.field() == field::kValueName) {
      info.name = r.bytes();
    } else if (r.field() == field::kValueType) {
      info.dims = parse_shape(r.bytes());
    } else {
      r.skip();
    }
  }
  return info;
}

}  // namespace

// The fallback covers only a missing attribute. One that is present but holds another kind of
// value gives its `i` field as it stands; the other getters work the same way with their own
// fields.
int64_t OnnxNode::int_attribute(const std::string& key, int64_t fallback) const {
  auto it = attributes.find(key);
  return it == attributes.end() ? fallback : it->second.i;
}

float OnnxNode::float_attribute(const std::string& key, float fallback) const {
  auto it = attributes.find(key);
  return it == attributes.end() ? fallback : it->second.f;
}

std::string OnnxNode::string_attribute(const std::string& key, const std::string& fallback) const {
  auto it = attributes.find(key);
  return it == attributes.end() ? fallback : it->second.s;
}

std::vector<int64_t> OnnxNode::ints_attribute(const std::string& key, std::vector<int64_t> fallback) const {
  auto it = attributes.find(key);
  return it == attributes.end() ? fallback : it->second.ints;
}

// Works in two passes, first finding the graph among the model's fields, then reading the graph's
// own fields. `bytes` has to stay alive for the whole call, as the nested readers look straight
// into it.
OnnxGraph parse_onnx(std::string_view bytes) {
  std::string_view graph_bytes;
  bool has_graph = false;
  Reader model(bytes);
  while (model.next()) {
    if (model.field() == field::kModelGraph && model.wire() == Wire::Bytes) {
      // If the field is repeated, the last graph is the one used.
      graph_bytes = model.bytes();
      has_graph = true;
    } else {
      model.skip();
    }
  }
  if (!has_graph) throw ModelLoadError("the file holds no ONNX graph");

  OnnxGraph graph;
  std::vector<OnnxValueInfo> inputs;
  Reader r(graph_bytes);
  while (r.next()) {
    switch (r.field()) {
      case field::kGraphNode:
        // Nodes keep the order of the file, which ONNX requires to be one where each node comes
        // after those it depends on.
        graph.nodes.push_back(parse_node(r.bytes()));
        break;
      case field::kGraphInitializer: {
        std::string name;
        OnnxTensor tensor = parse_tensor(r.bytes(), &name);
        // Filed by name, the way nodes refer to their inputs; a later constant of the same name
        // replaces the earlier one.
        graph.constants[name] = std::move(tensor);
        break;
      }
      case field::kGraphInput:
        inputs.push_back(parse_value_info(r.bytes()));
        break;
      case field::kGraphOutput:
        graph.outputs.push_back(parse_value_info(r.bytes()));
        break;
      default:
        r.skip();
    }
  }
  // A file may list its constants among the inputs too, and only the others have to be supplied by
  // the caller. With inputs x and w and a constant w, just x remains. This waits until the whole
  // graph is read because a constant may come after the input that names it.
  for (auto& input : inputs) {
    if (!graph.constants.count(input.name)) graph.inputs.push_back(std::move(input));
  }
  return graph;
}

}  // namespace platform::inference
