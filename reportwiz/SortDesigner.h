#pragma once
// SortDesigner: the user puts together a sort order of up to four of the caller's sortable
// fields, each ascending or descending, text fields optionally without regard to case.

#include <cstdint>

#include "platform/core/Fields.h"
#include "reportwiz/Dorvik.h"

// 1 when the user pressed OK (sortOrder then holds the new order), 0 otherwise.
std::uint8_t SortDesigner(TQFIELD& sortFields, rt::TextRef sortOrder);
