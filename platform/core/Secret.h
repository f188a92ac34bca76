#pragma once
// Text that holds a secret (a master password, an account's password or fields, a composed
// Send): a std::string whose storage is overwritten whenever the text leaves it: when the
// object is destroyed or cleared, and when it grows into a new buffer (the old one is wiped
// before it is freed). Copy a secret only into another SecretString; a std::string made from it
// is not wiped. Fixed-size record buffers that hold secrets are wiped in place with WipeBytes.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Crypto.h"

namespace rt {

// Overwrites `size` bytes at `data` so that the compiler cannot drop the write.
inline void WipeBytes(void* data, std::size_t size) {
  if (data && size) os::Wipe(data, size);
}

// Frees through operator delete after overwriting the block.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept {
    WipeBytes(p, n * sizeof(T));
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

class SecretString : public std::basic_string<char, std::char_traits<char>, WipingAllocator<char>> {
  using Base = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

 public:
  using Base::Base;
  SecretString() = default;
  explicit SecretString(std::string_view text) : Base(text.data(), text.size()) {}
  SecretString(const SecretString&) = default;
  SecretString(SecretString&& other) noexcept : Base(std::move(other)) { other.WipeStorage(); }
  SecretString& operator=(const SecretString& other) {
    Base::operator=(other);
    return *this;
  }
  SecretString& operator=(SecretString&& other) noexcept {
    WipeStorage();
    Base::operator=(std::move(other));
    other.WipeStorage();
    return *this;
  }
  SecretString& operator=(std::string_view text) {
    Base::assign(text.data(), text.size());
    return *this;
  }
  // A short text lives inside the object itself, where no allocator sees it go.
  ~SecretString() { WipeStorage(); }

  // Empties the text and overwrites every byte it used.
  void clear() noexcept {
    WipeStorage();
    Base::clear();
  }

  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }

 private:
  void WipeStorage() noexcept { WipeBytes(Base::data(), Base::capacity()); }
};

// A vector whose storage is overwritten before it is freed (when it grows or goes).
template <class T>
using SecretVector = std::vector<T, WipingAllocator<T>>;

// Overwrites the whole storage of an ordinary string (the room past its end too: a shorter text
// assigned later leaves the rest of a longer one there) and empties it. For strings that generic
// code fills (a control's text, a key image) where a SecretString cannot be used.
template <class Char>
void WipeText(std::basic_string<Char>& text) noexcept {
  WipeBytes(text.data(), text.capacity() * sizeof(Char));
  text.clear();
}

// Puts a text into a string whose old text may be a secret: a string that must grow for it has
// its old storage overwritten before it is freed (a plain assignment would free it as it is).
template <class Char>
void AssignText(std::basic_string<Char>& to, std::basic_string_view<Char> from) {
  if (from.size() > to.capacity()) {
    std::basic_string<Char> grown;
    grown.reserve(from.size());
    grown.assign(from.data(), from.size());
    WipeText(to);
    to.swap(grown);
    return;
  }
  to.assign(from.data(), from.size());
}
inline void AssignText(std::string& to, std::string_view from) { AssignText<char>(to, from); }

// ---- What the program keeps: wiped at log-off and at the end
// A part of the program that keeps secrets beyond the moment it needs them (record buffers,
// caches of decoded pages, lists of rows, the clipboard's text) adds a routine that overwrites
// them, once, when it first keeps any. The frame runs every routine on its own thread when the
// user has logged off and the other threads have closed their windows and ended, and when the
// program ends. A routine wipes the calling thread's own per-thread data and the process's data
// that no thread is using; a thread's own data is wiped as it ends.
void AddSecretWipe(void (*wipe)());
void WipeKeptSecrets();

}  // namespace rt
