#include "data/TableObjects.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include "data/DataFileKey.h"
#include "data/ProgramObjects.h"
#include "data/Settings.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/os/File.h"
#include "platform/os/Desktop.h"
#include "platform/os/ProgramFolder.h"
#include "querywiz/Tamsel.h"

rt::TableAccess* OVCATAccess = nullptr;
rt::TableAccess* OVPASAccess = nullptr;
rt::TableAccess* OVMASAccess = nullptr;
rt::TableAccess* ExGSDAccess = nullptr;
rt::TableAccess* OVGSDAccess = nullptr;
rt::TableAccess* OVEFAccess = nullptr;
rt::TableAccess* OVWRDAccess = nullptr;
rt::TableAccess* ExPASAccess = nullptr;
rt::TableAccess* TagSet_Access = nullptr;
rt::TableAccess* TagFile_Access = nullptr;
rt::TableAccess* TagFilePos_Access = nullptr;

rt::TableRelations* OVCATRelations = nullptr;
rt::TableRelations* OVPASRelations = nullptr;
rt::TableRelations* OVMASRelations = nullptr;
rt::TableRelations* ExGSDRelations = nullptr;
rt::TableRelations* OVGSDRelations = nullptr;
rt::TableRelations* OVEFRelations = nullptr;
rt::TableRelations* OVWRDRelations = nullptr;
rt::TableRelations* ExPASRelations = nullptr;
rt::TableRelations* TagSet_Relations = nullptr;
rt::TableRelations* TagFile_Relations = nullptr;
rt::TableRelations* TagFilePos_Relations = nullptr;

// ---------------------------------------------------------------- owner key and user name

void BuildFileOwnerKey() {
  // Built whole in a local and published in one step: no thread ever sees half a key.
  rt::String<40> key(InstallationOwnerKey());
  DataFileOwnerKey.Set(key);
  // The query wizard's file holds values of the accounts (a condition on a password): it is
  // sealed with the same key.
  KQ_SETQWOWNER(std::string(key.Raw()).c_str());
}

namespace {
std::mutex userNameMutex;
rt::String<40> lastUserName;  // the last name that the system gave, "" before the first
}  // namespace

namespace {
std::atomic<std::string (*)()> newThemeCellMap{nullptr};
}  // namespace

void UseNewThemeCellMap(std::string (*make)()) { newThemeCellMap.store(make); }

std::string GetNetworkUserName() {
  std::string name = rt::os::CurrentDesktop().UserName();
  std::lock_guard lock(userNameMutex);
  if (!name.empty()) lastUserName = name;
  return lastUserName.Clip();
}

// ---------------------------------------------------------------- the word list

WordListPlace LocateWordList() {
  constexpr const char* File = "OVWRD.TPS";
  WordListPlace place = WordListPlace::Missing;
  std::string name = "OVWRD";
  if (rt::os::FileExists(File)) {
    place = WordListPlace::CurrentFolder;
  } else if (const std::string folder = rt::os::ProgramFolder();
             !folder.empty() && folder.size() + std::string_view(File).size() <= 255 &&
             rt::os::FileExists(folder + File)) {
    place = WordListPlace::BesideProgram;
    name = folder + File;
  }
  OVWRD.SetName(name);
  return place;
}

// ---------------------------------------------------------------- the table objects

namespace {

// Told when a file's newest commit could not be read (the computer stopped while it was being
// written) and the file opened as it was before it: once per file and run.
constexpr int MsgLatestChangesLost = 63;

std::mutex toldMutex;
std::set<std::string> toldFiles;

// The file of a table's name: the tables of one file share it.
std::string FileOf(const std::string& tableName) {
  return rt::os::FileIdentity(tableName.substr(0, tableName.find("\\!")));
}

// What every table object of the program adds to the library's: its error text names the table
// in every message, and the tables of "Orvalis.TPS" build the owner key before they open.
class ProgramTableAccess : public rt::TableAccess {
 public:
  ProgramTableAccess(const char* errorText, bool buildsOwnerKey)
      : errorText_(errorText), buildsOwnerKey_(buildsOwnerKey) {}

