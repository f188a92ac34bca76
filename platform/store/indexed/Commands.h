#pragma once
// The text commands that switch how one handle of the indexed store reads and builds (Send).
//
//   "RECOVER=1" / "RECOVER=0"            a read releases the hold that another handle of this
//                                        process keeps on the record it reads (holds of other
//                                        processes end with those processes)
//   "IGNORESTATUS=ON" / "IGNORESTATUS=OFF"  a read asked to hold a record that another opener
//                                        holds does not wait or fail: it reads the record without
//                                        holding it ("HELD" then answers "ON")
//   "FULLBUILD=on" / "FULLBUILD=off"     BuildKeys builds every key anew from the records; it
//                                        always does, so a damaged key never stops a rebuild
//   "QUICKSCAN=on" / "QUICKSCAN=off"     reading in order; the store always reads ahead along its
//                                        trees, so the switch changes nothing
//
// A switch belongs to the handle and lasts until it is switched back or the handle closes.

#include <string_view>

namespace rt::store {

struct CommandSwitches {
  bool recover = false;
  bool ignoreStatus = false;
  bool fullBuild = false;
  bool quickScan = false;

  // Takes a command, already clipped and in upper case; false when it is none of these.
  bool Apply(std::string_view command);
};

}  // namespace rt::store
