/*
 * Describes record types by their fields and keeps the listeners for field changes. A
 * SchemaDefinition builds its index table once, on construction, so that a field can be found by
 * number as well as by name. Schema keeps one signal per field name, made at the first listen().
 */
#include "platform/room/schema.h"

namespace platform::room {

std::string_view field_type_name(FieldType type) {
  switch (type) {
    case FieldType::Int8:
      return "int8";
    case FieldType::Uint8:
      return "uint8";
    case FieldType::Int16:
      return "int16";
    case FieldType::Uint16:
      return "uint16";
    case FieldType::Int32:
      return "int32";
    case FieldType::Uint32:
      return "uint32";
    case FieldType::Int64:
      return "int64";
    case FieldType::Uint64:
      return "uint64";
    case FieldType::Float32:
      return "float32";
    case FieldType::Float64:
      return "float64";
    case FieldType::Number:
      return "number";
    case FieldType::Boolean:
      return "boolean";
    case FieldType::String:
      return "string";
    case FieldType::Ref:
      return "ref";
    case FieldType::Map:
      return "map";
    case FieldType::Array:
      return "array";
  }
  // Reached only by a value outside the enum, such as one cast from a number.
  return "?";
}

bool is_primitive(FieldType type) {
  return type != FieldType::Ref && type != FieldType::Map && type != FieldType::Array;
}

SchemaDefinition::SchemaDefinition(std::string name, std::vector<FieldDefinition> fields,
                                   std::shared_ptr<Schema> (*create)())
    : name_(std::move(name)), fields_(std::move(fields)), create_(create) {
  for (const auto& field : fields_) {
    if (field.index >= 64) throw std::invalid_argument(name_ + ": field index above 63");
    // Indexes may come in any order and leave gaps: with 0 and 3 the table has four slots, and 1
    // and 2 stay null.
    if (by_index_.size() <= field.index) by_index_.resize(field.index + 1, nullptr);
    if (by_index_[field.index]) throw std::invalid_argument(name_ + ": field index declared twice");
    // Points into fields_, so that vector must not grow or be replaced afterwards.
    by_index_[field.index] = &field;
  }
}

const FieldDefinition* SchemaDefinition::field(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

ListenerId Schema::listen(std::string_view field, std::function<void(const Value&, const Value&)> listener) {
  return field_listeners_[std::string(field)].connect(std::move(listener));
}

void Schema::remove_listen(std::string_view field, ListenerId id) {
  // Looked up with find() because [] would create an empty signal for an unknown name.
  const auto it = field_listeners_.find(std::string(field));
  if (it != field_listeners_.end()) it->second.disconnect(id);
}

}  // namespace platform::room
