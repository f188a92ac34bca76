#include "data/ExportImport.h"

#include <map>
#include <memory>
#include <vector>

#include "data/Tables.h"
#include "platform/core/Errors.h"
#include "platform/core/Secret.h"
#include "platform/core/Text.h"
#include "platform/os/File.h"
#include "platform/store/Table.h"

// ---------------------------------------------------------------- copying

void CopyAccountToExport() { *EXPAS = *PAS; }
void CopyExportToAccount() { *PAS = *EXPAS; }
void CopyThemeToExport() { *EXGSD = *GSD; }
void CopyExportToTheme() { *GSD = *EXGSD; }

// ---------------------------------------------------------------- the tally

namespace {

std::string LastErrorText() {
  if (rt::HasDriverDetail(rt::ErrorCode()) && !rt::FileErrorText().empty()) return rt::FileErrorText();
  return rt::ErrorText();
}

}  // namespace

void TransferTally::Count(int result) {
  if (result == 0) {
    ++written;
  } else if (result == rt::FieldCheckFailed) {
    ++refused;
  } else if (result == rt::DuplicateKey) {
    ++duplicates;
  } else {
    if (failed++ == 0) {
      firstError = result;
      firstErrorText = LastErrorText();
    }
  }
}

// ---------------------------------------------------------------- one run at a time

namespace {

struct Turn {
  std::mutex mutex;
  std::string name;  // the export file's name when the run that holds the turn began
};

}  // namespace

TransferTurn::TransferTurn(rt::TableFile& exportFile) {
  static std::mutex guard;
  static std::map<const rt::TableFile*, std::unique_ptr<Turn>> turns;
  std::lock_guard lock(guard);
  auto& turn = turns[&exportFile];
  if (!turn) turn = std::make_unique<Turn>();
  mutex_ = &turn->mutex;
  taken_ = mutex_->try_lock();
  if (taken_) turn->name = std::string(rt::Clip(exportFile.Name()));
  name_ = turn->name;
}

TransferTurn::~TransferTurn() {
  if (taken_) mutex_->unlock();
}

// ---------------------------------------------------------------- the export file aside

namespace {

std::string OsErrorText() {
  const std::string& text = rt::os::LastOsError().text;
  return text.empty() ? std::string("Error ") + std::to_string(rt::os::LastOsError().code) : text;
}

// Copies `from` to the new file `to`, which is forced to the disk. A missing `from` gives an empty `to`.
bool CopyInto(const std::string& from, const std::string& to, std::string& error) {
  auto target = rt::os::File::Open(to, true, rt::os::OpenFile::CreateNew);
  if (!target) {
    error = OsErrorText();
    return false;
  }
  if (rt::os::FileExists(from)) {
    auto source = rt::os::File::Open(from, false, rt::os::OpenFile::Existing);
    if (!source) {
      error = OsErrorText();
      return false;
    }
    std::vector<char> block(64 * 1024);
    std::uint64_t at = 0;
    for (;;) {
      std::size_t got = 0;
      if (!source->ReadAt(at, block.data(), block.size(), got)) {
        error = OsErrorText();
        return false;
      }
      if (got == 0) break;
      if (!target->WriteAt(at, block.data(), got)) {
        error = OsErrorText();
        return false;
      }
      at += got;
    }
  }
  if (!target->Sync()) {
    error = OsErrorText();
    return false;
  }
  return true;
}

}  // namespace

ExportAside::ExportAside(rt::TableFile& exportFile) : file_(exportFile), name_(rt::Clip(exportFile.Name())) {}

ExportAside::~ExportAside() {
  if (begun_ && !finished_) Finish(false);
}

bool ExportAside::Begin() {
  aside_ = rt::os::SiblingTempName(name_);
  if (!CopyInto(name_, aside_, error_)) {
    rt::os::RemoveFile(aside_);
    return false;
  }
  file_.SetName(aside_);
  begun_ = true;
  return true;
}

bool ExportAside::Finish(bool keep) {
  if (!begun_ || finished_) return false;
  finished_ = true;
  file_.SetName(name_);
  if (!keep) {
    rt::os::RemoveFile(aside_);
    return true;
  }
  // The driver's rename replaces the export file in one step.
  rt::TableDecl decl = file_.CurrentDecl();
  decl.name = aside_;
  rt::Table aside(decl);
  if (aside.Rename(name_) != 0) {
    error_ = LastErrorText();
    rt::os::RemoveFile(aside_);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the import's file

ImportFileCheck CheckImportFile(rt::TableFile& exportFile) {
  ImportFileCheck check;
  rt::TableDecl decl = exportFile.CurrentDecl();
  decl.create = true;
  std::vector<char> buffer(decl.layout->Length());
  rt::Table probe(decl);
  probe.SetBuffer(buffer.data());
  // Read-only when it exists (nothing is made); made empty when it does not.
  int rc = probe.Open(rt::ReadOnlyDenyNone);
  if (rc == rt::FileNotFound) rc = probe.Open(rt::ReadWriteDenyNone);
  if (rc == 0) {
    rc = probe.SetFileOrder();
    while (rc == 0 && (rc = probe.Next()) == 0) ++check.records;
    if (rc == rt::NoRecord) rc = 0;
  }
  if (rc != 0) {
    check.error = rc;
    check.text = LastErrorText();
  }
  probe.Close();
  // The records held passwords in clear.
  rt::WipeBytes(buffer.data(), buffer.size());
  return check;
}

// ---------------------------------------------------------------- the import's records

ImportRecords::ImportRecords(rt::TableAccess& target, void (*copy)()) : target_(target), copy_(copy) {
  StoreInSlices({&target.File()});
}

int ImportRecords::TakeRecord() {
  copy_();
  // The message of a refused record waits for the user: no other writer may wait that long on the
  // slice's transaction.
  if (InSliceTransaction() && target_.CheckRecord() != 0) CommitSlice();
  const int rc = target_.TryInsert();
  tally.Count(rc);
  if (rc == 0) {
    if (InSliceTransaction()) ++inSlice_;
  } else if (rc == rt::FieldCheckFailed) {
    Refused();
  } else if (rc != rt::DuplicateKey) {
    // The slice may hold a part of this record.
    ForgetSlice();
  }
  return rt::LevelBenign;
}

void ImportRecords::SliceEnded(int result) {
  if (result != 0 && inSlice_ > 0) {
    if (tally.failed == 0) {
      tally.firstError = result;
      tally.firstErrorText = LastErrorText();
    }
    tally.written -= inSlice_;
    tally.failed += inSlice_;
  }
  inSlice_ = 0;
}
