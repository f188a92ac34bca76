// The frame on thread 1 as an MDI frame; list windows as MDI children made on threads of their
// own; a form that a list opens runs modally on the list's thread, owned by the frame; a message
// box on it is answered by pressing its button.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/classlib/WindowController.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/win32/Native.h"
#include "tests/support/win32/RealWindows.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::Control;
using rt::test::NativeDriver;

// ---- the form: modal on the thread of the window that opens it ----

enum : Control { NamePrompt = 1, NameEntry, FormOk, FormCancel };

std::mutex namesMutex;
std::array<std::string, 3> names;
rt::String<20> formName;  // the form runs on one thread at a time

const rt::WindowDecl FormLayout = rt::window("Change Name", {0, 0, 160, 50})
                                      .add(rt::prompt(NamePrompt, "&Name:", {4, 6}))
                                      .add(rt::entry(NameEntry, "@s20", {40, 6, 110, 10}).use(rt::Use(formName)))
                                      .add(rt::button(FormOk, "&OK", {55, 30, 45, 14}).isDefault())
                                      .add(rt::button(FormCancel, "Cancel", {105, 30, 45, 14}));

// True when the name was stored.
bool ChangeName(int row) {
  {
    std::lock_guard lock(namesMutex);
    formName = names[static_cast<std::size_t>(row - 1)];
  }
  auto w = rt::Window::Open(FormLayout);
  while (w->Accept()) {
    if (w->Event() == rt::EventAccepted && w->Field() == FormOk) {
      if (rt::IsBlank(formName.Clip())) {
        rt::Message("A name must be entered.|It cannot be blank.", "Missing Information", rt::MessageIcon::Exclamation);
        w->Select(NameEntry);
        continue;
      }
      std::lock_guard lock(namesMutex);
      names[static_cast<std::size_t>(row - 1)] = std::string(formName.Clip());
      return true;
    }
    if (w->Event() == rt::EventAccepted && w->Field() == FormCancel) w->Close();
    if (w->Event() == rt::EventCloseWindow) w->Close();
  }
  return false;
}

// ---- a list window: an MDI child on a thread of its own ----

enum : Control { NameList = 1, ChangeButton, CheckButton, MenuButton };
std::atomic<int> popupChoice{-1};

class NameRows : public rt::ListSource {
 public:
  int Rows() const override { return 3; }
  rt::Value Cell(int row, int) const override {
    std::lock_guard lock(namesMutex);
    return rt::Value(names[static_cast<std::size_t>(row - 1)]);
  }
};

const rt::WindowDecl ListLayout = rt::window("Names", {10, 10, 150, 100})
                                      .mdi()
                                      .resizable()
                                      .add(rt::list(NameList, {4, 4, 142, 70}).columns({rt::ListColumn(100, "Name", "@s20")}))
                                      .add(rt::button(ChangeButton, "&Change", {100, 80, 45, 14}).isDefault())
                                      .add(rt::button(CheckButton, "C&heck", {50, 80, 45, 14}))
                                      .add(rt::button(MenuButton, "&Menu", {4, 80, 40, 14}));

