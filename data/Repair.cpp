/*
 * Runs the maintenance actions on a fixed list of tables that callers name by label.
 * RunRepairAction finds the table, tells the observer and passes the work to one function per
 * action. Build, Pack, Release and Info each open a handle of their own, so they do not disturb
 * the buffers of the program's shared table objects; Fix hands a file name to an outside program
 * instead. Every action ends in a RepairOutcome, which RepairResultText words for the row.
 */
#include "data/Repair.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "data/ProgramBeside.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/kits/upgrade/UpgradeKit.h"
#include "platform/store/Table.h"
#include "platform/store/indexed/IndexedDriver.h"
#include "platform/ui/Dialogs.h"

namespace {

// The flags steer the actions: encrypted bars a table from Fix, while dataFile calls for the owner
// key and permits a second, shared open.
struct RepairTable {
  const char* label;
  const char* description;
  rt::TableFile* file;
  bool encrypted;
  // A table of the data file, which the frame keeps open for as long as it runs.
  bool dataFile;
};

// In the order of their labels: rows of the same description keep it after the sort.
const std::vector<RepairTable>& Tables() {
  static const std::vector<RepairTable> tables = {
      {"ExGSD", "Themes", &ExGSD, false, false},
      {"ExPAS", "Passwords", &ExPAS, false, false},
      {"OVCAT", "Category", &OVCAT, true, true},
      {"OVGSD", "Themes", &OVGSD, true, true},
      {"OVMAS", "Master information", &OVMAS, true, true},
      {"OVPAS", "Passwords", &OVPAS, true, true},
      {"OVWRD", "Password Generation Database", &OVWRD, true, false},
  };
  return tables;
}

const RepairTable* Find(const std::string& label) {
  for (const RepairTable& t : Tables())
    if (label == t.label) return &t;
  return nullptr;
}

// The runtime's text of the last error; a driver's own text for its failures.
std::string LastErrorText() {
  // An empty driver text falls through to the runtime's text, so the message still gives a reason.
  if (rt::ErrorCode() == rt::DriverError && !rt::FileErrorText().empty()) return rt::FileErrorText();
  return rt::ErrorText();
}

// A handle of the action's own on the table, with a buffer of its own. Nothing is created: a
// missing file is passed over.
class Handle {
 public:
  explicit Handle(const RepairTable& table) {
    if (table.dataFile) BuildFileOwnerKey();
    // The word list the generator uses: the user's own, or the one beside the program.
    if (table.file == &OVWRD) LocateWordList();
    // Taken only after the key and the word list's place are settled, so that the copied
    // declaration can reflect them.
    rt::TableDecl decl = table.file->CurrentDecl();
    decl.create = false;
    buffer_.assign(decl.layout->Length(), '\0');
    table_ = std::make_unique<rt::Table>(std::move(decl));
    table_->SetBuffer(buffer_.data());
  }
  rt::Table& operator*() { return *table_; }
  rt::Table* operator->() { return table_.get(); }

