#pragma once
// The parts of an ONNX model file a float inference network needs: its nodes in order, the float
// constants (initializers and Constant nodes) and the shapes of its inputs and outputs. Read
// straight from the protobuf wire format, so no protobuf library has to be built for the phone.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::inference {

struct OnnxTensor {
  std::vector<int64_t> dims;
  std::vector<float> values;
};

struct OnnxAttribute {
  int64_t i = 0;
  float f = 0;
  std::string s;
  std::vector<int64_t> ints;
  std::vector<float> floats;
  OnnxTensor t;
  bool has_tensor = false;
};

struct OnnxNode {
  std::string op_type;
  std::string name;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::map<std::string, OnnxAttribute> attributes;

  // The integer attribute `key`, or `fallback` when the node has none.
  int64_t int_attribute(const std::string& key, int64_t fallback) const;
  float float_attribute(const std::string& key, float fallback) const;
  std::string string_attribute(const std::string& key, const std::string& fallback) const;
  std::vector<int64_t> ints_attribute(const std::string& key, std::vector<int64_t> fallback) const;
};

struct OnnxValueInfo {
  std::string name;
  std::vector<int64_t> dims;  // -1 for a dimension without a fixed size
};

struct OnnxGraph {
  std::vector<OnnxNode> nodes;
  std::map<std::string, OnnxTensor> constants;
  std::vector<OnnxValueInfo> inputs;  // without the initializers some exporters list as inputs
  std::vector<OnnxValueInfo> outputs;
};

// Parses a model file's bytes. Throws ModelLoadError when they are not a readable ONNX model or
// hold a constant in a form other than 32-bit floats stored in the file itself.
OnnxGraph parse_onnx(std::string_view bytes);

}  // namespace platform::inference
