#pragma once
// Repair: the maintenance window of the data files. The user tags tables in a list and runs one
// action on each tagged table in turn (or on the highlighted one when none is tagged): rebuild its
// keys, pack it, release records left held, try the outside repair program on it, or only open
// it. Before an action the windows of every other thread but the frame's close, and the run waits
// until they have, so that nothing of this program works on the tables meanwhile. The frame
// starts it on a thread of its own; its response is always "cancelled".

#include "platform/ui/Events.h"

// The window's own event, posted after each table's action: go on with the next tagged table.
inline constexpr int RepairStepEvent = 0x400;

namespace repair {
// The controls of the window "Repair" ...
enum : rt::Control {
  FileList = 1,
  FixButton,
  BuildButton,
  PackButton,
  ReleaseButton,
  TagButton,
  UntagButton,
  TagAllButton,
  UntagAllButton,
  InfoButton,
  CloseButton,
  HelpButton,
};
// ... and of its progress window "Progress...".
enum : rt::Control {
  WorkingGroup = 1,
  TableLabel,
  ProgressBar,
  ProgressNumber,
  FilesLeftPrompt,
  ActionName,
  FilesLeft,
  CancelButton,
};
}  // namespace repair

void Repair();
