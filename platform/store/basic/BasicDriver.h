#pragma once
// The comma-separated driver ("BASIC"): a text file with one record a line, the fields of the
// record layout in their order (CommaText.h has the text form). A record's position is the byte
// offset where its line starts. Records are read in file order and added at the end; the file
// has no keys, no owner and no BLOBs, and Put and Delete are refused.

#include "platform/store/Driver.h"

namespace rt {

// Makes the driver known under the name "BASIC" (rt::CommaDriver).
void RegisterBasicDriver();

}  // namespace rt
