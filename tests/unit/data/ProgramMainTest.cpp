// Start-up and shut-down in their order, and the rule by which windows keep their position.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "data/DataFileKey.h"
#include "app/ProgramMain.h"
#include "data/TagQueues.h"
#include "desktop/SendKeys.h"
#include "session/Globals.h"
#include "platform/os/fake/FakeProgramCopies.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"
#include "tests/support/UiDriver.h"
#include "tests/unit/data/DataFixture.h"
#include "tests/support/TempDir.h"

namespace {

// ---- start-up and shut-down

struct FrameView {
  // Filled in while the frame runs. Shut-down clears the table pointers and the settings store, so
  // by the time ProgramMain returns a test could no longer see that they had been ready.
  bool tablesReady = false, reporterNamesTables = false, iniReady = false, keysDelimited = false;
  std::string helpFile, ownerKey;
};
// Shared by the tests because LookAround takes no arguments. A test that runs ProgramMain more
// than once resets it before each run, or the values of an earlier frame would pass for those of a
// frame that never ran.
FrameView seenByFrame;

// Stands in for the frame: looks at what start-up has made ready.
void LookAround() {
  // Comparing addresses shows that the access object is bound to the global OVPAS, which a check
  // for null alone would not.
  seenByFrame.tablesReady = OVPASAccess && OVCATRelations && TagFilePos_Relations && &OVPASAccess->File() == &OVPAS;
  seenByFrame.reporterNamesTables = GlobalErrorReporter.Find(rt::MsgOpenError) != nullptr;
  seenByFrame.iniReady = GlobalIniStore.Ready();
  seenByFrame.keysDelimited = GlobalSendKeys.DELIMITERLEFT == '[' && GlobalSendKeys.DELIMITERRIGHT == ']';
  seenByFrame.helpFile = rt::HelpFile();
  seenByFrame.ownerKey = std::string(DataFileOwnerKey.Get().Raw());
}

// Runs each test in an empty directory of its own, since the settings and data files are named
// relative to the current one. The directory, the frame procedure, the step observer and the
// installation key belong to the whole process, so TearDown puts them back.
class ProgramMainRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvdata-ProgramMain");
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    UseSettingsFile("Orvalis.INI");
    ForgetInstallationKey();
  }
  void TearDown() override {
    ForgetInstallationKey();
    UseFrameProcedure(nullptr);
    // The observers hold references to locals of the test body, which are gone by now; a step
    // reported later would write through them.
    ObserveProgramSteps(nullptr);
    // Leaves the temporary directory before deleting it, as some systems refuse to remove a
    // current directory. The error code keeps a failed clean-up from throwing.
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path home_, dir_;
};

TEST_F(ProgramMainRun, StartsUpRunsTheFrameAndShutsDownInOrder) {
  std::vector<std::string> steps;
  // The name arrives as a view, so it is copied into a string that lasts until the comparison.
  ObserveProgramSteps([&](std::string_view step) { steps.emplace_back(step); });
  UseFrameProcedure(&LookAround);
  ProgramMain();
  // The whole list is compared, so a step that is added, dropped or moved fails the test. What the
  // frame uses comes before Main, and the error reporter goes last, after the tables.
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "BuildFileOwnerKey", "SetHelpFile", "GlobalErrorReporter.Init", "GlobalIniStore.Init",
                       "InitTables", "GlobalSendKeys.Init", "RegisterWithUpgradeKit", "REPWIZINIT",
                       "SetQueryWizardTexts", "RemoveLeftoverPageImages", "RemoveLeftoverFiles", "UnlockDataFile", "Main",
                       "GlobalIniStore.Kill", "FreeTagQueues", "KillTables", "GlobalErrorReporter.Kill"}));
  EXPECT_TRUE(seenByFrame.tablesReady);
  EXPECT_TRUE(seenByFrame.reporterNamesTables);
  EXPECT_TRUE(seenByFrame.iniReady);
  EXPECT_TRUE(seenByFrame.keysDelimited);
  EXPECT_EQ(seenByFrame.helpFile, "Orvalis.hlp");
  EXPECT_EQ(seenByFrame.ownerKey.size(), 40u);
  EXPECT_EQ(seenByFrame.ownerKey, InstallationOwnerKey()) << "the installation's key, the same on every run";
  // What start-up made is gone again.
  EXPECT_EQ(OVPASAccess, nullptr);
  EXPECT_EQ(TagFilePos_Relations, nullptr);
  EXPECT_FALSE(GlobalIniStore.Ready());
  EXPECT_FALSE(std::filesystem::exists("Orvalis.TPS")) << "start-up opens no table";
}

