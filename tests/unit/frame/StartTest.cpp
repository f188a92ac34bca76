// The frame's start: the log-on state and visibility it starts in, the master table kept to one
// record, the word list renumbered, the file-encryption stamp; and its end through Exit only.
#include <gtest/gtest.h>

#include <functional>

#include "tests/unit/frame/FrameFixture.h"
#include "platform/core/Picture.h"
#include "platform/ui/Keys.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"

namespace frametest {
namespace {

enum : rt::Control {
  PreferencesItem = -2, ExitItem = -15, PasswordsItem = -21, LogonItem = -26, LogoffItem = -27,
  AddPasswordItem = -28, SendItem = -32, TileItem = -36, AboutItem = -45, LogonButton = -55, LogoffButton = -56,
};

struct StartCase {
  const char* name;
  bool master;
  const char* password;
  bool loggedOn;
  bool shown;
};

TEST_F(FrameTest, StartsInTheStateTheMasterRecordCallsFor) {
  const StartCase cases[] = {
      {"no master record", false, "", false, true},
      {"blank master password", true, "", true, false},
      {"master password abc", true, "abc", false, false},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("Orvalis.TPS");
    if (c.master) AddMaster(c.password);
    StartFrame();
    Tick();
    auto frame = Frame();
    EXPECT_EQ(frame.Title(), "Qel Orvalis");
    EXPECT_EQ(LoggedOn.load(), c.loggedOn);
    EXPECT_EQ(FrameShown(), c.shown);
    // Logging on opens the account list on a thread of its own.
    EXPECT_EQ(AccountListThread.load() != 0, c.loggedOn);
    if (c.loggedOn) {
      EXPECT_EQ(ui_.ActiveWindow(AccountListThread.load()).Title(), "Passwords");
    }
    EXPECT_TRUE(desktop_.TrayIcon(link_.frame, 101).has_value());
    EXPECT_TRUE(frame.Enabled(ExitItem));
    EXPECT_TRUE(frame.Enabled(TileItem));
    EXPECT_TRUE(frame.Enabled(AboutItem));
    EXPECT_EQ(frame.Enabled(LogonItem), !c.loggedOn);
    EXPECT_EQ(frame.Enabled(LogonButton), !c.loggedOn);
    EXPECT_EQ(frame.Enabled(LogoffItem), c.loggedOn);
    EXPECT_EQ(frame.Enabled(LogoffButton), c.loggedOn);
    EXPECT_EQ(frame.Enabled(rt::ToolbarInsert), c.loggedOn);
    EXPECT_EQ(frame.Enabled(PasswordsItem), c.loggedOn);
    EXPECT_EQ(frame.Enabled(PreferencesItem), c.loggedOn);
    EXPECT_EQ(frame.Enabled(SendItem), c.loggedOn);
    EXPECT_EQ(InactivityLogoffControl.load(), LogoffItem);
    EXPECT_EQ(FrameWindowHandle.load(), link_.frame);
    EndThreads();
    EXPECT_FALSE(desktop_.TrayIcon(link_.frame, 101).has_value());
    ResetGlobals();
  }
}

TEST_F(FrameTest, ClosingTheWindowHidesItAndOnlyExitEndsTheProgram) {
  StartFrame();
  ASSERT_TRUE(FrameShown());
  // Moved partly off the screen: kept at X = 1.
  ASSERT_TRUE(Frame().Move(-20, 30));
  EXPECT_EQ(Frame().Get(0, rt::Prop::Xpos).ToInteger(), 1);
  EXPECT_EQ(GlobalIniStore.Fetch("Main", "XPos"), "1");
  EXPECT_EQ(GlobalIniStore.Fetch("Main", "YPos"), "30");

  ASSERT_TRUE(Frame().Close());
  EXPECT_FALSE(FrameShown());
  EXPECT_TRUE(rt::ThreadRunning(1));

  ASSERT_TRUE(Frame().Press(ExitItem));
  EXPECT_TRUE(ui_.WaitThreadEnded(1));
}

TEST_F(FrameTest, TheStatusBarShowsTheDefaultTargetAndTheClock) {
  AddMaster("");
  StartFrame();
  EXPECT_EQ(Frame().Get(0, rt::Prop::Timer).ToInteger(), 100);
  EXPECT_EQ(Frame().Raw()->Status(3), "Saturday, " + rt::Format(rt::Value(rt::DayNumber(2026, 3, 14)), "@d17"));
  EXPECT_EQ(Frame().Raw()->Status(4), rt::Format(rt::Value(12 * 360000), "@t7"));

  const rt::os::WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  desktop_.BringToFront(notepad);
  Tick();
  EXPECT_EQ(LastForegroundWindow.load(), notepad);
  EXPECT_EQ(Frame().Raw()->Status(2), "Default target: Untitled - Notepad");
  // Neither do the shell's (a click on the notification-area icon puts the taskbar in front).
  desktop_.BringToFront(desktop_.AddWindow({.caption = "Wine System Tray", .className = "Shell_TrayWnd", .shell = true}));
  Tick();
  EXPECT_EQ(LastForegroundWindow.load(), notepad);
  EXPECT_EQ(Frame().Raw()->Status(2), "Default target: Untitled - Notepad");
  // The program's own windows do not count; a target that has closed leaves the text as it was.
  desktop_.BringToFront(link_.frame);
  desktop_.RemoveWindow(notepad);
  Tick();
  EXPECT_EQ(LastForegroundWindow.load(), notepad);
  EXPECT_EQ(Frame().Raw()->Status(2), "Default target: Untitled - Notepad");
  EXPECT_EQ(Frame().Raw()->Status(4), rt::Format(rt::Value(12 * 360000 + 300), "@t7"));
}

TEST(FrameTimer, AnIntervalOutsideOneToAHundredBecomesAHundred) {
  const std::pair<int, int> cases[] = {{0, 100}, {150, 100}, {-5, 100}, {101, 100}, {50, 50}, {1, 1}, {100, 100}};
  for (const auto& [declared, used] : cases) EXPECT_EQ(FrameTimerInterval(declared), used) << declared;
}

TEST_F(FrameTest, UsingTheAccountListIsActivityForTheInactivityLogOff) {
  AddAccount({.description = "Bank"});
  AddAccount({.description = "Mail"});
  AddMaster("", 1, 1);   // log off after one minute
  StartFrame();
  const int list = AccountListThread.load();
  ASSERT_NE(list, 0);
  auto w = ui_.ActiveWindow(list);
  constexpr rt::Control Rows = 1;   // the account list's list control
  // A click on a row every 20 seconds, a scroll, a key: well past the minute, still logged on.
  const std::function<bool()> uses[] = {
      [&] { return w.Choose(Rows, 2); }, [&] { return w.Choose(Rows, 1); },
      [&] { return w.Scroll(Rows, 1); }, [&] { return w.Key(rt::UpKey); },
  };
  for (const auto& use : uses) {
    ui_.Advance(20000);
    ASSERT_TRUE(use());
  }
  ui_.Advance(20000);
  EXPECT_TRUE(LoggedOn.load());
  // Left alone for more than a minute: logged off.
  ui_.Advance(45000);
  EXPECT_FALSE(LoggedOn.load());
}

TEST_F(FrameTest, KeepsOnlyTheMasterRecordWithTheLowestIdentifier) {
  AddMaster("five", 0, 0, 5);
  AddMaster("two", 0, 0, 2);
  AddMaster("nine", 0, 0, 9);
  StartFrame();
  EXPECT_EQ(GM_RECORD.Get().MAS_ID, 2);
  EXPECT_EQ(GM_RECORD.Get().Password.Clip(), "two");
  EndThreads();

  ASSERT_EQ(OVMASAccess->Open(), 0);
  EXPECT_EQ(OVMAS.Handle().Records(), 1);
  OVMAS.Handle().SetFileOrder();
  ASSERT_EQ(OVMAS.Handle().Next(), 0);
  EXPECT_EQ(MAS->MAS_ID, 2);
  OVMASAccess->Close();
}

// The words in file order with their identifiers.
std::vector<std::pair<std::string, int>> Words() {
  std::vector<std::pair<std::string, int>> out;
  EXPECT_EQ(OVWRDAccess->Open(), 0);
  OVWRD.Handle().SetFileOrder();
  while (OVWRD.Handle().Next() == 0) out.emplace_back(WRD->Word.Clip(), WRD->WRD_ID);
  OVWRDAccess->Close();
  return out;
}

// Writes words with the identifiers given, in this file order.
void WriteWords(const std::vector<std::pair<std::string, int>>& words) {
  {
    // The data folder's own list (the program makes none).
    rt::TableDecl decl = OVWRD.CurrentDecl();
    decl.name = "OVWRD";
    decl.create = true;
    WordRecord r{};
    rt::Table list(decl);
    list.SetBuffer(&r);
    ASSERT_EQ(list.Open(), 0);
  }
  ASSERT_EQ(OVWRDAccess->Open(), 0);
  rt::Table& t = OVWRD.Handle();
  std::vector<rt::Position> added;
  for (const auto& w : words) {
    WRD->WRD_ID = 0;
    WRD->Word = w.first;
    ASSERT_EQ(t.Add(), 0);
    added.push_back(t.CurrentPosition());
  }
  // Identifiers that Add would not give (0, or any order) are written over the records.
  for (std::size_t i = 0; i < words.size(); ++i) {
    ASSERT_EQ(t.Reget(added[i]), 0);
    WRD->WRD_ID = words[i].second;
    ASSERT_EQ(t.Put(), 0);
  }
  OVWRDAccess->Close();
}

TEST_F(FrameTest, RenumbersAWordListThatStartsAtZeroWithoutCollisions) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> before, after;
  };
  const Case cases[] = {
      {"first identifier 0, the next ones taken by the new numbers",
       {{"alpha", 0}, {"beta", 1}, {"gamma", 2}},
       {{"alpha", 1}, {"beta", 2}, {"gamma", 3}}},
      {"numbers in another order", {{"alpha", 0}, {"beta", 5}, {"gamma", 1}}, {{"alpha", 1}, {"beta", 2}, {"gamma", 3}}},
      {"first identifier not 0: left alone", {{"alpha", 7}, {"beta", 0}}, {{"alpha", 7}, {"beta", 0}}},
  };
  AddMaster("abc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("OVWRD.TPS");
    WriteWords(c.before);
    StartFrame();
    EndThreads();
    EXPECT_EQ(Words(), c.after);
  }
}

