// NOT PROTECTION. The native build has no data protection service of the system and ships no
// program: this stand-in exists so that the portable code and its tests run natively. Its keys
// live in the process's memory and die with it (fake/FakeDataProtection.h).
#include "platform/os/DataProtection.h"

#include "platform/os/fake/FakeDataProtection.h"

namespace rt::os {

DataProtection& SystemDataProtection() {
  static FakeDataProtection standIn;
  return standIn;
}

}  // namespace rt::os