void BrowseNames() {
  NameRows rows;
  auto w = rt::Window::Open(ListLayout);
  w->SetSource(NameList, &rows);
  while (w->Accept()) {
    if (w->Event() == rt::EventAccepted && w->Field() == ChangeButton && ChangeName(w->Choice(NameList)))
      w->RowsChanged(NameList);
    if (w->Event() == rt::EventAccepted && w->Field() == CheckButton) rt::Message("All names are fine.", "Check");
    if (w->Event() == rt::EventAccepted && w->Field() == MenuButton) {
      std::vector<rt::PopupItem> items(2);
      items[0].text = "&One";
      items[1].text = "&Two";
      popupChoice = rt::PopupAtCursor(items);
    }
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

// ---- the frame ----

enum : Control {
  FileMenu = -1,
  OpenItem = -2,
  ExitItem = -3,
  WindowMenu = -4,
  CascadeItem = -5,
  HelpMenu = -6,
  AboutItem = -7,
  CountItem = -8
};

const rt::WindowDecl FrameLayout =
    rt::window("Frame", {0, 0, 420, 300})
        .frame()
        .status({-1, 60})
        .add(rt::menu(FileMenu, "&File")
                 .add(rt::item(OpenItem, "&Open names").key(rt::CtrlKey | rt::KeyOf('N')))
                 .add(rt::item(CountItem, "&Count").key(rt::CtrlKey | rt::KeyOf('K')))
                 .add(rt::item(ExitItem, "E&xit")))
        .add(rt::menu(WindowMenu, "&Window").add(rt::item(CascadeItem, "&Cascade").action(rt::StdAction::CascadeWindow)))
        .add(rt::menu(HelpMenu, "&Help").add(rt::item(AboutItem, "&About")));

std::atomic<int> opened{0};
std::atomic<int> counted{0};

void Frame() {
  auto w = rt::Window::Open(FrameLayout);
  w->SetStatus(2, "Ready");
  while (w->Accept()) {
    if (w->Event() == rt::EventAccepted && w->Field() == OpenItem) opened += rt::Start(BrowseNames, 50000) != 0;
    if (w->Event() == rt::EventAccepted && w->Field() == CountItem) ++counted;
    if (w->Event() == rt::EventAccepted && w->Field() == ExitItem) {
      for (int t = 2; t <= rt::MaxThreads; ++t) rt::Post(rt::EventCloseWindow, 0, t);
      w->Close();
    }
  }
}

class Mdi : public ::testing::Test {
 protected:
  void SetUp() override {
    names = {"alpha", "beta", "gamma"};
    opened = 0;
    counted = 0;
    frameThread_ = ui_.Start(Frame);
    frame_ = ui_.ActiveWindow(frameThread_);
    ASSERT_TRUE(frame_);
    ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(frame_.Handle()) != 0; }));
  }

  void TearDown() override {
    if (frame_.Exists() && !frame_.Press(ExitItem)) frame_.Close();
    EXPECT_TRUE(ui_.WaitThreadEnded(frameThread_));
  }

  // Opens a list window from the frame's menu; its thread.
  int OpenList() {
    int before = opened;
    EXPECT_TRUE(frame_.Press(OpenItem));
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return opened > before; }));
    ui_.Settle();
    for (int t = rt::MaxThreads; t >= 2; --t)
      if (rt::ThreadRunning(t) && ui_.ActiveWindow(t).Title() == "Names") {
        bool fresh = true;
        for (int k : lists_) fresh = fresh && k != t;
        if (fresh) {
          lists_.push_back(t);
          return t;
        }
      }
    return 0;
  }

  NativeDriver ui_;
  int frameThread_ = 0;
  rt::test::NativeProbe frame_;
  std::vector<int> lists_;
};

TEST_F(Mdi, ListWindowsAreChildrenOfTheFramesClientMadeOnTheirOwnThreads) {
  HWND frame = frame_.Handle();
  HWND client = static_cast<HWND>(rt::win32::MdiClientHandle());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(GetParent(client), frame);
  EXPECT_EQ(frame_.NativeText(0), "Frame");

  int t2 = OpenList();
  int t3 = OpenList();
  ASSERT_NE(t2, 0);
  ASSERT_NE(t3, 0);
  auto list2 = ui_.ActiveWindow(t2);
  auto list3 = ui_.ActiveWindow(t3);
  for (auto* list : {&list2, &list3}) {
    HWND child = list->Handle();
    EXPECT_EQ(GetParent(child), client);
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_MDICHILD);
    EXPECT_EQ(GetWindowThreadProcessId(child, nullptr), rt::win32::OsThreadOf(list->Thread()));
    EXPECT_NE(GetWindowThreadProcessId(child, nullptr), GetWindowThreadProcessId(frame, nullptr));
  }
  // The frame's shortcut reaches it from the child's thread: a third list opens.
  int before = opened;
  EXPECT_TRUE(list3.Key(rt::CtrlKey | rt::KeyOf('N')));
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return opened > before; }));

  // Cascade from the frame's Window menu moves the children apart.
  EXPECT_TRUE(frame_.Press(CascadeItem));
  ui_.Settle();
  RECT a, b;
  GetWindowRect(list2.Handle(), &a);
  GetWindowRect(list3.Handle(), &b);
  EXPECT_NE(a.left, b.left);

  rt::test::Shot("mdi.png", frame);
}

