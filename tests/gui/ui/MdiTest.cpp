// The frame on thread 1 as an MDI frame; list windows as MDI children made on threads of their
// own; a form that a list opens runs modally on the list's thread, owned by the frame; a message
// box on it is answered by pressing its button.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>

#include "platform/classlib/WindowController.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"
#include "platform/ui/win32/Native.h"
#include "tests/gui/ui/NativeDriver.h"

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

enum : Control { NameList = 1, ChangeButton };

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
                                      .add(rt::button(ChangeButton, "&Change", {100, 80, 45, 14}).isDefault());

void BrowseNames() {
  NameRows rows;
  auto w = rt::Window::Open(ListLayout);
  w->SetSource(NameList, &rows);
  while (w->Accept()) {
    if (w->Event() == rt::EventAccepted && w->Field() == ChangeButton && ChangeName(w->Choice(NameList)))
      w->RowsChanged(NameList);
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

// ---- the frame ----

enum : Control { FileMenu = -1, OpenItem = -2, ExitItem = -3, WindowMenu = -4, CascadeItem = -5 };

const rt::WindowDecl FrameLayout =
    rt::window("Frame", {0, 0, 420, 300})
        .frame()
        .status({-1, 60})
        .add(rt::menu(FileMenu, "&File")
                 .add(rt::item(OpenItem, "&Open names").key(rt::CtrlKey | rt::KeyOf('N')))
                 .add(rt::item(ExitItem, "E&xit")))
        .add(rt::menu(WindowMenu, "&Window").add(rt::item(CascadeItem, "&Cascade").action(rt::StdAction::CascadeWindow)));

std::atomic<int> opened{0};

void Frame() {
  auto w = rt::Window::Open(FrameLayout);
  w->SetStatus(2, "Ready");
  while (w->Accept()) {
    if (w->Event() == rt::EventAccepted && w->Field() == OpenItem) opened += rt::Start(BrowseNames, 50000) != 0;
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

  rt::test::SaveScreenshot(frame, rt::test::ScreenshotFolder() + "\\mdi.png");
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

}  // namespace