  int Open() override {
    if (buildsOwnerKey_) BuildFileOwnerKey();
    if (UnderInstallationKey() && rt::IsBlank(DataFileOwnerKey.Get().Raw())) {
      // Without the installation's key a missing file would be made without owner, that is
      // unencrypted: refused (start-up ends the program before this can happen).
      rt::SetError(rt::BadOwner);
      ReportError(rt::MsgOpenError);
      return rt::BadOwner;
    }
    int rc = TableAccess::Open();
    if (rc == 0 && File().Handle().LostLatestCommit()) {
      std::string file = FileOf(File().Name());
      bool tell = false;
      {
        std::lock_guard lock(toldMutex);
        tell = toldFiles.insert(file).second;
      }
      if (tell) ReportError(MsgLatestChangesLost);
      rt::ClearError();
    }
    return rc;
  }
  int ReportError(int id) override {
    if (errorText_) Reporter().SetFile(errorText_);
    return TableAccess::ReportError(id);
  }
  int ReportErrorWithText(int id, std::string_view text) override {
    if (errorText_) Reporter().SetFile(errorText_);
    return TableAccess::ReportErrorWithText(id, text);
  }

 private:
  bool UnderInstallationKey() {
    const rt::TableFile* f = &File();
    return f == &OVPAS || f == &OVCAT || f == &OVMAS || f == &OVGSD || f == &OVEF;
  }

  const char* errorText_;  // null: the library's naming (the tag tables)
  bool buildsOwnerKey_;
};

// OVGSD and ExGSD: the grid has 1 to 9 columns and rows.
int CheckGridSize(rt::TableAccess& access, int field) {
  const char* name = field == 3 ? "Number of columns to divide the image into"
                                : "Number of rows to divide the image into";
  access.Reporter().SetField(name);
  std::int64_t value = access.File().Layout().Get(access.File().Buffer(), field).ToInteger();
  if (value >= 1 && value <= 9) return 0;
  access.ReportErrorWithText(rt::MsgFieldOutOfRange, "1 and 9");
  return rt::FieldCheckFailed;
}

class OVPASAccessClass : public ProgramTableAccess {
 public:
  OVPASAccessClass() : ProgramTableAccess("Passwords [OVPAS]", true) {}

  void PrimeDefaults() override {
    PAS->Category = "Personal";
    PAS->Description = "Enter your description here";
    PAS->Name = GetNetworkUserName();
    PAS->URL = PlaceholderURL;
    PAS->LastChange = rt::Today();
    PAS->Action = "[name][tab][password][tab]";
    PAS->Wait = 2;
    ProgramTableAccess::PrimeDefaults();
  }

  // The account's category must exist in OVCAT (found without regard to case).
  int ValidateField(int field) override {
    int result = ProgramTableAccess::ValidateField(field);
    if (field != 2) return result;
    Reporter().SetField("Category of account");
    std::string saved = OVCATAccess->SaveBuffer();
    CAT->Category = PAS->Category;
    // A look-up, not an open of the categories for work: when OVCAT cannot be opened the check
    // fails with its own message below; the open's recovery (its messages, a wait, the fatal
    // "File Access Error") would end the program over a field check.
    bool opened = false;
    if (!OVCATAccess->IsOpen()) {
      BuildFileOwnerKey();
      opened = OVCATAccess->TryOpen() == 0;
    }
    int found = OVCATAccess->IsOpen() ? OVCATAccess->TryFetch(CAT_K_Category) : rt::FileNotOpen;
    if (opened) OVCATAccess->Close();
    OVCATAccess->RestoreBuffer(saved);
    if (found != 0) {
      ReportErrorWithText(rt::MsgFieldNotInFile, "OVCAT");
      return rt::FieldCheckFailed;
    }
    return result;
  }
};

class OVMASAccessClass : public ProgramTableAccess {
 public:
  OVMASAccessClass() : ProgramTableAccess("Master information [OVMAS]", true) {}