 private:
  // The table works on a raw pointer into this string. It must not be resized after SetBuffer, and
  // it stands before table_ so that it is destroyed after it.
  std::string buffer_;
  std::unique_ptr<rt::Table> table_;
};

// Opens for reading and writing with nobody else. The frame keeps the data file's tables open
// for its whole run, so for those an open that others exclude is tried again shared with them.
int OpenForMaintenance(const RepairTable& table, rt::Table& handle) {
  // Only a refusal for access leads to the second attempt; a missing file or any other error comes
  // back as it is.
  int rc = rt::ds_FileOpen(handle, rt::ReadWriteDenyAll);
  if (rc == rt::AccessDenied && table.dataFile) rc = rt::ds_FileOpen(handle, rt::ReadWriteDenyNone);
  return rc;
}

void ExclusiveAccessMessage() {
  rt::Message("This option requires exclusive file access.|Please ensure no other users are in the system. |"
              "An error occured trying to open the file : Error " + LastErrorText(),
              "File Access Error", rt::MessageIcon::Exclamation);
}

// What the open of Build, Pack and Release leads to: Done when the action may go on. A missing
// file is passed over without a word.
RepairOutcome Opened(int rc, bool keysMayNeedRebuild) {
  // Build and Pack accept keys that need a rebuild as a good open; Release does not, and reports
  // that state as a failure.
  if (rc == 0 || (keysMayNeedRebuild && rc == rt::KeysNeedRebuild)) return RepairOutcome::Done;
  if (rc == rt::FileNotFound) return RepairOutcome::NoFile;
  ExclusiveAccessMessage();
  return RepairOutcome::Failed;
}

void FailureMessage(const std::string& what) {
  rt::Message(what + "|Error: " + LastErrorText(), "Repair Error", rt::MessageIcon::Exclamation);
}

RepairOutcome Build(const RepairTable& table, const RepairProgress& progress) {
  Handle handle(table);
  if (RepairOutcome opened = Opened(OpenForMaintenance(table, *handle), true); opened != RepairOutcome::Done)
    return opened;
  handle->Send("FULLBUILD=on");
  // Starts below 0 so that a first share of 0 counts as a change and is reported.
  int last = -1;
  // Calls progress only when the value changes. With no share given the values run 0, 1, up to 99,
  // then 0 again; a share above 100 is held at 100.
  auto report = [&](int event, int percent) {
    (void)event;
    // A driver that gives no share moves on by one and starts again after 99.
    int value = percent >= 0 ? std::min(percent, 100) : (last + 1) % 100;
    if (value != last && progress) progress(value);
    last = value;
    return true;
  };
  if (handle->BuildKeys(report) != 0) {
    FailureMessage("The keys of " + std::string(table.label) + " could not be built.");
    return RepairOutcome::Failed;
  }
  return RepairOutcome::Done;
}

RepairOutcome Pack(const RepairTable& table) {
  Handle handle(table);
  if (RepairOutcome opened = Opened(OpenForMaintenance(table, *handle), true); opened != RepairOutcome::Done)
    return opened;
  if (handle->Pack() != 0) {
    FailureMessage(std::string(table.label) + " could not be packed.");
    return RepairOutcome::Failed;
  }
  return RepairOutcome::Done;
}

// Reads the table from end to end in file order and reads each held record a second time with
// recovery on.
RepairOutcome Release(const RepairTable& table, const RepairProgress& progress) {
  Handle handle(table);
  handle->Send("RECOVER=1");
  if (RepairOutcome opened = Opened(OpenForMaintenance(table, *handle), false); opened != RepairOutcome::Done)
    return opened;
  handle->Send("IGNORESTATUS=ON");
  // At least 1, so that the percentage never divides by zero on an empty table.
  const std::int64_t total = std::max<std::int64_t>(handle->Records(), 1);
  std::int64_t read = 0;
  int rc = handle->SetFileOrder();
  // One code carries the whole walk: a failed SetFileOrder, Next or Reget ends the loop and is
  // still in rc for the check below.
  while (rc == 0 && (rc = handle->Next()) == 0) {
    ++read;
    // 3 of 8 records gives 37; the cap holds the value at 100 when more records are read than were
    // counted at the start.
    if (progress) progress(static_cast<int>(std::min<std::int64_t>(read * 100 / total, 100)));
    if (handle->Send("HELD") == "ON") {
      // Read again with recovery on: the hold that a window of this program left goes.
      handle->Send("RECOVER=1");
      rc = handle->Reget(handle->CurrentPosition());
    }
  }
  handle->Send("RECOVER=0");
  handle->Send("IGNORESTATUS=OFF");
  // NoRecord is the normal end of the walk, so an empty table counts as released too.
  if (rc != rt::NoRecord) {
    FailureMessage("The held records of " + std::string(table.label) + " could not all be released.");
    return RepairOutcome::Failed;
  }
  return RepairOutcome::Done;
}

// Done means only that the repair program was started; nothing here waits for it or learns its
// result.
RepairOutcome Fix(const RepairTable& table) {
  if (table.encrypted) {
    rt::Message(std::string("Can't fix encrypted file : ") + table.label);
    return RepairOutcome::NotDone;
  }
  std::string name(rt::Clip(table.file->Name()));
  if (std::size_t bang = name.find('!'); bang != std::string::npos) {
    int answer = rt::Message(
        "This is a multi-table TPS file. You can try using Fix, but the results are not guarenteed and could damage "
        "your file further.  Do you want to continue ? ",
        "Warning", rt::MessageIcon::Question, rt::ButtonYes | rt::ButtonNo, rt::ButtonNo);
    // No is the default button, so only a deliberate Yes goes on.
    if (answer != rt::ButtonYes) return RepairOutcome::NotDone;
    // What follows the mark names a table inside the file and is cut off: "Data.tps\!Themes"
    // becomes "Data.tps". Without the backslash the cut is at the "!" itself.
    std::size_t cut = name.find("\\!");
    name = name.substr(0, cut != std::string::npos ? cut : bang);
  }
  // The results "1", "2" and "3" are failures; any other text is taken as success.
  const std::string made = rt::ds_MakeTPE(name);
  if (made == "1") {
    rt::Message("Unable to create TPE Example file.", "Error", rt::MessageIcon::Exclamation);
    return RepairOutcome::Failed;
  }
  if (made == "2") {
    rt::Message("Not a TOPSPEED file.", "Error", rt::MessageIcon::Exclamation);
    return RepairOutcome::Failed;
  }
  if (made == "3") {
    rt::Message("Error creating TPE file : " + LastErrorText(), "Error", rt::MessageIcon::Exclamation);
    return RepairOutcome::Failed;
  }
  std::string arguments;
  // "ExPAS.tps" and plain "ExPAS" lead to the same arguments: the file "ExPAS.tps" and the example
  // "ExPAS.tpe".
  if (std::size_t dot = name.find('.'); dot != std::string::npos)
    arguments = name + "  /E:" + name.substr(0, dot) + ".tpe" + " /K ";
  else
    arguments = name + ".tps" + "  /E:" + name + ".tpe" + " /K ";
  return StartProgramBeside(RepairProgramName, arguments, "The repair program", "Error") ? RepairOutcome::Done
                                                                                          : RepairOutcome::Failed;
}

// Failures are not reported: the row says how it went.
RepairOutcome Info(const RepairTable& table) {
  Handle handle(table);
  // Read-only and shared, so it can look at a table that is open elsewhere. Keys that need a
  // rebuild count as Failed here.
  const int rc = rt::ds_FileOpen(*handle, rt::ReadOnlyDenyNone);
  if (rc == 0) {
    handle->Close();
    return RepairOutcome::Done;
  }
  return rc == rt::FileNotFound ? RepairOutcome::NoFile : RepairOutcome::Failed;
}

}  // namespace