TEST_F(Mdi, AFormOpenedByAListRunsModallyOnTheListsThread) {
  int t = OpenList();
  ASSERT_NE(t, 0);
  auto list = ui_.ActiveWindow(t);
  EXPECT_TRUE(list.Choose(NameList, 2));
  EXPECT_TRUE(list.Press(ChangeButton));
  auto form = ui_.ActiveWindow(t);
  ASSERT_EQ(form.Title(), "Change Name");
  HWND formWindow = form.Handle();
  EXPECT_EQ(GetWindowThreadProcessId(formWindow, nullptr), rt::win32::OsThreadOf(t));
  // Owned by the frame (the top window of the list), the list waits under it; the frame works on.
  EXPECT_EQ(GetWindow(formWindow, GW_OWNER), frame_.Handle());
  EXPECT_FALSE(IsWindowEnabled(list.Handle()));
  EXPECT_TRUE(IsWindowEnabled(frame_.Handle()));
  EXPECT_FALSE(list.Press(ChangeButton));
  EXPECT_EQ(form.NativeText(NameEntry), "beta");

  // A blank name: the message box shows on the form's thread and is answered by its button.
  EXPECT_TRUE(form.Type(NameEntry, ""));
  EXPECT_TRUE(form.Press(FormOk));
  auto box = ui_.PendingMessage(t);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Missing Information");
  EXPECT_EQ(box->text, "A name must be entered.\nIt cannot be blank.");
  EXPECT_EQ(box->buttons, rt::ButtonOk);
  EXPECT_EQ(GetWindow(ui_.MessageWindow(t), GW_OWNER), formWindow);
  EXPECT_TRUE(ui_.Answer(rt::ButtonOk));
  EXPECT_FALSE(ui_.PendingMessage(t));
  EXPECT_TRUE(form.Exists());
  EXPECT_EQ(form.FocusControl(), NameEntry);

  EXPECT_TRUE(form.Type(NameEntry, "BETA"));
  EXPECT_TRUE(form.Press(FormOk));
  EXPECT_FALSE(form.Exists());
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return IsWindowEnabled(list.Handle()) != 0; }));
  EXPECT_EQ(list.Cell(NameList, 2, 1), "BETA");
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Names");
}

TEST_F(Mdi, AMessageBoxOfAListLeavesTheFrameAndTheOtherListsUsable) {
  int t2 = OpenList();
  int t3 = OpenList();
  auto list2 = ui_.ActiveWindow(t2);
  auto list3 = ui_.ActiveWindow(t3);
  EXPECT_TRUE(list2.Press(CheckButton));
  auto box = ui_.PendingMessage(t2);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "All names are fine.");
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return !IsWindowEnabled(list2.Handle()); }));
  EXPECT_TRUE(IsWindowEnabled(frame_.Handle()));
  EXPECT_TRUE(IsWindowEnabled(list3.Handle()));
  EXPECT_TRUE(list3.Choose(NameList, 3));  // the other list works on
  EXPECT_TRUE(ui_.Answer(rt::ButtonOk, t2));
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return IsWindowEnabled(list2.Handle()) != 0; }));
  EXPECT_TRUE(list2.Choose(NameList, 2));
}