// A data file from another installation: start-up asks for its master password in the typed
// log-on dialog before the frame runs; Cancel ends the program without the frame.
TEST_F(ProgramMainRun, ADataFileFromElsewhereIsOpenedWithItsMasterPasswordBeforeTheFrame) {
  // Few iterations keep the derivation of a key from the password short; the count is set before
  // KeepDataFileKey so that keeping and opening both run with it.
  rt::SetKeyDerivationIterations(10);
  // 23 letters and 17 digits make exactly the 40 characters of the key, so no padding gets in the
  // way when the frame's key is compared with this text.
  const std::string elsewhere = "AnotherInstallationsKey01234567890123456";
  {
    // The order matters: the key is set before the table is created, so the file is written under
    // the foreign key, and KeepDataFileKey then stores what lets the password "abc" bring that key
    // back.
    DataFileOwnerKey.Set(rt::String<40>(elsewhere));
    MasterRecord m{};
    rt::TableDecl d = OVMAS.CurrentDecl();
    rt::Table masters(d);
    masters.SetBuffer(&m);
    ASSERT_EQ(masters.Open(), 0);
    m.MAS_ID = 1;
    m.Password = "abc";
    ASSERT_EQ(masters.Add(), 0);
    masters.Close();
    ASSERT_EQ(KeepDataFileKey("abc"), 0);
  }
  enum : rt::Control { PasswordEntry = 2, OkButton = 3, CancelButton = 4 };
  for (bool cancel : {true, false}) {
    // Both the key in use and the settings file go, so each pass starts like a new installation
    // that meets a file it has no key for.
    ForgetInstallationKey();
    std::filesystem::remove("Orvalis.INI");
    seenByFrame = {};
    std::vector<std::string> steps;
    ObserveProgramSteps([&](std::string_view step) { steps.emplace_back(step); });
    UseFrameProcedure(&LookAround);
    rt::test::UiDriver ui;
    // ProgramMain blocks in its dialogs, so it runs on a thread of its own while this one answers
    // them.
    const int t = ui.Start([] { ProgramMain(); });
    ASSERT_TRUE(ui.PendingMessage(t).has_value());
    EXPECT_EQ(ui.PendingMessage(t)->caption, "Data File");
    // The message comes first and has to be answered before the password dialog opens.
    ASSERT_TRUE(ui.Answer(rt::ButtonOk, t));
    auto dialog = ui.ActiveWindow(t);
    ASSERT_EQ(dialog.Title(), "Open Data File");
    if (cancel) {
      ASSERT_TRUE(dialog.Press(CancelButton));
    } else {
      ASSERT_TRUE(dialog.Type(PasswordEntry, "abc"));
      ASSERT_TRUE(dialog.Press(OkButton));
    }
    // The steps and seenByFrame are written on the other thread without a lock, so they are read
    // only after it has ended.
    ASSERT_TRUE(ui.WaitThreadEnded(t));
    const bool frameRan = std::find(steps.begin(), steps.end(), "Main") != steps.end();
    EXPECT_EQ(frameRan, !cancel);
    EXPECT_EQ(steps.back(), "GlobalErrorReporter.Kill") << "shut down in order either way";
    // After Cancel the frame never ran, so the key is still the empty text set by the reset above.
    EXPECT_EQ(seenByFrame.ownerKey, cancel ? std::string() : elsewhere);
  }
}

