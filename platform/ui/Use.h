#pragma once
// Use bindings: what a control shows and where its edits go. A control is bound to a field of a
// record (a RecordLayout field of a buffer, reached through a function so that per-thread record
// buffers resolve on the window's own thread) or to a variable. The window shows the bound value
// through the control's picture after each event (automatic redisplay) and takes the control's
// contents back into it when the control is accepted or the program calls Window::Update.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/core/Value.h"

namespace rt {

class UseBinding {
 public:
  virtual ~UseBinding() = default;
  virtual Value Get() const = 0;
  virtual void Set(const Value& v) = 0;
  // "PAS:Category" for a field, the name given for a variable.
  virtual std::string Name() const = 0;
  // The field's type (for default pictures and numeric checks).
  virtual FieldType Type() const = 0;
  // Bytes of a text field (0 for numbers and unbounded texts).
  virtual std::size_t Size() const = 0;
};

// A binding, shared by the declarations and windows that use it.
class Use {
 public:
  Use() = default;
  explicit Use(std::shared_ptr<UseBinding> b) : b_(std::move(b)) {}

  // Variables of the field types, std::string, int and bool.
  template <std::size_t N>
  Use(String<N>& v, std::string name = {});
  template <std::size_t N>
  Use(CString<N>& v, std::string name = {});
  template <typename T, FieldType K>
  Use(Scalar<T, K>& v, std::string name = {});
  Use(std::string& v, std::string name = {});
  Use(int& v, std::string name = {});
  Use(bool& v, std::string name = {});

  explicit operator bool() const { return b_ != nullptr; }
  UseBinding* operator->() const { return b_.get(); }
  UseBinding& operator*() const { return *b_; }
  const std::shared_ptr<UseBinding>& Shared() const { return b_; }

 private:
  std::shared_ptr<UseBinding> b_;
};

// A field of a record: `record` returns the buffer to use (the calling thread's, for tables with
// one buffer per thread); `field` is its number in the layout, from 1.
Use UseField(const RecordLayout& layout, std::function<void*()> record, int field);
// The same by name ("PAS:Category" or "Category"); an unknown name gives an empty Use.
Use UseField(const RecordLayout& layout, std::function<void*()> record, std::string_view field);
// A binding through two functions.
Use UseFunctions(std::string name, FieldType type, std::function<Value()> get,
                 std::function<void(const Value&)> set);

// ---- implementation of the variable bindings ----

namespace detail {

template <typename Getter, typename Setter>
class FunctionBinding final : public UseBinding {
 public:
  FunctionBinding(std::string name, FieldType type, std::size_t size, Getter get, Setter set)
      : name_(std::move(name)), type_(type), size_(size), get_(std::move(get)), set_(std::move(set)) {}
  Value Get() const override { return get_(); }
  void Set(const Value& v) override { set_(v); }
  std::string Name() const override { return name_; }
  FieldType Type() const override { return type_; }
  std::size_t Size() const override { return size_; }

 private:
  std::string name_;
  FieldType type_;
  std::size_t size_;
  Getter get_;
  Setter set_;
};

template <typename Getter, typename Setter>
std::shared_ptr<UseBinding> MakeBinding(std::string name, FieldType type, std::size_t size, Getter get, Setter set) {
  return std::make_shared<FunctionBinding<Getter, Setter>>(std::move(name), type, size, std::move(get), std::move(set));
}

}  // namespace detail

template <std::size_t N>
Use::Use(String<N>& v, std::string name)
    : b_(detail::MakeBinding(
          std::move(name), FieldType::String, N, [&v] { return Value(std::string(v.Raw())); },
          [&v](const Value& x) { v = x.ToText(); })) {}

template <std::size_t N>
Use::Use(CString<N>& v, std::string name)
    : b_(detail::MakeBinding(
          std::move(name), FieldType::CString, N - 1, [&v] { return Value(std::string(v.View())); },
          [&v](const Value& x) { v = x.ToText(); })) {}

template <typename T, FieldType K>
Use::Use(Scalar<T, K>& v, std::string name)
    : b_(detail::MakeBinding(
          std::move(name), K, 0,
          [&v] {
            if constexpr (std::is_floating_point_v<T>) return Value(static_cast<double>(v.Get()));
            else return Value(static_cast<std::int64_t>(v.Get()));
          },
          [&v](const Value& x) {
            if constexpr (std::is_floating_point_v<T>) v = static_cast<T>(x.ToReal());
            else v = static_cast<T>(x.ToInteger());
          })) {}

}  // namespace rt