  void PrimeDefaults() override {
    MAS->MAS_ID = 1;
    MAS->GSD_ID = 1;
    MAS->MonitorInactivity = 1;
    MAS->InactivityTimeout = 10;
    MAS->Custom1 = "Custom";
    MAS->Custom2 = "Credit Card";
    MAS->Custom3 = "Other";
    MAS->InstallDate = rt::Today();
    ProgramTableAccess::PrimeDefaults();
  }
};

class OVGSDAccessClass : public ProgramTableAccess {
 public:
  OVGSDAccessClass() : ProgramTableAccess("Themes [OVGSD]", true) {}

  void PrimeDefaults() override {
    GSD->Columns = 3;
    GSD->Rows = 3;
    GSD->Basis = "Grid";
    GSD->Style = "Actual Size";
    if (auto make = newThemeCellMap.load()) GSD->Password = make();
    ProgramTableAccess::PrimeDefaults();
  }

  int ValidateField(int field) override {
    int result = ProgramTableAccess::ValidateField(field);
    if (field != 3 && field != 4) return result;
    int own = CheckGridSize(*this, field);
    return own != 0 ? own : result;
  }
};

class ExGSDAccessClass : public ProgramTableAccess {
 public:
  ExGSDAccessClass() : ProgramTableAccess("Themes [ExGSD]", false) {}

  int ValidateField(int field) override {
    int result = ProgramTableAccess::ValidateField(field);
    if (field != 3 && field != 4) return result;
    int own = CheckGridSize(*this, field);
    return own != 0 ? own : result;
  }
};

// The relation objects: the tables of "Orvalis.TPS" build the owner key before they open, and
// every one releases its table object when it is released.
// OVWRD: opened where LocateWordList finds it; a missing word list is reported by its users (the
// generator says that no password was made), never created here.
class OVWRDAccessClass : public ProgramTableAccess {
 public:
  OVWRDAccessClass() : ProgramTableAccess("Password Generation Database [OVWRD]", false) {}

  int Open() override {
    if (UseCount() == 0) {
      const WordListPlace place = LocateWordList();
      if (place == WordListPlace::Missing) {
        rt::SetError(rt::FileNotFound);
        return rt::FileNotFound;
      }
      SetOpenMode(place == WordListPlace::BesideProgram ? rt::ReadOnlyDenyNone : rt::ReadWriteDenyNone);
    }
    return ProgramTableAccess::Open();
  }
};

class ProgramTableRelations : public rt::TableRelations {
 public:
  ProgramTableRelations(rt::TableAccess*& accessReference, bool buildsOwnerKey)
      : accessReference_(accessReference), buildsOwnerKey_(buildsOwnerKey) {}

  int Open() override {
    if (buildsOwnerKey_) BuildFileOwnerKey();
    return TableRelations::Open();
  }

  void Kill() override {
    if (accessReference_) accessReference_->Kill();
    ownedAccess_.reset();
    accessReference_ = nullptr;
    TableRelations::Kill();
  }

  void Own(std::unique_ptr<rt::TableAccess> access) { ownedAccess_ = std::move(access); }

