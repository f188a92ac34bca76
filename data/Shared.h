#pragma once
// A global that every thread reads and that one writes now and then: it is read and written
// whole under a lock, so a reader never sees half of a new value.

#include <mutex>

template <class T>
class Shared {
 public:
  T Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Set(const T& value) {
    std::lock_guard lock(mutex_);
    value_ = value;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};
