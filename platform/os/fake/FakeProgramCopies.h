#pragma once
// Program copies within one process, for native builds and tests: each FakeProgramCopies object
// stands for one copy of the program, and all objects share one table of claimed names, so two
// objects (two copies) claiming one name behave like two processes would. The process's own
// stand-in (SystemProgramCopies natively) is one more such object.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/ProgramCopies.h"

namespace rt::os {

class FakeProgramCopies final : public ProgramCopies {
 public:
  FakeProgramCopies() = default;
  ~FakeProgramCopies() override;
  FakeProgramCopies(const FakeProgramCopies&) = delete;
  FakeProgramCopies& operator=(const FakeProgramCopies&) = delete;

  bool Claim(std::string_view name) override;
  bool CallRunningCopy(std::string_view name) override;
  void OnCalled(std::function<void()> called) override;
  void Release() override;

  // What this copy did: "Claim <name>", "Claimed <name>" (it holds it), "Call <name>", "Release".
  std::vector<std::string> Calls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace rt::os