 private:
  rt::TableAccess*& accessReference_;
  bool buildsOwnerKey_;
  std::unique_ptr<rt::TableAccess> ownedAccess_;
};

// One table's pair of objects, in the order InitTables makes them.
struct Pair {
  rt::TableFile& table;
  rt::TableAccess*& access;
  rt::TableRelations*& relations;
  bool buildsOwnerKey;
  std::unique_ptr<rt::TableAccess> (*makeAccess)();
  std::unique_ptr<ProgramTableRelations> object{};
};

template <class Access>
std::unique_ptr<rt::TableAccess> Make() {
  return std::make_unique<Access>();
}

template <const char* ErrorText>
std::unique_ptr<rt::TableAccess> MakePlain() {
  return std::make_unique<ProgramTableAccess>(ErrorText, false);
}

constexpr char OVEFText[] = "Secure Encrypted File [OVEF]";
constexpr char ExPASText[] = "Passwords [ExPAS]";
constexpr char CategoryText[] = "Category [OVCAT]";

std::unique_ptr<rt::TableAccess> MakeCategoryAccess() {
  return std::make_unique<ProgramTableAccess>(CategoryText, true);
}
std::unique_ptr<rt::TableAccess> MakeTagAccess() { return std::make_unique<ProgramTableAccess>(nullptr, false); }

Pair pairs[] = {
    {OVCAT, OVCATAccess, OVCATRelations, true, &MakeCategoryAccess},
    {OVPAS, OVPASAccess, OVPASRelations, true, &Make<OVPASAccessClass>},
    {OVMAS, OVMASAccess, OVMASRelations, true, &Make<OVMASAccessClass>},
    {ExGSD, ExGSDAccess, ExGSDRelations, false, &Make<ExGSDAccessClass>},
    {OVGSD, OVGSDAccess, OVGSDRelations, true, &Make<OVGSDAccessClass>},
    {OVEF, OVEFAccess, OVEFRelations, false, &MakePlain<OVEFText>},
    {OVWRD, OVWRDAccess, OVWRDRelations, false, &Make<OVWRDAccessClass>},
    {ExPAS, ExPASAccess, ExPASRelations, false, &MakePlain<ExPASText>},
    {TagSet_, TagSet_Access, TagSet_Relations, false, &MakeTagAccess},
    {TagFile_, TagFile_Access, TagFile_Relations, false, &MakeTagAccess},
    {TagFilePos_, TagFilePos_Access, TagFilePos_Relations, false, &MakeTagAccess},
};

// The relations of one table, registered when its relation object is initialised.
void RegisterRelations(rt::TableRelations* relations) {
  using rt::RelationRule;
  if (relations == OVCATRelations) {
    // CAT:Category to PAS:Category: a rename follows into the accounts; a category with
    // accounts is not deleted.
    relations->AddRelation(*OVPASRelations, RelationRule::Cascade, RelationRule::Restrict, PAS_K_Category, {{1, 2}});
  } else if (relations == OVPASRelations) {
    relations->AddRelation(*OVCATRelations);
  } else if (relations == OVMASRelations) {
    relations->AddRelation(*OVGSDRelations);
  } else if (relations == OVGSDRelations) {
    // GSD:GSD_ID to MAS:GSD_ID: the master record's theme is not deleted.
    relations->AddRelation(*OVMASRelations, RelationRule::None, RelationRule::Restrict, MAS_K_GSD_ID, {{1, 2}});
  } else if (relations == TagSet_Relations) {
    // TS_:USR to USR, TS_:TBL to TBL of both tag lists.
    relations->AddRelation(*TagFile_Relations, RelationRule::Cascade, RelationRule::Cascade, TF__PtrKey,
                           {{2, 1}, {1, 2}});
    relations->AddRelation(*TagFilePos_Relations, RelationRule::Cascade, RelationRule::Cascade, TP__ValKey,
                           {{2, 1}, {1, 2}});
  } else if (relations == TagFile_Relations || relations == TagFilePos_Relations) {
    relations->AddRelation(*TagSet_Relations);
  }
}

}  // namespace

void InitTables() {
  // The word list's place is looked for at its first open (LocateWordList).
  OVWRD.SetName("OVWRD");
  if (!GlobalErrorReporter.Find(MsgLatestChangesLost))
    GlobalErrorReporter.AddEntry({MsgLatestChangesLost, "Latest Changes Lost",
                                  "The latest changes to %File could not be read, so it was opened as it was before "
                                  "them.",
                                  rt::MessageIcon::Exclamation, rt::ButtonOk, rt::ButtonOk, rt::LevelNotify});
  // Every relation object exists before any is initialised, so that relations can name tables
  // that come later in the order.
  for (auto& p : pairs) {
    p.object = std::make_unique<ProgramTableRelations>(p.access, p.buildsOwnerKey);
    p.relations = p.object.get();
  }
  for (auto& p : pairs) {
    std::unique_ptr<rt::TableAccess> access = p.makeAccess();
    access->Init(p.table, GlobalErrorReporter);
    access->SetLockRecover(10);
    p.access = access.get();
    p.object->Init(*access, true);
    p.object->Own(std::move(access));
    RegisterRelations(p.relations);
  }
}

void KillTables() {
  for (auto& p : pairs) {
    if (!p.object) continue;
    p.object->Kill();
    p.object.reset();
    p.relations = nullptr;
  }
}
