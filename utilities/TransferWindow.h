#pragma once
// The progress window that the four export and import runs share ("Processing Records": a
// progress bar, the run's own text, the share done, "Cancel"). The runs differ only in their
// text, their tables and what they do with each record (a RecordProcessor).

#include <string>

#include "data/ExportImport.h"
#include "platform/classlib/RecordProcessor.h"

namespace transfer {
// The controls of the window.
enum : rt::Control { ProgressBar = 1, ProcessText, PercentText, CancelButton };
}  // namespace transfer

// Runs the window of a procedure over a processor whose table is open. The procedure's name
// goes to the error reporter while it runs and names the window's saved position. True when
// every record was handed on; false when the user cancelled or reading failed.
bool RunTransferWindow(const char* procedure, const char* text, rt::RecordProcessor& processor);

// ---- the messages that the four runs share

// Another run works on the same export file: this one does not start.
void TransferBusyMessage(const std::string& fileName);
// An export that added nothing to the file: why (`error`), or how many records failed.
void ExportFailedMessage(const std::string& what, const std::string& fileName, const TransferTally& tally,
                         const std::string& error);
// An import whose file could not be read, or some of whose records could not be stored.
void ImportFailedMessage(const std::string& what, const std::string& fileName, const TransferTally& tally,
                         const std::string& error);
// Reads the whole export file before an import stores anything (CheckImportFile): true when every
// record reads. Else tells the user why not, and false: a line that does not read ("Import
// Refused", with its line and what is wrong; a file whose first line does not read is no export
// file), or a file that cannot be opened or made ("Import Failed").
bool ImportFileReadable(rt::TableFile& exportFile, const std::string& what, const std::string& fileName);