TEST_F(ProgramMainRun, ShutDownEmptiesTheTagQueues) {
  struct Fill {
    static void Frame() {
      TagQueue<std::int32_t>::Row ptr;
      ptr.Set = 1;
      ptr.Tags = std::make_unique<std::vector<std::int32_t>>(std::vector<std::int32_t>{4, 5});
      // A row owns its tags through a unique_ptr and so can only be moved into the queue. One
      // queue gets a row with two tags, the other a row with an empty list.
      TagQueuePtr.Add(std::move(ptr));
      TagQueue<std::string>::Row pos;
      pos.Tags = std::make_unique<std::vector<std::string>>();
      TagQueuePos.Add(std::move(pos));
    }
  };
  UseFrameProcedure(&Fill::Frame);
  ProgramMain();
  EXPECT_EQ(TagQueuePtr.Records(), 0u);
  EXPECT_EQ(TagQueuePos.Records(), 0u);
}

// ---- one copy per user and data file

// Stands in for the frame of the copy that runs: it waits until a second copy calls it forward.
void FrameUntilCalled() {
  auto w = rt::Window::Open(rt::window("Qel Orvalis", {0, 0, 100, 50}).frame());
  // Close ends the Accept loop; the procedure then returns and ProgramMain goes on to shut down.
  while (w->Accept()) {
    if (w->Event() == SecondCopyEvent) w->Close();
  }
}

TEST_F(ProgramMainRun, ASecondCopyCallsTheRunningOneForwardAndEndsHavingStartedNothing) {
  // One fake for each simulated copy, so each has its own record of calls. UseProgramCopies
  // chooses which one the next ProgramMain talks to.
  rt::os::FakeProgramCopies first, second, later;
  rt::os::UseProgramCopies(&first);
  UseFrameProcedure(&FrameUntilCalled);
  rt::test::UiDriver ui;
  const int running = ui.Start([] { ProgramMain(); });
  // The window shows that the first copy has made its claim and reached its frame; only then may
  // the fakes be switched for the second.
  ASSERT_TRUE(ui.ActiveWindow(running));

  // The steps of this copy only: the running copy, called forward, ends its own steps on its
  // thread meanwhile.
  std::mutex m;
  std::vector<std::string> steps;
  const std::thread::id secondCopy = std::this_thread::get_id();
  ObserveProgramSteps([&](std::string_view step) {
    if (std::this_thread::get_id() != secondCopy) return;
    std::lock_guard lock(m);
    steps.emplace_back(step);
  });
  rt::os::UseProgramCopies(&second);
  ProgramMain();
  {
    std::lock_guard lock(m);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "CallRunningCopy");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "BuildFileOwnerKey"), 0) << "the second copy started nothing";
  }
  // The second copy makes two calls and no more: an attempt that finds the claim taken, then the
  // call to the running copy.
  EXPECT_EQ(second.Calls().size(), 2u);
  EXPECT_EQ(second.Calls().at(1).substr(0, 5), "Call ");
  // The running copy heard of it: its frame ended here, and the copy gave its claim up.
  EXPECT_TRUE(ui.WaitThreadEnded(running));
  // Read only after the thread has ended, when Release is certain to have been recorded.
  EXPECT_EQ(first.Calls().back(), "Release");

  // Once it has ended, the next start runs.
  ObserveProgramSteps(nullptr);
  rt::os::UseProgramCopies(&later);
  UseFrameProcedure(&LookAround);
  ProgramMain();
  EXPECT_EQ(later.Calls().front().substr(0, 8), "Claimed ");
  // The fakes are locals of this test, so the pointer to them is withdrawn before they are
  // destroyed.
  rt::os::UseProgramCopies(nullptr);
}

