/*
 * Checks that the room state declared by this client has the same shape as the one the server
 * describes when it confirms a join. The description is itself decoded as a schema object, its
 * types are indexed by id, and Matcher walks both sides together from the root type. The result
 * maps the server's type ids to the local definitions, for the room's state decoder. A mismatch
 * throws SchemaMismatchError, an unusable type id or an empty description ProtocolError.
 */
#include "platform/room/Handshake.h"

#include <cmath>
#include <string>

#include "platform/room/Errors.h"
#include "platform/room/StateDecoder.h"

namespace platform::room {
namespace {

// The records the server describes its types with.
class ReflectionField : public Schema {
 public:
  std::string name;
  std::string type;
  // Stays -1 when the server sends no reference. TypeId refuses that value, so a child field
  // without a type id ends in a ProtocolError.
  double referencedType = -1;
  const SchemaDefinition& Definition() const override { return Declared(); }
  static const SchemaDefinition& Declared() {
    static const auto d = SchemaDefinition::Make<ReflectionField>(
        "ReflectionField", {FieldOf<&ReflectionField::name>(0, "name"), FieldOf<&ReflectionField::type>(1, "type"),
                            FieldOf<&ReflectionField::referencedType>(2, "referencedType", FieldType::Number)});
    return d;
  }
};

class ReflectionType : public Schema {
 public:
  double id = 0;
  std::shared_ptr<ArraySchema<ReflectionField>> fields;
  const SchemaDefinition& Definition() const override { return Declared(); }
  static const SchemaDefinition& Declared() {
    static const auto d = SchemaDefinition::Make<ReflectionType>(
        "ReflectionType",
        {FieldOf<&ReflectionType::id>(0, "id", FieldType::Number), FieldOf<&ReflectionType::fields>(1, "fields")});
    return d;
  }
};

class Reflection : public Schema {
 public:
  std::shared_ptr<ArraySchema<ReflectionType>> types;
  double rootType = 0;
  const SchemaDefinition& Definition() const override { return Declared(); }
  static const SchemaDefinition& Declared() {
    static const auto d = SchemaDefinition::Make<Reflection>(
        "Reflection",
        {FieldOf<&Reflection::types>(0, "types"), FieldOf<&Reflection::rootType>(1, "rootType", FieldType::Number)});
    return d;
  }
};

// Ids arrive as doubles. Writing the test as !(value >= 0) also catches NaN, and 4294967295 is the
// largest value the cast can hold; 3.5 fails the floor test.
std::uint32_t TypeId(double value) {
  if (!(value >= 0) || value > 4294967295.0 || std::floor(value) != value) {
    throw ProtocolError("invalid type id in the state description");
  }
  return static_cast<std::uint32_t>(value);
}

class Matcher {
 public:
  explicit Matcher(const std::unordered_map<std::uint32_t, const ReflectionType*>& types) : types_(types) {}

  void Match(const SchemaDefinition& declared, std::uint32_t typeId) {
    const auto known = ids_.find(typeId);
    // A type met before must be paired with the same local definition; one server type cannot
    // stand for two local ones.
    if (known != ids_.end()) {
      if (known->second != &declared) {
        Fail(declared.Name() + " is described by the server as the same type as " + known->second->Name());
      }
      return;
    }
    const auto it = types_.find(typeId);
    if (it == types_.end()) Fail("the server does not describe the type of " + declared.Name());
    // Recorded before the fields are walked, so that a type which contains itself finds its own
    // entry instead of recursing without end.
    ids_[typeId] = &declared;
    const ReflectionType& server = *it->second;
    const auto serverFields = server.fields ? server.fields->ToVector() : std::vector<std::shared_ptr<ReflectionField>>{};
    for (std::size_t i = 0; i < serverFields.size(); ++i) {
      // The index is capped at 63 before the cast because a std::uint8_t would wrap: field 256
      // would be looked up as field 0. An index of 64 or more fails either way.
      const FieldDefinition* field = declared.Field(static_cast<std::uint8_t>(i < 64 ? i : 63));
      if (i >= 64 || !field) {
        Fail(declared.Name() + " has no field " + std::to_string(i) + " here; the server has \"" +
             serverFields[i]->name + "\"");
      }
    }
    // The loop above refuses fields that only the server has. This one finds those missing there,
    // compares name and type by index, and then follows child types.
    for (const auto& field : declared.Fields()) {
      const std::string where = declared.Name() + "." + field.name + " (index " + std::to_string(field.index) + ")";
      if (field.index >= serverFields.size()) Fail(where + " is missing on the server");
      const ReflectionField& theirs = *serverFields[field.index];
      if (theirs.name != field.name) Fail(where + " is named \"" + theirs.name + "\" on the server");
      const std::string_view ours = FieldTypeName(field.type);
      if (theirs.type != ours) {
        Fail(where + " is \"" + theirs.type + "\" on the server, \"" + std::string(ours) + "\" here");
      }
      if (!IsPrimitive(field.type)) Match(*field.Child(), TypeId(theirs.referencedType));
    }
  }

  std::unordered_map<std::uint32_t, const SchemaDefinition*> TakeIds() { return std::move(ids_); }

 private:
  [[noreturn]] static void Fail(const std::string& what) {
    throw SchemaMismatchError("room state schema mismatch: " + what);
  }
  const std::unordered_map<std::uint32_t, const ReflectionType*>& types_;
  std::unordered_map<std::uint32_t, const SchemaDefinition*> ids_;
};

}  // namespace

std::unordered_map<std::uint32_t, const SchemaDefinition*> CheckHandshake(const std::uint8_t* data, std::size_t size,
                                                                          const SchemaDefinition& root) {
  auto reflection = std::make_shared<Reflection>();
  StateDecoder decoder(reflection);
  decoder.Decode(data, size);
  if (!reflection->types || reflection->types->Size() == 0) {
    throw ProtocolError("the server sent no state description");
  }
  const auto types = reflection->types->ToVector();
  std::unordered_map<std::uint32_t, const ReflectionType*> byId;
  // byId holds raw pointers, which types keeps valid until this function returns. If two types
  // carry the same id, the later one replaces the earlier.
  for (const auto& type : types) byId[TypeId(type->id)] = type.get();
  Matcher matcher(byId);
  matcher.Match(root, TypeId(reflection->rootType));
  return matcher.TakeIds();
}

}  // namespace platform::room
