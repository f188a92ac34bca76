#pragma once
// The test allocator of HeapWatch.h: replaces the global operator new and delete of the test
// program (native builds only). Include it in exactly one source file of the program. Blocks come
// from malloc and go back with free, so AddressSanitizer goes on checking them; every block is
// noted when it is made and looked at just before it is freed.

#ifndef _WIN32

#include <malloc.h>

#include <cstdlib>
#include <new>

#include "tests/support/HeapWatch.h"

namespace {
const bool heapWatchInstalled = (rt::test::WatchState().installed = true, true);
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  rt::test::NoteNewBlock(p, size);
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  void* p = std::malloc(size ? size : 1);
  if (p) rt::test::NoteNewBlock(p, size);
  return p;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

void operator delete(void* p) noexcept {
  if (!p) return;
  rt::test::NoteFreedBlock(p, malloc_usable_size(p));
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

#endif
