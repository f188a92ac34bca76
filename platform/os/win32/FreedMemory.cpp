// Memory the program frees is overwritten before the heap takes it back. Texts that held an
// account's field pass through many short-lived copies on their way to and from the windows (a
// value read for display, its UTF-16 form, a key built from it); the heap keeps freed blocks as
// they are, so without this each copy would stay readable in the process until the block is used
// again. Long-lived buffers are wiped where they are kept (platform/core/Secret.h); this catches
// every copy that is freed on the way.
//
// The runtime library exports these deallocation functions, and every module of the program (the
// program, its two libraries, the tests) links the runtime before the C++ library, so every
// `delete` in them, the C++ library's containers and strings included, comes here. Every module's
// `new` takes its memory from the one C runtime's malloc, which is where it goes back.
#include <malloc.h>
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <new>

void operator delete(void* p) noexcept {
  if (!p) return;
  SecureZeroMemory(p, _msize(p));
  std::free(p);
}

void operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  SecureZeroMemory(p, size);
  std::free(p);
}

void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
