/*
 * Turns a record's member pointer into a FieldDefinition whose get and set carry values between
 * the typed member and the type-erased Value. The lambdas capture nothing, so they convert to the
 * plain function pointers FieldDefinition stores. They cast the record to the member's owner
 * unchecked, so a definition may be used only with records of its own type.
 */
#pragma once
// Template definitions for Schema.h (included at its end).

namespace platform::room {

template <class T>
T value_as(const Value& value) {
  // bool is an arithmetic type too, so it needs its own branch first; here an integer 2 gives
  // true.
  if constexpr (std::is_same_v<T, bool>) {
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i != 0;
    return false;
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<T>(*i);
    // The cast drops the fraction for integer targets, so 3.9 read as an int gives 3.
    if (const auto* d = std::get_if<double>(&value)) return static_cast<T>(*d);
    if (const auto* b = std::get_if<bool>(&value)) return static_cast<T>(*b);
    return T{};
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
  } else {
    static_assert(detail::IsShared<T>::value, "ValueAs reads arithmetic, text or shared_ptr values");
    using Element = typename detail::IsShared<T>::element_type;
    // The cast is checked at run time: a reference to some other Ref subclass gives null.
    if (const auto* r = std::get_if<std::shared_ptr<Ref>>(&value)) return std::dynamic_pointer_cast<Element>(*r);
    return nullptr;
  }
}

template <auto Member>
FieldDefinition field_of(std::uint8_t index, std::string name, std::optional<FieldType> type) {
  using Traits = detail::MemberOf<decltype(Member)>;
  using Owner = typename Traits::owner_type;
  using T = typename Traits::member_type;
  FieldDefinition field;
  field.index = index;
  field.name = std::move(name);
  field.get = [](const Schema& record) -> Value {
    const T& member = static_cast<const Owner&>(record).*Member;
    if constexpr (detail::IsShared<T>::value) {
      return std::shared_ptr<Ref>(member);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return member;
    } else if constexpr (std::is_same_v<T, bool>) {
      return member;
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<double>(member);
    } else {
      return static_cast<std::int64_t>(member);
    }
  };
  field.set = [](Schema& record, Value value) {
    T& member = static_cast<Owner&>(record).*Member;
    if constexpr (detail::IsShared<T>::value) {
      using Element = typename detail::IsShared<T>::element_type;
      if (auto* r = std::get_if<std::shared_ptr<Ref>>(&value)) {
        member = std::static_pointer_cast<Element>(std::move(*r));
      } else {
        // A Value without a reference, such as the empty one a delete passes, detaches the child.
        member = nullptr;
      }
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (auto* s = std::get_if<std::string>(&value))
        member = std::move(*s);
      else
        member.clear();
    } else {
      member = value_as<T>(value);
    }
  };
  if constexpr (detail::IsShared<T>::value) {
    using Element = typename detail::IsShared<T>::element_type;
    using Collection = detail::CollectionTraits<Element>;
    if constexpr (Collection::kIsCollection) {
      field.type = Collection::kType;
      // Stores the function's address without calling it, so a record type can have children of
      // its own type without re-entering its own static initialisation.
      field.child = &Collection::item_type::declared;
    } else {
      static_assert(std::is_base_of_v<Schema, Element>, "a shared_ptr field holds a record or a collection");
      field.type = FieldType::Ref;
      field.child = &Element::declared;
    }
    field.create = []() -> std::shared_ptr<Ref> { return std::make_shared<Element>(); };
  } else {
    // value_or evaluates its argument even when an override is given, so the member's C++ type
    // must be a supported one regardless.
    field.type = type.value_or(detail::primitive_type_of<T>());
  }
  return field;
}

}  // namespace platform::room
