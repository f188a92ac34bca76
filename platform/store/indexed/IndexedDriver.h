#pragma once
// The encrypted indexed store's driver behind rt::Table (docs/store.md describes the file).

#include <memory>

#include "platform/store/Driver.h"

namespace rt {

std::unique_ptr<TableDriver> MakeIndexedDriver(Table& table);

}  // namespace rt
