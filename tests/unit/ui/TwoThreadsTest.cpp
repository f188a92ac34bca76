// A small program of two threads, written as window procedures are written: a frame on thread 1
// with a timer; an item list on thread 2 that asks the frame to edit its selected item; the frame
// runs a modal form with required fields on its own thread and tells the list when an item has
// changed; a close posted to the list's thread ends it.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>

#include "platform/classlib/ErrorReporter.h"
#include "platform/classlib/FormController.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::Control;

// ---- shared by the procedures ----

constexpr int EditItemEvent = rt::EventUser + 1;     // to the frame: edit EditRequest
constexpr int ItemsChangedEvent = rt::EventUser + 2; // to the list: reload the rows

struct Item {
  rt::String<20> Name;
  rt::String<30> Note;
};
std::mutex itemsMutex;
std::array<Item, 3> items;            // the "table", shared by both threads
std::atomic<int> EditRequest{0};      // the item the frame is asked to edit
std::atomic<int> ListThread{0};
rt::ErrorReporter GlobalReporter;

Item MakeItem(std::string_view name, std::string_view note) {
  Item i;
  i.Name = name;
  i.Note = note;
  return i;
}

// ---- UpdateItem: the modal form ----

enum : Control { NamePrompt = 1, NameEntry, NotePrompt, NoteEntry, FormOk, FormCancel };

Item FormRecord;  // the form's record buffer (used on the frame's thread only)

const rt::WindowDecl UpdateItemLayout =
    rt::window("Change Item", {0, 0, 180, 70})
        .help("UpdateItem")
        .add(rt::prompt(NamePrompt, "&Name:", {4, 6}))
        .add(rt::entry(NameEntry, "@s20", {50, 6, 120, 10}).use(rt::Use(FormRecord.Name)).required())
        .add(rt::prompt(NotePrompt, "N&ote:", {4, 20}))
        .add(rt::entry(NoteEntry, "@s30", {50, 20, 120, 10}).use(rt::Use(FormRecord.Note)))
        .add(rt::button(FormOk, "&OK", {80, 50, 45, 14}).isDefault())
        .add(rt::button(FormCancel, "Cancel", {130, 50, 45, 14}));

class UpdateItemForm : public rt::FormController {
 public:
  UpdateItemForm() : FormController(UpdateItemLayout) {}

  int Init() override {
    GlobalReporter.PushProcedure("UpdateItem");
    SetRequest(rt::RequestChange);
    SetOkControl(FormOk);
    SetCancelControl(FormCancel);
    SetFirstControl(NamePrompt);
    OpenWindow();
    return rt::LevelBenign;
  }

  int Kill() override {
    if (FormController::Kill() != rt::LevelBenign) return rt::LevelNotify;
    GlobalReporter.PopProcedure();
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    if (Field() == FormOk && MissingRequiredField()) return rt::LevelBenign;
    return FormController::OnAccepted();
  }

 protected:
  int SaveRecord() override {
    std::lock_guard lock(itemsMutex);
    items[static_cast<std::size_t>(EditRequest - 1)] = FormRecord;
    return 0;
  }

 private:
  // The first required entry left blank is named in a message and takes the focus.
  bool MissingRequiredField() {
    W().Update();
    for (Control c = W().NextControl(0); c != 0; c = W().NextControl(c)) {
      if (!W().Get(c, rt::Prop::Required).IsTrue() || !rt::IsBlank(W().Text(c))) continue;
      W().Select(c);
      rt::Message("\"Name\" must be entered.", "Missing Information", rt::MessageIcon::Exclamation);
      return true;
    }
    return false;
  }
};

int UpdateItem() {
  UpdateItemForm form;
  return form.Run();
}

// ---- BrowseItems: the list, on a thread of its own ----

enum : Control { ItemList = 1, ChangeButton, CloseButton };

class ItemRows : public rt::ListSource {
 public:
  int Rows() const override { return static_cast<int>(items.size()); }
  rt::Value Cell(int row, int column) const override {
    std::lock_guard lock(itemsMutex);
    const Item& i = items[static_cast<std::size_t>(row - 1)];
    return column == 1 ? rt::Value(i.Name.Clip()) : rt::Value(i.Note.Clip());
  }
};

const rt::WindowDecl BrowseItemsLayout =
    rt::window("Items", {10, 10, 200, 120})
        .mdi()
        .add(rt::list(ItemList, {4, 4, 192, 90}).columns({rt::ListColumn(80, "Name", "@s20"), rt::ListColumn(100, "Note", "@s30")}))
        .add(rt::button(ChangeButton, "&Change", {100, 100, 45, 14}).isDefault())
        .add(rt::button(CloseButton, "Cl&ose", {150, 100, 45, 14}));

class BrowseItemsWindow : public rt::WindowController {
 public:
  BrowseItemsWindow() : WindowController(BrowseItemsLayout) {}

  int Init() override {
    ListThread = rt::ThisThread();
    SetCancelControl(CloseButton);
    OpenWindow();
    W().SetSource(ItemList, &rows_);
    return rt::LevelBenign;
  }

  int Kill() override {
    ListThread = 0;
    return WindowController::Kill();
  }

  int OnAccepted() override {
    if (Field() == ChangeButton) AskFrameToEdit();
    return WindowController::OnAccepted();
  }

  int OnEvent() override {
    if (Event() == ItemsChangedEvent) W().RowsChanged(ItemList);
    return WindowController::OnEvent();
  }

