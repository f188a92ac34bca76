#include "platform/os/fake/FakeProgramCopies.h"

#include <map>
#include <thread>

namespace rt::os {

namespace {

// The names claimed in this process, with the copy that holds each and what it does when called.
struct Claims {
  std::mutex mutex;
  std::map<std::string, std::pair<const FakeProgramCopies*, std::function<void()>>, std::less<>> held;
};

Claims& TheClaims() {
  static auto* claims = new Claims;  // never destroyed: copies may be released late
  return *claims;
}

}  // namespace

FakeProgramCopies::~FakeProgramCopies() { Release(); }

bool FakeProgramCopies::Claim(std::string_view name) {
  Claims& c = TheClaims();
  bool claimed = false;
  {
    std::lock_guard lock(c.mutex);
    if (c.held.find(name) == c.held.end()) {
      c.held.emplace(std::string(name), std::make_pair(this, std::function<void()>()));
      claimed = true;
    }
  }
  std::lock_guard lock(mutex_);
  calls_.push_back((claimed ? "Claimed " : "Claim ") + std::string(name));
  return claimed;
}

bool FakeProgramCopies::CallRunningCopy(std::string_view name) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back("Call " + std::string(name));
  }
  std::function<void()> called;
  {
    Claims& c = TheClaims();
    std::lock_guard lock(c.mutex);
    auto it = c.held.find(name);
    if (it == c.held.end()) return false;
    called = it->second.second;
  }
  // The running copy hears of it on a thread of its own, as from another process.
  if (called) std::thread(called).detach();
  return true;
}

void FakeProgramCopies::OnCalled(std::function<void()> called) {
  Claims& c = TheClaims();
  std::lock_guard lock(c.mutex);
  for (auto& [name, holder] : c.held)
    if (holder.first == this) holder.second = called;
}

void FakeProgramCopies::Release() {
  Claims& c = TheClaims();
  bool held = false;
  {
    std::lock_guard lock(c.mutex);
    for (auto it = c.held.begin(); it != c.held.end();) {
      if (it->second.first == this) {
        it = c.held.erase(it);
        held = true;
      } else {
        ++it;
      }
    }
  }
  if (!held) return;
  std::lock_guard lock(mutex_);
  calls_.push_back("Release");
}

std::vector<std::string> FakeProgramCopies::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace rt::os
