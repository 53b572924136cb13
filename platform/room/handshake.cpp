/*
 * Decodes the server's description of its state types with the ordinary StateDecoder, then
 * compares it with the client's declared records. check_handshake indexes the described types by
 * id and hands them to a Matcher, which walks both sides together from the root type down. The
 * first difference throws, and the pairs of server id and declared definition gathered on the way
 * are the result.
 */
#include "platform/room/handshake.h"

#include <cmath>
#include <string>

#include "platform/room/errors.h"
#include "platform/room/state_decoder.h"

namespace platform::room {
namespace {

// The records the server describes its types with.
class ReflectionField : public Schema {
 public:
  std::string name;
  std::string type;
  // Stays -1 when the server names no child type; type_id_of refuses that value if a child type is
  // then needed.
  double referenced_type = -1;
  const SchemaDefinition& definition() const override { return declared(); }
  static const SchemaDefinition& declared() {
    // Built once, on first use. The indexes are the field numbers in the server's bytes, so
    // changing them would misread every description.
    static const auto kD = SchemaDefinition::make<ReflectionField>(
        "ReflectionField", {field_of<&ReflectionField::name>(0, "name"), field_of<&ReflectionField::type>(1, "type"),
                            field_of<&ReflectionField::referenced_type>(2, "referencedType", FieldType::Number)});
    return kD;
  }
};

class ReflectionType : public Schema {
 public:
  double id = 0;
  std::shared_ptr<ArraySchema<ReflectionField>> fields;
  const SchemaDefinition& definition() const override { return declared(); }
  static const SchemaDefinition& declared() {
    static const auto kD = SchemaDefinition::make<ReflectionType>(
        "ReflectionType",
        {field_of<&ReflectionType::id>(0, "id", FieldType::Number), field_of<&ReflectionType::fields>(1, "fields")});
    return kD;
  }
};

class Reflection : public Schema {
 public:
  std::shared_ptr<ArraySchema<ReflectionType>> types;
  // A description that leaves the root type out therefore means type 0.
  double root_type = 0;
  const SchemaDefinition& definition() const override { return declared(); }
  static const SchemaDefinition& declared() {
    static const auto kD = SchemaDefinition::make<Reflection>(
        "Reflection",
        {field_of<&Reflection::types>(0, "types"), field_of<&Reflection::root_type>(1, "rootType", FieldType::Number)});
    return kD;
  }
};

// Ids arrive as doubles: 7.0 gives 7, while 7.5, -1 and NaN throw. The test is written as !(value
// >= 0) so that NaN fails it, and it must precede the cast, which is undefined for values out of
// range.
std::uint32_t type_id_of(double value) {
  if (!(value >= 0) || value > 4294967295.0 || std::floor(value) != value) {
    throw ProtocolError("invalid type id in the state description");
  }
  return static_cast<std::uint32_t>(value);
}

// Pairs declared definitions with server type ids, depth first. It only refers to the map it is
// given, so the map and the records it points to must outlive it.
class Matcher {
 public:
  explicit Matcher(const std::unordered_map<std::uint32_t, const ReflectionType*>& types) : types_(types) {}

  void match(const SchemaDefinition& declared, std::uint32_t type_id) {
    const auto known = ids_.find(type_id);
    if (known != ids_.end()) {
      // Definitions are compared by address, so one server type cannot stand for two declared
      // records.
      if (known->second != &declared) {
        fail(declared.name() + " is described by the server as the same type as " + known->second->name());
      }
      return;
    }
    const auto it = types_.find(type_id);
    if (it == types_.end()) fail("the server does not describe the type of " + declared.name());
    // Recorded before the fields are visited, so that recursive types end: if type 3 has a child
    // of type 3, the inner call finds the entry and returns.
    ids_[type_id] = &declared;
    const ReflectionType& server = *it->second;
    const auto server_fields =
        server.fields ? server.fields->to_vector() : std::vector<std::shared_ptr<ReflectionField>>{};
    for (std::size_t i = 0; i < server_fields.size(); ++i) {
      // Clamping keeps the narrowing cast from wrapping, as index 256 would become 0. For 64 and
      // above the looked-up field is ignored, because the next test fails on the index first.
      const FieldDefinition* field = declared.field(static_cast<std::uint8_t>(i < 64 ? i : 63));
      if (i >= 64 || !field) {
        fail(declared.name() + " has no field " + std::to_string(i) + " here; the server has \"" +
             server_fields[i]->name + "\"");
      }
    }
    // The loop above refused server fields unknown here; this one refuses declared fields the
    // server lacks or describes differently. A field's position in the server's list is its index.
    for (const auto& field : declared.fields()) {
      const std::string where = declared.name() + "." + field.name + " (index " + std::to_string(field.index) + ")";
      if (field.index >= server_fields.size()) fail(where + " is missing on the server");
      const ReflectionField& theirs = *server_fields[field.index];
      if (theirs.name != field.name) fail(where + " is named \"" + theirs.name + "\" on the server");
      const std::string_view ours = field_type_name(field.type);
      if (theirs.type != ours) {
        fail(where + " is \"" + theirs.type + "\" on the server, \"" + std::string(ours) + "\" here");
      }
      // Only fields with a child type lead further down, and each needs a valid id in the
      // description.
      if (!is_primitive(field.type)) match(*field.child_definition(), type_id_of(theirs.referenced_type));
    }
  }

  // Moves the table out, so call it once, after match has returned.
  std::unordered_map<std::uint32_t, const SchemaDefinition*> take_ids() { return std::move(ids_); }

 private:
  // Must not return: match goes on to use the iterator or field that the failed test found
  // missing.
  [[noreturn]] static void fail(const std::string& what) {
    throw SchemaMismatchError("room state schema mismatch: " + what);
  }
  const std::unordered_map<std::uint32_t, const ReflectionType*>& types_;
  std::unordered_map<std::uint32_t, const SchemaDefinition*> ids_;
};

}  // namespace

std::unordered_map<std::uint32_t, const SchemaDefinition*> check_handshake(const std::uint8_t* data, std::size_t size,
                                                                           const SchemaDefinition& root) {
  auto reflection = std::make_shared<Reflection>();
  StateDecoder decoder(reflection);
  decoder.decode(data, size);
  if (!reflection->types || reflection->types->size() == 0) {
    throw ProtocolError("the server sent no state description");
  }
  // The vector shares ownership of the records, which keeps the raw pointers in by_id valid during
  // the match.
  const auto types = reflection->types->to_vector();
  std::unordered_map<std::uint32_t, const ReflectionType*> by_id;
  // If two types carry the same id, the later one replaces the earlier.
  for (const auto& type : types) by_id[type_id_of(type->id)] = type.get();
  Matcher matcher(by_id);
  matcher.match(root, type_id_of(reflection->root_type));
  return matcher.take_ids();
}

}  // namespace platform::room
