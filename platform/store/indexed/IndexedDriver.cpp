#include "platform/store/indexed/IndexedDriver.h"

namespace rt {

std::unique_ptr<TableDriver> MakeIndexedDriver(Table&) { return nullptr; }

void SetKeyDerivationIterations(std::uint32_t) {}
std::uint32_t KeyDerivationIterations() { return DefaultKeyDerivationIterations; }
void SetWriteWaitMilliseconds(int) {}

}  // namespace rt
