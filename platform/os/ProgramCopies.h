#pragma once
// One running copy of the program per user and data file. The first copy claims a name that the
// system keeps for it while it runs (a named mutex on Windows); a later copy finds the name taken,
// calls the running copy forward and ends, so that two copies never watch the same windows and
// type an account twice. The call travels as a named event that the running copy waits for on a
// thread of its own.
//
// The system's copies (win32/) work between processes; natively (posix/) and in tests a
// FakeProgramCopies (fake/) keeps the names within the process.

#include <functional>
#include <string>
#include <string_view>

namespace rt::os {

class ProgramCopies {
 public:
  virtual ~ProgramCopies() = default;
  // Claims the name for this process: true when no other copy holds it (this copy runs on).
  virtual bool Claim(std::string_view name) = 0;
  // Calls the copy that holds the name forward; false when none could be called.
  virtual bool CallRunningCopy(std::string_view name) = 0;
  // While this process holds its claim, `called` runs (on a thread of its own) each time a later
  // copy calls it. Set after a successful Claim.
  virtual void OnCalled(std::function<void()> called) = 0;
  // Gives the claim up and stops listening (the program's end).
  virtual void Release() = 0;
};

// The copies in use: the system's unless a test installed others (nullptr: the system's again).
ProgramCopies& CurrentProgramCopies();
void UseProgramCopies(ProgramCopies* copies);
ProgramCopies& SystemProgramCopies();

// The name a copy claims for a user and a data file (the file's identity, FileIdentity): the same
// for every copy of one user on one data file, different otherwise. Fit for the system's object
// names (per session on Windows).
std::string ProgramCopyName(std::string_view user, std::string_view dataFileIdentity);

}  // namespace rt::os
