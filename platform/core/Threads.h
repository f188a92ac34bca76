#pragma once
// Thread identities and per-thread data.
//
// Runtime threads are numbered 1 to 64 (1 is the frame's); the window runtime assigns the number
// when it starts a thread (AdoptThreadNumber) and releases it when the thread ends. Data declared
// "per thread" (record buffers and open states of the program's tables, Q:WIN, ...) is kept in a
// PerThread<T>, which gives every thread its own T, created on first use and discarded when the
// runtime thread ends, so a later thread with the same number starts with fresh data.

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace rt {

constexpr int MaxThreads = 64;

// The calling thread's runtime number (1..64), or 0 when the runtime did not start it.
int ThisThread();
// Used by the window runtime when it starts or adopts a thread; 0 gives the number back.
void AdoptThreadNumber(int number);

// A key that tells threads apart: the runtime number, or a unique negative key for a thread that
// the runtime did not start (a test's helper thread, a system callback thread).
int ThreadKey();

class PerThreadBase {
 public:
  PerThreadBase();
  virtual ~PerThreadBase();
  PerThreadBase(const PerThreadBase&) = delete;
  PerThreadBase& operator=(const PerThreadBase&) = delete;
  // Discards the data of one thread.
  virtual void Discard(int threadKey) = 0;
};

// Called by the window runtime when a thread ends: discards its data in every PerThread object.
void DiscardThreadData(int threadKey);

template <typename T>
class PerThread : public PerThreadBase {
 public:
  // `make` creates a thread's T on its first use (default: value-initialised).
  PerThread() : make_([] { return std::make_unique<T>(); }) {}
  explicit PerThread(std::function<std::unique_ptr<T>()> make) : make_(std::move(make)) {}

  T& Get() { return For(ThreadKey()); }
  T& operator*() { return Get(); }
  T* operator->() { return &Get(); }

  T& For(int threadKey) {
    std::lock_guard lock(mutex_);
    auto& slot = data_[threadKey];
    if (!slot) slot = make_();
    return *slot;
  }

  // The thread's T when it has one, else nullptr (none is made).
  T* Find(int threadKey) {
    std::lock_guard lock(mutex_);
    auto it = data_.find(threadKey);
    return it == data_.end() ? nullptr : it->second.get();
  }

  void Discard(int threadKey) override {
    std::unique_ptr<T> gone;
    std::lock_guard lock(mutex_);
    auto it = data_.find(threadKey);
    if (it == data_.end()) return;
    gone = std::move(it->second);
    data_.erase(it);
  }

 private:
  std::function<std::unique_ptr<T>()> make_;
  std::mutex mutex_;
  std::unordered_map<int, std::unique_ptr<T>> data_;
};

}  // namespace rt