 private:
  void AskFrameToEdit() {
    EditRequest = W().Choice(ItemList);
    rt::Post(EditItemEvent, 0, 1);
  }

  ItemRows rows_;
};

void BrowseItems() {
  BrowseItemsWindow window;
  ActionResponse = window.Run();
}

// ---- Main: the frame on thread 1 ----

enum : Control { ExitItem = -2, FileMenu = -1 };

const rt::WindowDecl MainLayout = rt::window("Demo", {0, 0, 400, 300})
                                      .frame()
                                      .timer(100)
                                      .status({-1, 60})
                                      .add(rt::menu(FileMenu, "&File").add(rt::item(ExitItem, "E&xit")));

class MainWindow : public rt::WindowController {
 public:
  MainWindow() : WindowController(MainLayout) {}

  int Init() override {
    OpenWindow();
    rt::Start(BrowseItems, 50000);
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    if (Field() == ExitItem) ExitProgram();
    return WindowController::OnAccepted();
  }

  int OnEvent() override {
    if (Event() == EditItemEvent) EditItem();
    return WindowController::OnEvent();
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventTimer) W().SetStatus(2, std::to_string(++ticks_) + " s");
    return WindowController::OnWindowEvent();
  }

 private:
  void EditItem() {
    {
      std::lock_guard lock(itemsMutex);
      FormRecord = items[static_cast<std::size_t>(EditRequest - 1)];
    }
    if (UpdateItem() == rt::RequestCompleted) rt::Post(ItemsChangedEvent, 0, ListThread);
  }

  void ExitProgram() {
    if (ListThread != 0) rt::Post(rt::EventCloseWindow, 0, ListThread);
    W().Post(rt::EventCloseWindow);
  }

  int ticks_ = 0;
};

void Main() {
  MainWindow frame;
  frame.Run();
}

// ---- the test ----

TEST(TwoThreads, AListPostsToTheFrameWhichRunsAModalFormWithRequiredFields) {
  rt::test::UiDriver ui;
  items = {MakeItem("alpha", "first"), MakeItem("beta", ""), MakeItem("gamma", "")};
  const int frameThread = ui.Start(Main);
  ASSERT_EQ(frameThread, 1);
  const int listThread = ListThread;
  ASSERT_EQ(listThread, 2);

  auto frame = ui.ActiveWindow(frameThread);
  auto list = ui.ActiveWindow(listThread);
  EXPECT_EQ(frame.Title(), "Demo");
  EXPECT_EQ(list.Title(), "Items");
  EXPECT_EQ(list.Cell(ItemList, 2, 1), "beta");

  // The frame's timer: one tick a second on the runtime's clock.
  ui.Advance(1000);
  ui.Advance(1000);
  EXPECT_EQ(frame.Get(0, rt::Prop::StatusText, 2).ToText(), "2 s");

  // The list asks the frame to edit its second row; the form opens modally on thread 1.
  EXPECT_TRUE(list.Choose(ItemList, 2));
  EXPECT_TRUE(list.Press(ChangeButton));
  auto form = ui.ActiveWindow(frameThread);
  ASSERT_EQ(form.Title(), "Change Item");
  EXPECT_EQ(form.Text(NameEntry), "beta");
  EXPECT_EQ(form.FocusControl(), NameEntry);  // the first prompt passes the focus on
  EXPECT_FALSE(frame.Press(ExitItem));       // the frame waits under its modal form

  // The frame's timer does not run while its thread is in the form; the list still works.
  ui.Advance(3000);
  EXPECT_EQ(frame.Get(0, rt::Prop::StatusText, 2).ToText(), "2 s");
  EXPECT_TRUE(list.Choose(ItemList, 3));

  // A required field left blank: a message, answered by the driver, and the form stays.
  EXPECT_TRUE(form.Type(NameEntry, ""));
  EXPECT_TRUE(form.Type(NoteEntry, "second"));
  EXPECT_TRUE(form.Press(FormOk));
  auto missing = ui.PendingMessage(frameThread);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->caption, "Missing Information");
  EXPECT_EQ(missing->text, "\"Name\" must be entered.");
  EXPECT_TRUE(ui.Answer(rt::ButtonOk));
  EXPECT_TRUE(form.Exists());
  EXPECT_EQ(form.FocusControl(), NameEntry);

  // Filled in: OK stores the item, the form closes, the list shows the change.
  EXPECT_TRUE(form.Type(NameEntry, "BETA"));
  EXPECT_TRUE(form.Press(FormOk));
  EXPECT_FALSE(form.Exists());
  EXPECT_EQ(list.Cell(ItemList, 2, 1), "BETA");
  EXPECT_EQ(list.Cell(ItemList, 2, 2), "second");
  EXPECT_EQ(ui.ActiveWindow(frameThread).Title(), "Demo");
  // Back in its loop, the frame takes the tick that fell due meanwhile, once, and ticks on.
  EXPECT_EQ(frame.Get(0, rt::Prop::StatusText, 2).ToText(), "3 s");
  ui.Advance(1000);
  EXPECT_EQ(frame.Get(0, rt::Prop::StatusText, 2).ToText(), "4 s");

  // Exit: the frame posts a close to the list's thread and closes itself.
  EXPECT_TRUE(frame.Press(ExitItem));
  EXPECT_TRUE(ui.WaitThreadEnded(listThread));
  EXPECT_TRUE(ui.WaitThreadEnded(frameThread));
  EXPECT_EQ(ListThread, 0);
  EXPECT_EQ(ActionResponse, rt::RequestCancelled);
}

}  // namespace