TEST(ProgramCopyName, OnePerUserAndDataFile) {
  const std::string name = rt::os::ProgramCopyName("jsmith", "/data/orvalis.tps");
  EXPECT_EQ(name.rfind("Local\\Orvalis.", 0), 0u) << name;
  // The prefix "Local" takes places 0 to 4 and its backslash place 5, so the search from 6 looks
  // at the rest. Windows reads a backslash in an object name as a namespace separator, so a second
  // one would spoil the name.
  EXPECT_EQ(name.find('\\', 6), std::string::npos) << "one namespace separator only: " << name;
  EXPECT_EQ(rt::os::ProgramCopyName("JSmith", "/data/orvalis.tps"), name) << "user names ignore case";
  EXPECT_NE(rt::os::ProgramCopyName("ann", "/data/orvalis.tps"), name);
  EXPECT_NE(rt::os::ProgramCopyName("jsmith", "/other/orvalis.tps"), name);
}

// ---- window positions

TEST(WindowPosition, TheRuleOfWhatIsKept) {
  struct Case {
    bool hidden, iconized, maximized;
    int x, y;
    bool kept;
  };
  // Zero is the lowest position kept and -1 is already refused. Maximised lifts that limit, as
  // (-4, -4) shows, but does not outweigh hidden.
  const Case cases[] = {
      {false, false, false, 0, 0, true},    {false, false, false, 120, 80, true},
      {false, false, false, -4, 10, false}, {false, false, false, 10, -1, false},
      {false, false, true, -4, -4, true},   {true, false, false, 10, 10, false},
      {false, true, false, 10, 10, false},  {true, false, true, 10, 10, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeepsWindowPosition(c.hidden, c.iconized, c.maximized, c.x, c.y), c.kept)
        << c.hidden << c.iconized << c.maximized << " " << c.x << "," << c.y;
}

TEST(WindowPosition, AWindowIsReadAsItStands) {
  rt::test::UiDriver ui;
  rt::IniStore store;
  store.Init(std::make_unique<rt::MemoryIniEntries>());
  static const rt::WindowDecl decl = rt::window("Positions", {10, 10, 100, 60});
  int t = ui.Start([&] {
    auto w = rt::Window::Open(decl);
    while (w->Accept()) {
      // The window is read on the thread that owns it, so the test posts an event instead of
      // calling SaveWindowPosition itself.
      if (w->Event() == rt::EventUser) SaveWindowPosition(store, *w, "Positions");
      if (w->Event() == rt::EventUser + 1) w->Set(0, rt::Prop::Maximize, 1);
      if (w->Event() == rt::EventCloseWindow) w->Close();
    }
  });
  auto w = ui.ActiveWindow(t);
  auto saveAt = [&](int x, int y) {
    // Plants a marker first: if nothing is saved, the fetch returns "none" and not a position left
    // by an earlier call.
    store.Update("Positions", "XPos", "none");
    w.Move(x, y);
    rt::Post(rt::EventUser, 0, t);
    // Without this wait the fetch could run before the window's loop has handled the posted event.
    ui.Settle();
    return store.Fetch("Positions", "XPos");
  };
  EXPECT_EQ(saveAt(0, 0), "0");
  EXPECT_EQ(saveAt(-4, 20), "none");
  w.Iconize();
  EXPECT_EQ(saveAt(30, 20), "none");
  w.Restore();
  rt::Post(rt::EventUser + 1, 0, t);
  ui.Settle();
  // The position stored for a maximised window is left open here; it is enough that the marker was
  // overwritten, although -4 was refused for the normal window.
  EXPECT_NE(saveAt(-4, 20), "none") << "a maximised window keeps its entries wherever it is";
  EXPECT_EQ(store.Fetch("Positions", "Maximize"), "1");
  w.Close();
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

}  // namespace
