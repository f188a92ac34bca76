#pragma once
// The test hooks of File.h (SimulateLostWrites, SimulateDamagedReads) as the system's File
// implementations apply them: one count of writes and one of reads for the whole process.

#include <cstddef>

namespace rt::os::faults {

// True when a simulated power loss swallows this write.
bool WriteLost();
// Changes the bytes of this read when a simulated failing disk damages it.
void DamageRead(void* data, std::size_t size);

}  // namespace rt::os::faults