// When a message box or a form over a list closes, the keyboard focus is back in the control
// that had it, as the user left it.
TEST_F(Mdi, TheFocusReturnsToTheListAfterAMessageBoxOrAForm) {
  int t = OpenList();
  ASSERT_NE(t, 0);
  auto list = ui_.ActiveWindow(t);
  const DWORD thread = rt::win32::OsThreadOf(t);
  HWND rows = list.ControlWindow(NameList);
  auto focus = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
  };
  ASSERT_TRUE(list.Focus(NameList));
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return focus() == rows; }));

  // A press puts the focus on the button, as a click does.
  EXPECT_TRUE(list.Press(CheckButton));
  ASSERT_TRUE(ui_.PendingMessage(t));
  EXPECT_TRUE(ui_.Answer(rt::ButtonOk, t));
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return focus() == list.ControlWindow(CheckButton); }))
      << focus();

  EXPECT_TRUE(list.Press(ChangeButton));
  auto form = ui_.ActiveWindow(t);
  ASSERT_EQ(form.Title(), "Change Name");
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return focus() == form.ControlWindow(NameEntry); }));
  EXPECT_TRUE(form.Type(NameEntry, ""));
  EXPECT_TRUE(form.Press(FormOk));
  ASSERT_TRUE(ui_.PendingMessage(t));
  EXPECT_TRUE(ui_.Answer(rt::ButtonOk, t));
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return focus() == form.ControlWindow(NameEntry); })) << focus();
  EXPECT_TRUE(form.Press(FormCancel));
  EXPECT_FALSE(form.Exists());
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return focus() == list.ControlWindow(ChangeButton); }))
      << focus();
}

TEST_F(Mdi, APopupMenuOfAListIsChosenFrom) {
  int t = OpenList();
  auto list = ui_.ActiveWindow(t);
  popupChoice = -1;
  std::thread press([&] { list.Press(MenuButton); });
  HWND menu = nullptr;
  ASSERT_TRUE(NativeDriver::WaitFor([&] {
    menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu);
  }));
  rt::detail::DialogAnswered(t);
  PostMessageW(menu, WM_CHAR, L't', 0);
  press.join();
  EXPECT_TRUE(NativeDriver::WaitFor([] { return popupChoice.load() == 2; })) << popupChoice;
  EXPECT_TRUE(IsWindowEnabled(list.Handle()));
}

TEST_F(Mdi, ExitClosesTheListsOnTheirThreads) {
  int t2 = OpenList();
  int t3 = OpenList();
  HWND child = ui_.ActiveWindow(t2).Handle();
  EXPECT_TRUE(frame_.Press(ExitItem));
  EXPECT_TRUE(ui_.WaitThreadEnded(t2));
  EXPECT_TRUE(ui_.WaitThreadEnded(t3));
  EXPECT_TRUE(ui_.WaitThreadEnded(frameThread_));
  EXPECT_FALSE(IsWindow(child));
}

using rt::test::PressKeys;

// A menu of the frame's bar is dropped down.
bool MenuDropped() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu && IsWindowVisible(menu);
}

// The thread runs a menu loop (a menu of the bar dropped down or only the bar chosen).
bool InMenuLoop(DWORD osThread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(osThread, &info) && (info.flags & GUI_INMENUMODE) != 0;
}

HWND FocusOf(DWORD osThread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(osThread, &info) ? info.hwndFocus : nullptr;
}

// Real key presses. Once keys were pressed into a list on a thread of its own, the first window
// of a thread started afterwards in the same process may never be made under Wine (its COM
// apartment's window), so these tests stay out of the program's run and run last, in a process
// of their own (the gui_ui_keys test).
class DISABLED_MdiKeys : public Mdi {};

// With no window inside it, the frame's own thread takes F10 to its menu bar.
TEST_F(DISABLED_MdiKeys, TheMenuBarOpensByKeyInAnEmptyFrame) {
  const DWORD frameThread = rt::win32::OsThreadOf(frameThread_);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return GetForegroundWindow() == frame_.Handle(); }));
  PressKeys({VK_F10});
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return InMenuLoop(frameThread); }));
  PressKeys({VK_ESCAPE});
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return !InMenuLoop(frameThread); }));
}

