#include "data/FilesAside.h"

#include "data/Settings.h"
#include "data/Tables.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/kits/listkit/Export.h"
#include "platform/os/File.h"
#include "platform/store/dos/PlainFile.h"

namespace {

// A file's entry in the record: its own name, unique by its random part.
std::string EntryName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes a leftover unless another opener has it open (another copy of the program writing it).
// True when it is gone.
bool RemoveUnlessOpen(const std::string& path) {
  if (!rt::os::FileExists(path)) return true;
  {
    rt::plainfile::SharedFile probe;
    const int rc = probe.Open(path, rt::ReadWriteDenyAll, false);
    if (rc == rt::AccessDenied) return false;
  }
  return rt::os::RemoveFile(path) || !rt::os::FileExists(path);
}

}  // namespace

bool NoteFileAside(const std::string& path) { return AddFileAside(EntryName(path), rt::os::FullPath(path)); }

void ForgetFileAside(const std::string& path) { DeleteFileAside(EntryName(path)); }

int RemoveLeftoverFiles() {
  int removed = 0;
  for (const FileAside& aside : FilesAside()) {
    const bool existed = rt::os::FileExists(aside.path);
    if (!RemoveUnlessOpen(aside.path)) continue;
    if (existed) ++removed;
    DeleteFileAside(aside.name);
  }
  for (rt::TableFile* exportFile : {static_cast<rt::TableFile*>(&ExPAS), static_cast<rt::TableFile*>(&ExGSD)}) {
    for (const std::string& path : rt::os::SiblingTempFiles(std::string(rt::Clip(exportFile->Name()))))
      if (RemoveUnlessOpen(path)) ++removed;
  }
  // The lists' exports to "XPort.CSV" and "XPort.HTM" (their rows).
  return removed + rt::listkit::RemoveLeftoverExports();
}