const char* RepairActionName(RepairAction action) {
  switch (action) {
    case RepairAction::Build: return "Build";
    case RepairAction::Pack: return "Pack";
    case RepairAction::Release: return "Release";
    case RepairAction::Fix: return "Fix";
    case RepairAction::Info: return "Info";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

std::vector<RepairRow> RepairTables() {
  std::vector<RepairRow> rows;
  for (const RepairTable& t : Tables())
    rows.push_back({"", 0, t.description, t.label, t.encrypted ? "1" : "", RepairFileOf(t.label), ""});
  // Leaves Category, Master information, Password Generation Database, Passwords twice and Themes
  // twice; the stable sort keeps ExPAS before OVPAS and ExGSD before OVGSD.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const RepairRow& a, const RepairRow& b) { return a.description < b.description; });
  return rows;
}

namespace {
// Guards the observer, which may be replaced while an action runs on another thread.
std::mutex observerMutex;
std::function<void(RepairAction, const std::string&)> observer;
}  // namespace

void ObserveRepairActions(std::function<void(RepairAction action, const std::string& label)> watcher) {
  std::lock_guard lock(observerMutex);
  observer = std::move(watcher);
}

std::string RepairResultText(RepairAction action, RepairOutcome outcome) {
  // Outcomes other than Done read the same for every action; only success is worded by action.
  switch (outcome) {
    case RepairOutcome::NoFile: return "No file";
    case RepairOutcome::Failed: return "Failed";
    case RepairOutcome::NotDone: return "Not done";
    case RepairOutcome::Done: break;
  }
  switch (action) {
    case RepairAction::Build: return "Keys built";
    case RepairAction::Pack: return "Packed";
    case RepairAction::Release: return "Released";
    case RepairAction::Fix: return "Repair started";
    case RepairAction::Info: return "Opened";
  }
  return "";
}

std::string RepairFileOf(const std::string& label) {
  const RepairTable* table = Find(label);
  if (!table) return {};
  if (table->file == &OVWRD) LocateWordList();
  std::string name(rt::Clip(table->file->Name()));
  // For this driver the name can include a table, so it is first resolved to the file's path; when
  // that fails the row shows no file.
  if (table->file->Driver() == rt::IndexedDriver && !rt::store::StoreFilePath(name, name)) return {};
  const std::size_t slash = name.find_last_of("\\/");
  // Only the last part is shown: "C:\Data\Orvalis.TPS" gives "Orvalis.TPS".
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

RepairOutcome RunRepairAction(RepairAction action, const std::string& label, const RepairProgress& progress) {
  const RepairTable* table = Find(label);
  // An unknown label fails before the observer hears of it.
  if (!table) return RepairOutcome::Failed;
  std::function<void(RepairAction, const std::string&)> watcher;
  {
    std::lock_guard lock(observerMutex);
    // Copied under the lock and called after its release, so a watcher may itself call
    // ObserveRepairActions without a deadlock.
    watcher = observer;
  }
  if (watcher) watcher(action, label);
  switch (action) {
    case RepairAction::Build: return Build(*table, progress);
    case RepairAction::Pack: return Pack(*table);
    case RepairAction::Release: return Release(*table, progress);
    case RepairAction::Fix: return Fix(*table);
    case RepairAction::Info: return Info(*table);
  }
  return RepairOutcome::Failed;
}
