#pragma once
// A window handle inside a record (a queue row) is pointer-sized. Its record layout describes it
// as the unsigned numbers its bytes hold: one ULONG in a 32-bit program; in a 64-bit one the low
// half under the field's own name and the high half as "<name>_HIGH" (the system keeps window
// handles within 32 bits, so generic code that reads the field by name sees the whole value).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Layout.h"
#include "platform/os/Desktop.h"

inline void AddHandleFields(std::vector<rt::FieldDecl>& fields, std::string_view name, std::size_t offset) {
  static_assert(sizeof(rt::os::WindowHandle) == 4 || sizeof(rt::os::WindowHandle) == 8);
  fields.push_back(rt::MakeField<rt::ULong>(name, offset));
  if constexpr (sizeof(rt::os::WindowHandle) == 8) {
    fields.push_back(rt::MakeField<rt::ULong>(std::string(name) + "_HIGH", offset + 4));
  }
}
