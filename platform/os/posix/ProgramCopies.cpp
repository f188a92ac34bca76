// Natively the program runs only in tests: its copies are kept within the process.
#include "platform/os/fake/FakeProgramCopies.h"

namespace rt::os {

ProgramCopies& SystemProgramCopies() {
  static auto* copies = new FakeProgramCopies;  // never destroyed: threads may outlive statics
  return *copies;
}

}  // namespace rt::os
