/*
 * Turns variables and record fields into bindings by wrapping a getter and a setter around each,
 * so that windows read and write them alike; the bindings hold references, so the variable or
 * layout must outlive them.
 */
#include "platform/ui/Use.h"

namespace rt {

Use::Use(std::string& v, std::string name)
    : b_(detail::MakeBinding(
          std::move(name), FieldType::String, 0, [&v] { return Value(v); }, [&v](const Value& x) { v = x.ToText(); })) {}

Use::Use(int& v, std::string name)
    : b_(detail::MakeBinding(
          std::move(name), FieldType::Long, 0, [&v] { return Value(v); },
          [&v](const Value& x) { v = static_cast<int>(x.ToInteger()); })) {}

// The text "0" counts as false, so a field holding it reads as it would from the number.
Use::Use(bool& v, std::string name)
    : b_(detail::MakeBinding(
          std::move(name), FieldType::Byte, 0, [&v] { return Value(v ? 1 : 0); },
          [&v](const Value& x) { v = x.IsTrue() && x.ToText() != "0"; })) {}

Use UseField(const RecordLayout& layout, std::function<void*()> record, int field) {
  if (field < 1 || field > layout.Count()) return Use();
  const FieldDecl& f = layout.Field(field);
  // A CString keeps one byte for its terminator: a field of 20 bytes takes 19 characters.
  std::size_t size = (f.type == FieldType::String || f.type == FieldType::Group) ? f.size
                     : f.type == FieldType::CString                            ? f.size - 1
                                                                               : 0;
  const RecordLayout* l = &layout;
  // The buffer is asked for at each read and write, never kept, so each call gets the current one.
  return Use(detail::MakeBinding(
      layout.FullName(field), f.type, size, [l, record, field] { return l->Get(record(), field); },
      [l, record, field](const Value& v) { l->Set(record(), field, v); }));
}

Use UseField(const RecordLayout& layout, std::function<void*()> record, std::string_view field) {
  return UseField(layout, std::move(record), layout.Find(field));
}

Use UseFunctions(std::string name, FieldType type, std::function<Value()> get,
                 std::function<void(const Value&)> set) {
  return Use(detail::MakeBinding(std::move(name), type, 0, std::move(get), std::move(set)));
}

}  // namespace rt
