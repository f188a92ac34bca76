#pragma once
// RecordLayout: the description of a record struct made of Fields.h types, so that generic code
// (the store, filters, list columns, export files, the upgrade kit) can reach its fields by name
// or number. Fields are numbered from 1 in declaration order, as the tables declare them.
//
//   struct CategoryRecord { rt::String<30> Category; };
//   const rt::RecordLayout& CategoryLayout() {
//     static const rt::RecordLayout layout("CAT", {RT_FIELD(CategoryRecord, Category)});
//     return layout;
//   }
//
// A member whose name is no C++ identifier gives its name: RT_FIELD_NAMED(MasterRecord,
// Sound_Click, "Sound:Click").

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Value.h"

namespace rt {

struct FieldDecl {
  std::string name;       // without prefix: "Category", "Sound:Click"
  FieldType type;
  std::uint32_t offset;   // bytes from the start of the record
  std::uint32_t size;     // bytes
};

template <typename F>
FieldDecl MakeField(std::string_view name, std::size_t offset) {
  return FieldDecl{std::string(name), F::Type, static_cast<std::uint32_t>(offset),
                   static_cast<std::uint32_t>(sizeof(F))};
}

#define RT_FIELD(Struct, member) ::rt::MakeField<decltype(Struct::member)>(#member, offsetof(Struct, member))
#define RT_FIELD_NAMED(Struct, member, name) ::rt::MakeField<decltype(Struct::member)>(name, offsetof(Struct, member))

class RecordLayout {
 public:
  // prefix: "PAS"; fields in declaration order; length: the record's size in bytes (sizeof the
  // struct), which must equal the end of the last field (checked).
  RecordLayout(std::string prefix, std::vector<FieldDecl> fields, std::size_t length);
  // A group field (FieldType::Group) spans the bytes of the fields declared after it that lie
  // inside it; read as a whole it is a text of its bytes.
  static FieldDecl Group(std::string_view name, std::size_t offset, std::size_t size) {
    return FieldDecl{std::string(name), FieldType::Group, static_cast<std::uint32_t>(offset),
                     static_cast<std::uint32_t>(size)};
  }

  const std::string& Prefix() const { return prefix_; }
  std::size_t Length() const { return length_; }
  int Count() const { return static_cast<int>(fields_.size()); }
  const FieldDecl& Field(int number) const { return fields_.at(static_cast<std::size_t>(number - 1)); }
  // "PAS:Category" (with this prefix) or "Category", without regard to case; 0 when unknown.
  int Find(std::string_view name) const;
  // "PAS:Category"
  std::string FullName(int number) const;

  // Generic access to a record of this layout.
  Value Get(const void* record, int number) const;
  void Set(void* record, int number, const Value& v) const;   // texts are cut, numbers converted
  void Clear(void* record) const;                              // blanks and zeros
  bool IsBlankOrZero(const void* record, int number) const;
  // Copies the fields of `from` into the fields of the same name of `to`; fields of `to` that
  // `from` lacks are left as they are.
  static void CopyByName(const RecordLayout& fromLayout, const void* from, const RecordLayout& toLayout, void* to);

 private:
  std::string prefix_;
  std::vector<FieldDecl> fields_;
  std::size_t length_;
};

}  // namespace rt