// The frame's menus open from the keyboard while the focus is in a list on another thread, as a
// user of any program expects: Alt and the menu's letter, Alt alone, F10; the menu's items are
// then chosen by key, and the frame's shortcuts work as well. A menu left by Esc gives the focus
// back to the list. The list's own Alt+letter comes first, and the release of Alt after it opens
// no menu.
TEST_F(DISABLED_MdiKeys, TheFramesMenusOpenByKeyFromAList) {
  int t = OpenList();
  ASSERT_NE(t, 0);
  auto list = ui_.ActiveWindow(t);
  const DWORD frameThread = rt::win32::OsThreadOf(frameThread_);
  const DWORD listThread = rt::win32::OsThreadOf(t);
  HWND rows = list.ControlWindow(NameList);
  ASSERT_TRUE(list.Focus(NameList));
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return GetForegroundWindow() == frame_.Handle() && FocusOf(frameThread) == rows; }));

  enum class Then { Dropped, BarChosen, Counted, BackInList };
  struct Step {
    std::vector<WORD> keys;  // pressed together
    Then then;
  };
  struct Route {
    const char* name;
    std::vector<Step> steps;
  };
  const Route routes[] = {
      {"Alt+W, Esc, Esc", {{{VK_MENU, 'W'}, Then::Dropped}, {{VK_ESCAPE}, Then::BarChosen}, {{VK_ESCAPE}, Then::BackInList}}},
      {"Alt+F, C", {{{VK_MENU, 'F'}, Then::Dropped}, {{'C'}, Then::Counted}}},
      {"Alt, F, C", {{{VK_MENU}, Then::BarChosen}, {{'F'}, Then::Dropped}, {{'C'}, Then::Counted}}},
      {"Alt, Esc", {{{VK_MENU}, Then::BarChosen}, {{VK_ESCAPE}, Then::BackInList}}},
      {"F10, Enter, C", {{{VK_F10}, Then::BarChosen}, {{VK_RETURN}, Then::Dropped}, {{'C'}, Then::Counted}}},
      {"F10, Esc", {{{VK_F10}, Then::BarChosen}, {{VK_ESCAPE}, Then::BackInList}}},
      {"F10, W, Esc, Esc",
       {{{VK_F10}, Then::BarChosen}, {{'W'}, Then::Dropped}, {{VK_ESCAPE}, Then::BarChosen}, {{VK_ESCAPE}, Then::BackInList}}},
      {"Ctrl+K", {{{VK_CONTROL, 'K'}, Then::Counted}}},
  };
  auto run = [&](const Route& r) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(list.Focus(NameList));
    ASSERT_TRUE(NativeDriver::WaitFor([&] { return FocusOf(frameThread) == rows; }));
    const int before = counted;
    for (const Step& step : r.steps) {
      PressKeys(step.keys);
      switch (step.then) {
        case Then::Dropped: ASSERT_TRUE(NativeDriver::WaitFor(MenuDropped)); break;
        case Then::BarChosen:
          ASSERT_TRUE(NativeDriver::WaitFor([&] { return InMenuLoop(frameThread) && !MenuDropped(); }));
          break;
        case Then::Counted: ASSERT_TRUE(NativeDriver::WaitFor([&] { return counted > before; })); break;
        case Then::BackInList:
          ASSERT_TRUE(NativeDriver::WaitFor([&] { return !InMenuLoop(frameThread) && FocusOf(frameThread) == rows; }));
          break;
      }
    }
    ASSERT_TRUE(NativeDriver::WaitFor([&] { return !InMenuLoop(frameThread); }));
    ASSERT_TRUE(ui_.Settle());
  };
  for (const Route& r : routes) run(r);

  // Alt+H is the list's "C&heck" button, not the frame's Help menu.
  ASSERT_TRUE(list.Focus(NameList));
  PressKeys({VK_MENU, 'H'});
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return ui_.PendingMessage(t).has_value(); }));
  EXPECT_FALSE(MenuDropped());
  EXPECT_FALSE(InMenuLoop(frameThread));
  EXPECT_FALSE(InMenuLoop(listThread));
  EXPECT_TRUE(ui_.Answer(rt::ButtonOk, t));
  EXPECT_FALSE(InMenuLoop(listThread));
  run(routes[5]);
}

}  // namespace
