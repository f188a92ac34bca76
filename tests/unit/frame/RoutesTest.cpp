// What the frame passes on to other windows: the Send and Start-URL routes to the account list
// (menu, Win+P, tray menu), the toolbar's record buttons, and the close of every window of the
// other threads at log-off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/classlib/WindowController.h"
#include "platform/os/ProgramFolder.h"
#include "tests/unit/frame/FrameFixture.h"

namespace frametest {
namespace {

enum : rt::Control { LogoffItem = -27, SendItem = -32 };
enum : rt::Control { ListUrlButton = 10, ListSendButton = 11, ListChangeButton = 20 };

// The controls accepted on the stand-in account list.
std::mutex acceptedMutex;
std::vector<int> accepted;

std::vector<int> TakeAccepted() {
  std::lock_guard lock(acceptedMutex);
  return std::exchange(accepted, {});
}

// A modal form the list opens over itself.
void ChangeForm() {
  rt::WindowController form(rt::window("Change Password Account", {20, 20, 120, 60}));
  form.OpenWindow();
  form.Ask();
  form.Kill();
}

// A stand-in for the account list: it registers its thread and its Send and Start-URL buttons as
// the list does, records every accepted control, and opens a form over itself on Change.
class StandInAccountList : public rt::WindowController {
 public:
  StandInAccountList()
      : WindowController(rt::window("Passwords", {10, 10, 200, 100})
                             .mdi()
                             .add(rt::button(ListUrlButton, "Start URL", {4, 80, 40, 14}))
                             .add(rt::button(ListSendButton, "&Send", {50, 80, 40, 14}))
                             .add(rt::button(ListChangeButton, "&Change", {100, 80, 40, 14}))) {}
  int Init() override {
    OpenWindow();
    AccountListThread = rt::ThisThread();
    AccountListSendControl = ListSendButton;
    AccountListUrlControl = ListUrlButton;
    return rt::LevelBenign;
  }
  int Kill() override {
    AccountListThread = 0;
    AccountListSendControl = 0;
    AccountListUrlControl = 0;
    return WindowController::Kill();
  }
  int OnAccepted() override {
    {
      std::lock_guard lock(acceptedMutex);
      accepted.push_back(Field());
    }
    if (Field() == ListChangeButton) ChangeForm();
    return WindowController::OnAccepted();
  }
};

class RoutesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    TakeAccepted();
  }
  // The frame logged on with the master password given, without the account list that the
  // log-on opened: the stand-in takes its place where a test needs one.
  void StartFrameWithoutAccountList(std::string_view password) {
    AddMaster(password);
    StartFrame();
    if (const int list = AccountListThread.load()) {
      ASSERT_TRUE(ui_.ActiveWindow(list).Close());
      ASSERT_TRUE(ui_.WaitThreadEnded(list));
    }
    ASSERT_EQ(AccountListThread.load(), 0);
  }
  int StartList() {
    const int t = ui_.Start([] {
      StandInAccountList list;
      list.Run();
    });
    EXPECT_EQ(AccountListThread.load(), t);
    return t;
  }
  void PressWinP() {
    ASSERT_TRUE(desktop_.PressHotKey(rt::os::hotkeymod::Win, 'P'));
    ui_.Settle();
  }
  // Right-clicks the tray icon; the menu as shown, then chooses an item by its text ("" none).
  std::vector<rt::PopupItem> TrayMenu(std::string_view choose) {
    desktop_.Deliver(link_.frame, TrayCallbackMessage, 0, rt::os::msg::RButtonUp);
    ui_.Settle();
    std::vector<rt::PopupItem> shown;
    for (const auto& d : ui_.Pending())
      if (d.kind == rt::DialogKind::Popup) shown = d.popup;
    if (choose.empty()) {
      ui_.AnswerPopup(0, 1);
    } else {
      ui_.AnswerPopup(choose, 1);
    }
    return shown;
  }
  static bool ItemEnabled(const std::vector<rt::PopupItem>& items, std::string_view text) {
    for (const auto& i : items)
      if (i.text == text) return i.enabled;
    ADD_FAILURE() << "no item " << text;
    return false;
  }
};

