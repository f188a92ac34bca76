#pragma once
// The names that filter expressions can read, bound per thread in nested scopes.
//
// Every thread has its own stack of scopes. A window opens a BindScope when it opens and lets it
// go when it closes, so the names it bound vanish with it; a name bound while no scope is open
// lives as long as its thread. Names are looked up without regard to case from the innermost
// scope outwards, so a window may bind a name again over the one of the window that opened it,
// and the outer binding returns when the inner window closes.
//
//   rt::BindScope names;                                    // as long as the window is open
//   rt::BindRecord(AccountLayout(), &account);              // PAS:Category, PAS:Watch, ...
//   rt::Bind("LOC:ClassName", [&] { return rt::Value(className.Raw()); });
//
// A field is read where it lies each time a filter evaluates it, so a filter sees whatever
// record the buffer holds at that moment. Filters resolve names when they are compiled
// (Filter.h); a filter whose names' scope has closed since evaluates nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/core/Value.h"

namespace rt {

class RecordLayout;

// What a name stands for: a field of a record, or a variable read through its getter.
struct Binding {
  const RecordLayout* layout = nullptr;  // a field: its record's layout, the record, its number
  const void* record = nullptr;
  int field = 0;
  std::function<Value()> get;            // a variable: gives its current value
  std::weak_ptr<const void> life;        // expires when the scope holding the binding closes
};

// One scope of the calling thread: opened by the constructor as the innermost scope, closed
// with every name bound in it by the destructor. Create and destroy it on the same thread.
class BindScope {
 public:
  BindScope();
  ~BindScope();
  BindScope(const BindScope&) = delete;
  BindScope& operator=(const BindScope&) = delete;

 private:
  std::uint64_t id_;
};

// Binding in the calling thread's innermost scope; a name bound there before is replaced. A
// name is letters, digits, ':' and '_', starting with a letter or '_' ("PAS:Category"), and not
// one of the words AND, OR, NOT. Each returns false (error code BadFilter) for a name that a
// filter cannot write, a field number outside the layout or a missing record or getter.
bool Bind(std::string_view name, const RecordLayout& layout, const void* record, int field);
bool Bind(std::string_view name, std::function<Value()> get);
// Binds every field of the record under its full name ("PAS:Category").
bool BindRecord(const RecordLayout& layout, const void* record);

// The calling thread's binding of a name, innermost scope first; false when it is not bound.
bool FindBinding(std::string_view name, Binding& out);

}  // namespace rt
