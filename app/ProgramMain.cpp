#include "app/ProgramMain.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "data/DataFileKey.h"
#include "data/FilesAside.h"
#include "data/QueryWizardTexts.h"
#include "data/TableObjects.h"
#include "data/TagQueues.h"
#include "desktop/SendKeys.h"
#include "frame/Main.h"
#include "logon/MasterPassword.h"
#include "logon/NewThemeCellMap.h"
#include "platform/kits/preview/Report.h"
#include "platform/kits/upgrade/UpgradeKit.h"
#include "platform/os/Desktop.h"
#include "platform/os/File.h"
#include "platform/os/ProgramCopies.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "reportwiz/Dorvik.h"
#include "session/Globals.h"

namespace {

std::atomic<void (*)()> frameProcedure{nullptr};

// The data file a copy of the program works on: the one copy per user is counted per data file.
constexpr const char* DataFileName = "Orvalis.TPS";
std::mutex observerMutex;
std::function<void(std::string_view)> observer;

void Step(std::string_view name) {
  std::function<void(std::string_view)> o;
  {
    std::lock_guard lock(observerMutex);
    o = observer;
  }
  if (o) o(name);
}

// Once per process.
void RegisterWithUpgradeKit() {
  static std::once_flag registered;
  std::call_once(registered, RegisterTablesWithUpgradeKit);
}

}  // namespace

void RegisterTablesWithUpgradeKit() {
  rt::ds_AddDriver("Tps", rt::FindDriver(rt::IndexedDriver));
  rt::ds_IgnoreDriver("AllFiles", 1);
  rt::ds_UsingFile("CAT", "OVCAT", OVCAT.CurrentDecl(), 2);
  rt::ds_UsingFile("EF", "OVEF", OVEF.CurrentDecl(), 3);
  rt::ds_UsingFile("GSD", "OVGSD", OVGSD.CurrentDecl(), 3);
  rt::ds_UsingFile("MAS", "OVMAS", OVMAS.CurrentDecl(), 6);
  rt::ds_UsingFile("PAS", "OVPAS", OVPAS.CurrentDecl(), 2);
  rt::ds_UsingFile("WRD", "OVWRD", OVWRD.CurrentDecl(), 0);
  rt::ds_UsingFile("TP_", "TagFilePos_", TagFilePos_.CurrentDecl(), 0);
  rt::ds_UsingFile("TF_", "TagFile_", TagFile_.CurrentDecl(), 0);
  rt::ds_UsingFile("TS_", "TagSet_", TagSet_.CurrentDecl(), 0);
}

void UseFrameProcedure(void (*frame)()) { frameProcedure.store(frame); }

void ObserveProgramSteps(std::function<void(std::string_view step)> o) {
  std::lock_guard lock(observerMutex);
  observer = std::move(o);
}

void ProgramMain() {
  // ---- one copy per user and data file: a second start brings the running copy forward and
  // ends before it has touched anything (two copies would watch and type twice).
  rt::os::ProgramCopies& copies = rt::os::CurrentProgramCopies();
  const std::string copyName =
      rt::os::ProgramCopyName(rt::os::CurrentDesktop().UserName(), rt::os::FileIdentity(DataFileName));
  if (!copies.Claim(copyName)) {
    copies.CallRunningCopy(copyName);
    Step("CallRunningCopy");
    return;
  }
  copies.OnCalled([] { rt::Post(SecondCopyEvent, 0, 1); });

  // ---- start-up
  BuildFileOwnerKey();
  Step("BuildFileOwnerKey");
  rt::SetHelpFile("Orvalis.hlp");
  Step("SetHelpFile");
  GlobalErrorReporter.Init();
  Step("GlobalErrorReporter.Init");
  GlobalIniStore.Init("Orvalis.INI");
  Step("GlobalIniStore.Init");
  UseNewThemeCellMap(&NewThemeCellMap);
  InitTables();
  Step("InitTables");
  GlobalSendKeys.Init("[]");
  Step("GlobalSendKeys.Init");
  RegisterWithUpgradeKit();
  Step("RegisterWithUpgradeKit");
  REPWIZINIT(nullptr);
  Step("REPWIZINIT");
  SetQueryWizardTexts();
  Step("SetQueryWizardTexts");
  // Page images of an earlier run that ended without removing them hold account data.
  rt::preview::RemoveLeftoverPageImages();
  Step("RemoveLeftoverPageImages");
  // So do the export files and decrypted documents that a run killed while writing them left
  // aside.
  RemoveLeftoverFiles();
  Step("RemoveLeftoverFiles");
  // The data file's key: asked of the user only when the file came from another installation
  // or profile. When it cannot be had the program ends here, with nothing opened or changed.
  const bool unlocked = UnlockDataFile(&AskDataFilePassword);
  Step("UnlockDataFile");

  if (unlocked) {
    void (*frame)() = frameProcedure.load();
    (frame ? frame : &Main)();
    Step("Main");
  }

  // ---- shut-down
  GlobalIniStore.Flush();
  GlobalIniStore.Kill();
  Step("GlobalIniStore.Kill");
  FreeTagQueuePtr();
  FreeTagQueuePos();
  Step("FreeTagQueues");
  KillTables();
  Step("KillTables");
  GlobalErrorReporter.Kill();
  Step("GlobalErrorReporter.Kill");
  copies.Release();
}