TEST_F(RoutesTest, SendAndStartUrlDoNothingWithoutAnAccountList) {
  StartFrameWithoutAccountList("");
  ASSERT_TRUE(Frame().Press(SendItem));
  PressWinP();
  const auto items = TrayMenu("");
  EXPECT_FALSE(ItemEnabled(items, "&Send"));
  EXPECT_FALSE(ItemEnabled(items, "Start URL or Document"));
  EXPECT_TRUE(ItemEnabled(items, "Change Master Password"));
  EXPECT_TRUE(ItemEnabled(items, "&Restore"));   // hidden at start
  EXPECT_FALSE(ItemEnabled(items, "&Logon"));
  EXPECT_TRUE(ItemEnabled(items, "Logoff"));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(RoutesTest, SendAndStartUrlReachTheOpenAccountList) {
  StartFrameWithoutAccountList("");
  StartList();
  ASSERT_TRUE(Frame().Press(SendItem));
  EXPECT_EQ(TakeAccepted(), std::vector<int>{ListSendButton});
  PressWinP();
  EXPECT_EQ(TakeAccepted(), std::vector<int>{ListSendButton});

  auto items = TrayMenu("&Send");
  EXPECT_TRUE(ItemEnabled(items, "&Send"));
  EXPECT_TRUE(ItemEnabled(items, "Start URL or Document"));
  EXPECT_EQ(TakeAccepted(), std::vector<int>{ListSendButton});
  TrayMenu("Start URL or Document");
  EXPECT_EQ(TakeAccepted(), std::vector<int>{ListUrlButton});
}

TEST_F(RoutesTest, NothingReachesTheAccountListWhileLoggedOff) {
  StartFrameWithoutAccountList("abc");
  StartList();
  ASSERT_TRUE(rt::Post(rt::EventAccepted, SendItem, 1));
  ui_.Settle();
  PressWinP();
  const auto items = TrayMenu("");
  EXPECT_FALSE(ItemEnabled(items, "&Send"));
  EXPECT_FALSE(ItemEnabled(items, "Change Master Password"));
  EXPECT_TRUE(ItemEnabled(items, "&Logon"));
  EXPECT_TRUE(TakeAccepted().empty());
}

TEST_F(RoutesTest, ToolbarRecordButtonsGoToTheActiveWindowNeverBackToTheFrame) {
  StartFrameWithoutAccountList("");
  // With only the frame open the buttons go nowhere.
  ASSERT_TRUE(Frame().Press(rt::ToolbarChange));
  EXPECT_TRUE(TakeAccepted().empty());
  StartList();
  ASSERT_TRUE(Frame().Press(rt::ToolbarChange));
  ASSERT_TRUE(Frame().Press(rt::ToolbarHelp));
  EXPECT_EQ(TakeAccepted(), (std::vector<int>{rt::ToolbarChange, rt::ToolbarHelp}));

  // Back from another program: the frame comes to the front again with the list still the window
  // the user works in, so the buttons still reach the list.
  ASSERT_TRUE(rt::Post(rt::EventLoseFocus, 0, 1));
  ASSERT_TRUE(rt::Post(rt::EventGainFocus, 0, 1));
  ui_.Settle();
  ASSERT_TRUE(Frame().Press(rt::ToolbarTop));
  EXPECT_EQ(TakeAccepted(), (std::vector<int>{rt::ToolbarTop}));

  // A form the list opened over itself stays the window in use when the user clicks the frame:
  // the buttons go to the list's thread, whose form takes them.
  const int list = AccountListThread.load();
  ASSERT_TRUE(ui_.ActiveWindow(list).Press(ListChangeButton));
  ASSERT_EQ(ui_.ActiveWindow(list).Title(), "Change Password Account");
  ASSERT_TRUE(rt::Post(rt::EventGainFocus, 0, 1));
  ui_.Settle();
  EXPECT_EQ(rt::ActiveThread(), list);
  TakeAccepted();
  ASSERT_TRUE(ui_.ActiveWindow(list).Close());
  ui_.Settle();
}

TEST_F(RoutesTest, LogOffClosesAFormOverAListAndTheListUnderIt) {
  StartFrameWithoutAccountList("");
  const int list = StartList();
  ASSERT_TRUE(ui_.ActiveWindow(list).Press(ListChangeButton));
  ASSERT_EQ(ui_.ActiveWindow(list).Title(), "Change Password Account");
  ASSERT_TRUE(Frame().Press(LogoffItem));
  EXPECT_TRUE(ui_.WaitThreadEnded(list));
  EXPECT_EQ(AccountListThread.load(), 0);
  EXPECT_FALSE(LoggedOn.load());
}

TEST_F(RoutesTest, ExitClosesTheOtherThreadsBeforeTheFrameEnds) {
  AddMaster("");
  StartFrame();
  const int accountList = AccountListThread.load();
  ASSERT_NE(accountList, 0);
  const int list = StartList();
  ASSERT_TRUE(ui_.ActiveWindow(list).Press(ListChangeButton));
  ASSERT_TRUE(Frame().Press(-15));
  ASSERT_TRUE(ui_.WaitThreadEnded(1));
  // The program releases its tables after the frame: nothing runs on them any more.
  EXPECT_FALSE(rt::ThreadRunning(list));
  EXPECT_FALSE(rt::ThreadRunning(accountList));
}

// The account list's Send for an account whose target does not exist: its "Cannot Send" box
// stays open on the list's thread until someone answers it. The list's thread.
int OpenCannotSendOnTheAccountList(rt::test::UiDriver& ui) {
  const int list = AccountListThread.load();
  EXPECT_NE(list, 0);
  EXPECT_TRUE(ui.ActiveWindow(list).Press(AccountListSendControl.load()));
  const auto box = ui.PendingMessage(list);
  EXPECT_TRUE(box.has_value());
  if (box) {
    EXPECT_EQ(box->caption, "Cannot Send");
  }
  return list;
}

TEST_F(RoutesTest, LogOffTakesAListWithAMessageBoxOffTheScreenAndClosesIt) {
  AddAccount({.pattern = "*No Such Window*"});
  AddMaster("");
  StartFrame();
  // The menu item, then the toolbar's button after a log-on (blank master password).
  for (rt::Control logOff : {rt::Control{LogoffItem}, rt::Control{-56}}) {
    SCOPED_TRACE(logOff);
    if (!LoggedOn.load()) {
      ASSERT_TRUE(Frame().Press(-55));
    }
    ASSERT_TRUE(LoggedOn.load());
    const int list = OpenCannotSendOnTheAccountList(ui_);
    ui_.Backend().Reset();
    ASSERT_TRUE(Frame().Press(logOff));
    // Nothing waits for an answer: the list's thread was withdrawn (its box ended), then the
    // list closed.
    EXPECT_TRUE(ui_.Pending().empty());
    EXPECT_TRUE(ui_.WaitThreadEnded(list));
    EXPECT_EQ(ui_.Backend().Withdrawals(), std::vector<int>{list});
    EXPECT_FALSE(LoggedOn.load());
    EXPECT_EQ(AccountListThread.load(), 0);
  }
}

TEST_F(RoutesTest, ExitEndsAMessageBoxOnAnotherThreadAndThenTheProgram) {
  AddAccount({.pattern = "*No Such Window*"});
  AddMaster("");
  StartFrame();
  const int list = OpenCannotSendOnTheAccountList(ui_);
  ASSERT_TRUE(Frame().Press(-15));
  // The list's thread ended before the frame's: the frame did not give up waiting for it.
  EXPECT_TRUE(ui_.WaitThreadEnded(1));
  EXPECT_FALSE(rt::ThreadRunning(list));
  EXPECT_TRUE(ui_.Pending().empty());
}

TEST_F(RoutesTest, TheEndOfTheWindowsSessionLogsOff) {
  AddMaster("");
  StartFrame();
  const int list = AccountListThread.load();
  ASSERT_NE(list, 0);
  EXPECT_EQ(desktop_.Deliver(link_.frame, rt::os::msg::QueryEndSession, 0, 0), 1) << "the session may end";
  ui_.Settle();
  EXPECT_FALSE(LoggedOn.load());
  EXPECT_TRUE(ui_.WaitThreadEnded(list));
}

TEST_F(RoutesTest, ASecondCopyBringsTheFrameForwardWithTheLogOn) {
  AddMaster("abc");
  StartFrame();
  ASSERT_FALSE(FrameShown());
  ASSERT_TRUE(rt::Post(SecondCopyEvent, 0, 1));
  ui_.Settle();
  EXPECT_TRUE(FrameShown());
  EXPECT_EQ(ui_.ActiveWindow(1).Title(), "Enter Master Password");
}

TEST_F(RoutesTest, TheToolbarsLogOnButtonAsksForTheMasterPassword) {
  AddMaster("abc");
  StartFrame();
  ASSERT_TRUE(Frame().Press(-55));
  auto dialog = ui_.ActiveWindow(1);
  ASSERT_EQ(dialog.Title(), "Enter Master Password");
  ASSERT_TRUE(dialog.Type(2, "abc"));
  ASSERT_TRUE(dialog.Press(3));
  EXPECT_TRUE(LoggedOn.load());
}

// The backup program is started by its full path beside the program, never one of that name
// found in the data folder or along the search path; a missing one is said.
TEST_F(RoutesTest, BackupStartsTheBackupProgramBesideTheProgramOnTheDataFile) {
  const std::filesystem::path program = dir_ / "program";
  std::filesystem::create_directories(program);
  rt::os::UseProgramFolder((program / "").string());
  std::ofstream("QelBack.EXE") << "planted";
  StartFrameWithoutAccountList("");

  ASSERT_TRUE(Frame().Press(-5));
  const auto box = ui_.PendingMessage(1);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption + ": " + box->text,
            "Backup / Restore: The backup program QelBack.EXE was not found beside this program.");
  ASSERT_TRUE(ui_.Answer(rt::ButtonOk, 1));
  EXPECT_TRUE(ui_.Backend().ProgramsRun().empty());

  const std::string besideProgram = (program / "QelBack.EXE").string();
  std::ofstream(besideProgram) << "shipped";
  ASSERT_TRUE(Frame().Press(-5));
  EXPECT_FALSE(ui_.PendingMessage(1).has_value());
  EXPECT_EQ(ui_.Backend().ProgramsRun(), std::vector<std::string>{"\"" + besideProgram + "\" Orvalis.TPS"});
}

TEST_F(RoutesTest, TheTrayMenusHelpOpensTheWelcomeTopic) {
  StartFrameWithoutAccountList("");
  TrayMenu("Help");
  const auto help = ui_.Backend().HelpLog();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].file, "ORVALIS.HLP");
  EXPECT_EQ(help[0].topic, "WelcomeTo");
  EXPECT_EQ(help[0].command, rt::HelpCommand::Topic);
}

TEST_F(RoutesTest, TrayExitEndsTheProgramAndARecreatedTaskbarGetsTheIconBack) {
  StartFrameWithoutAccountList("");
  desktop_.RecreateTaskbar();
  ui_.Settle();
  const auto icon = desktop_.TrayIcon(link_.frame, 101);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->tip, "Orvalis");

  TrayMenu("E&xit");
  EXPECT_TRUE(ui_.WaitThreadEnded(1));
  EXPECT_FALSE(desktop_.TrayIcon(link_.frame, 101).has_value());
}

}  // namespace
}  // namespace frametest
