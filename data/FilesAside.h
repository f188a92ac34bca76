#pragma once
// Files written aside that hold account data or a document in clear, and their removal after a
// run that was killed while it wrote them. Every writer removes its file aside on each failure;
// these are for the runs that could not.
//
// - A new export file ("ExPas.BAS.<16 hex digits>.tmp", "ExGSD.BAS.<...>.tmp", data/ExportImport.h)
//   lies beside its export file in the program's folder, where the start finds it by its name.
// - A decrypted document is written beside its target (data/BlobTransfer.h), wherever the user
//   keeps it: its path is recorded in "Orvalis.INI" before the first byte is written
//   (data/Settings.h, "Files Written Aside") and forgotten once the file was renamed into place or
//   removed.
// - A list's export ("XPort.CSV", "XPort.HTM", platform/kits/listkit/Export.h) is written beside
//   its file in the program's folder as "<file>.<process>-<count>.tmp".
// A file that another copy of the program is still writing (a second Windows user's) is open
// for it, and is left alone.

#include <string>

// Records a file about to be written aside outside the program's folder. False when it cannot
// be recorded (the error code is set): the file is then not written, since a kill would leave it
// where nothing finds it.
bool NoteFileAside(const std::string& path);
// The file was renamed into place or removed.
void ForgetFileAside(const std::string& path);

// At start: removes the files written aside that earlier runs left (those recorded, and the new
// export files beside the export files). The number removed.
int RemoveLeftoverFiles();