TEST_F(FrameTest, FileEncryptionStampComesFromTheMasterRecord) {
  MasterRecord m{};
  m.EncPassword = "stamp";
  m.Password = "abc";
  EXPECT_EQ(FileEncryptionPasswordOf(m), "stamp");
  {
    // Without a stored master record: drawn from the secure random source, one letter or digit
    // per draw, for this run only.
    m.EncPassword = "";
    m.Password = "";
    rt::ScriptedRandom draws({0, 26, 61});
    const std::string stamp = FileEncryptionPasswordOf(m);
    EXPECT_EQ(stamp.size(), 32u);
    EXPECT_EQ(stamp.substr(0, 3), "Aa9");
  }
  EXPECT_NE(FileEncryptionPasswordOf(m), FileEncryptionPasswordOf(m));

  AddMaster("abc", 0, 0, 1, "enc-stamp");
  StartFrame();
  EXPECT_EQ(FileEncryptionPassword.Get().Clip(), "enc-stamp");
}

TEST_F(FrameTest, ABlankFileEncryptionStampIsGeneratedOnceAndNeverTheMasterPassword) {
  AddMaster("abc");
  StartFrame();
  const std::string stamp(FileEncryptionPassword.Get().Clip());
  EXPECT_EQ(stamp.size(), 32u);
  EXPECT_NE(stamp, "abc");
  EXPECT_EQ(GM_RECORD.Get().EncPassword.Clip(), stamp);
  EndThreads();
  // Kept in the master record: the next start finds the same one.
  ASSERT_EQ(OVMASAccess->Open(), 0);
  MAS->MAS_ID = 1;
  ASSERT_EQ(OVMASAccess->TryFetch(MAS_K_MAS_ID), 0);
  EXPECT_EQ(MAS->EncPassword.Clip(), stamp);
  EXPECT_EQ(MAS->Password.Clip(), "abc");
  OVMASAccess->Close();
  FileEncryptionPassword.Set(rt::String<128>{});
  StartFrame();
  EXPECT_EQ(FileEncryptionPassword.Get().Clip(), stamp);
}

}  // namespace
}  // namespace frametest
