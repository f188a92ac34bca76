#pragma once
// The library's exported operations run their bodies through AtBoundary: the caller's module has
// a C++ runtime of its own, so no exception may leave the library. An operation that fails so
// (out of memory) is left undone and gives its failure value.

template <typename R, typename F>
R AtBoundary(R failed, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failed;
  }
}

template <typename F>
void AtBoundary(F&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}
