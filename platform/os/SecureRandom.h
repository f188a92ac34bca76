#pragma once
// Random bytes from the operating system's CSPRNG (BCryptGenRandom on Windows, getrandom
// natively). Everything random that protects anything comes from here.

#include <cstddef>

namespace rt::os {

// Fills the buffer; false only when the operating system refuses, which callers treat as fatal
// for the operation at hand (never fall back to a weaker source).
bool SecureRandomBytes(void* buffer, std::size_t size);

// Test hook: while set, SecureRandomBytes fails as if the operating system refused.
void SimulateRandomFailure(bool fail);

}  // namespace rt::os
