/*
 * Keeps a locked table of running list windows and implements the window, its list and its list
 * kit, which share the kit's sort flags. A start registers the window, then joins the three
 * objects, because the later start steps, Ask and Kill use the list and kit pointers unchecked.
 * Events reach the window controller first, then the list, which offers them to the kit. The kit's
 * flags decide whether a column, the kit's sequence or the current tab sets the order. Kill undoes
 * the start and copes with one that ended early.
 */
#include "desktop/ListInstance.h"

#include <algorithm>
#include <cstring>

#include "data/ProgramObjects.h"
#include "desktop/WindowList.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/core/Clock.h"
#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/kits/preview/Printer.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"

// ---------------------------------------------------------------------------------------------
// One running copy per list window

const rt::RecordLayout& ListInstanceRow::Layout() {
  // Built on the first call and then shared by every caller; the language makes that first
  // construction happen once even when threads race for it.
  static const rt::RecordLayout layout(
      "LIQ", {RT_FIELD(ListInstanceRow, PROC), RT_FIELD(ListInstanceRow, THREADNO)}, sizeof(ListInstanceRow));
  return layout;
}

ListInstanceQueueClass ListInstanceQueue;

// The search and the add share one lock. If thread 3 registers a name it gets 0; thread 5 asking
// for the same name then gets 3 and adds no row. Since 0 means "now registered", a thread number
// must not be 0.
int ListInstanceQueueClass::Register(std::string_view procedure, int thread) {
  std::lock_guard lock(mutex_);
  for (int i = 1; i <= queue_.Records(); ++i) {
    queue_.Get(i);
    if (queue_->PROC == procedure) return queue_->THREADNO;
  }
  queue_->PROC = procedure;
  queue_->THREADNO = thread;
  queue_.Add();
  return 0;
}

// Both name and thread must match, so a copy can take out only its own row. When no row matches,
// nothing changes.
void ListInstanceQueueClass::Remove(std::string_view procedure, int thread) {
  std::lock_guard lock(mutex_);
  for (int i = 1; i <= queue_.Records(); ++i) {
    queue_.Get(i);
    if (queue_->PROC == procedure && queue_->THREADNO == thread) {
      queue_.Delete();
      return;
    }
  }
}

// Rows are read in place through RowData rather than loaded into the queue's record with Get, as
// Register and Remove do.
int ListInstanceQueueClass::ThreadOf(std::string_view procedure) const {
  std::lock_guard lock(mutex_);
  for (int i = 1; i <= queue_.Records(); ++i) {
    const void* row = queue_.RowData(i);
    const auto* r = static_cast<const ListInstanceRow*>(row);
    if (r->PROC == procedure) return r->THREADNO;
  }
  return 0;
}

int ListInstanceQueueClass::Records() const {
  std::lock_guard lock(mutex_);
  return queue_.Records();
}

// ---------------------------------------------------------------------------------------------
// Globals of the list windows

std::atomic<std::int32_t> AccountListQueryControl{0};
std::atomic<int> ViewOnlyDepth{0};

// ---------------------------------------------------------------------------------------------
// ListBrowse

std::string ListBrowse::GetFreeKeyText() {
  // The column's name is clipped of trailing blanks before it is wrapped: a column NAME gives
  // UPPER(NAME). GetFreeKeyPosition answers 1 under the same condition, as this text has a single
  // component.
  if (kit_ && kit_->ColumnSort) return "UPPER(" + kit_->CurrentColumn.Clip() + ")";
  return ViewBrowseClass::GetFreeKeyText();
}

int ListBrowse::GetFreeKeyPosition() {
  if (kit_ && kit_->ColumnSort) return 1;
  return ViewBrowseClass::GetFreeKeyPosition();
}

void ListBrowse::OnRequestDone(int request, int response) {
  // RunForm turns the highlight off while a form is up; this turns it on again if the focus is
  // back on the list.
  if (window_ && window_->Opened() && window_->W().Focus() == LISTCONTROL) window_->SetHighlight(true);
  ViewBrowseClass::OnRequestDone(request, response);
}

int ListBrowse::ChooseSortOrder() {
  // The kit's own query-by-example filter applies under its name (this kit has none).
  SetFilter("Xplore", kit_ ? kit_->QbeFilter : std::string());
  // A column order wins over the kit's sequence order, and that over the tab's order. A flag whose
  // order is 0 falls through to the next choice, and a final 0 leaves the current order alone.
  int order = 0;
  if (kit_ && kit_->ColumnSort && kit_->ColumnSortOrder() != 0) {
    kit_->RedrawHeaderMarks();
    order = kit_->ColumnSortOrder();
  } else if (kit_ && kit_->SequenceSort && kit_->SequenceOrder != 0) {
    order = kit_->SequenceOrder;
  } else if (window_) {
    order = window_->OrderForTab();
  }
  // Selecting an order is skipped when it is already current, so repeated calls cost nothing. The
  // busy cursor lasts until the end of this block.
  if (order != 0 && order != CurrentOrder()) {
    rt::BusyCursor busy;
    SelectOrder(order);
  }
  return CurrentOrder();
}

void ListBrowse::OnEvent() {
  // Before the window opens, while it closes, or without a kit, the event goes to the base class
  // alone.
  if (!WINDOW || !WINDOW->Opened() || W().Closing() || !kit_) {
    ViewBrowseClass::OnEvent();
    return;
  }
  rt::Window& w = W();
  const int event = w.Event();
  // The kit is told the event and its field before any of the calls below, and even when the focus
  // is elsewhere.
  kit_->SetEvent(event, w.Field());
  if (w.Focus() == LISTCONTROL) {
    if (event == rt::EventAlertKey) {
      switch (rt::KeyCode()) {
        case rt::AltKey | rt::F11Key: kit_->BestFit(); break;
        case rt::AltKey | rt::F12Key: kit_->RestoreDeclaredLayout(); break;
        case rt::AltKey | 'R': kit_->AltR(); break;
        case rt::AltKey | 'M': kit_->Menu(); break;
        default: kit_->TakeEvent(); break;
      }
    } else if (event == rt::XploreList::EventHeaderMenu) {
      kit_->HeaderMenu();
    } else if (event == rt::XploreList::EventSortColumn) {
      // With both flags on, the column would win; clearing this one keeps the old sequence from
      // returning once column sorting ends.
      kit_->SequenceSort = false;
      kit_->SortByClickedColumn();
    } else if (event == rt::XploreList::EventReloadList) {
      ResetList();
    } else {
      kit_->TakeEvent();
    }
  }
  ViewBrowseClass::OnEvent();
}

// The kit is asked about a double click only when the list has rows. If it takes the click, the
// base class never sees the key.
int ListBrowse::OnKey() {
  if (rt::KeyCode() == rt::MouseLeft2 && Rows() > 0 && kit_ && kit_->TakeDoubleClick()) return 1;
  return ViewBrowseClass::OnKey();
}

// ---------------------------------------------------------------------------------------------
// ListKit

namespace {
bool IsText(rt::FieldType t) { return t == rt::FieldType::String || t == rt::FieldType::CString || t == rt::FieldType::Group; }
// Dates and times share the thumb step of whole numbers. Types in neither group get the custom
// step in PrimeColumns.
bool IsLong(rt::FieldType t) { return t == rt::FieldType::Long || t == rt::FieldType::Date || t == rt::FieldType::Time; }
}  // namespace

// Columns count from 1. With column field 3, descending, and a tab order of fields 2 and 3, the
// result is 3 descending, then 2; the repeated 3 is dropped. The tab is read at the time of the
// call, so the result goes stale when the tab changes.
std::vector<rt::OrderField> ListKit::ColumnOrder(int column, bool descending) {
  std::vector<rt::OrderField> order;
  const Column& c = Columns()[static_cast<std::size_t>(column - 1)];
  const int field = list_->Primary().Layout().Find(c.field);
  order.push_back(rt::OrderField{field, descending});
  // Rows equal in the column follow the order of the window's tab.
  if (rebase_ && window_)
    for (const rt::OrderField& f : list_->OrderFieldsOf(window_->OrderForTab()))
      if (f.field != field) order.push_back(f);
  return order;
}

// Gives a column an ascending and a descending order, each with its own step and locator. A column
// with no field, or one the table's layout lacks, is left without orders.
void ListKit::PrimeColumns(int column) {
  Column& c = Columns()[static_cast<std::size_t>(column - 1)];
  if (!list_ || c.field.empty()) return;
  const rt::RecordLayout& layout = list_->Primary().Layout();
  const int field = layout.Find(c.field);
  if (field == 0) return;
  // The tab whose locator entry searches the same field lends its entry to the column.
  rt::LocatorKind kind = rt::LocatorKind::Incremental;
  rt::Control entry = 0;
  for (int o = 1; o <= list_->Orders(); ++o) {
    std::vector<rt::OrderField> fields = list_->OrderFieldsOf(o);
    // The first order that leads with this field and has an entry wins. If none does, the column
    // gets an incremental locator with no entry.
    if (!fields.empty() && fields.front().field == field && list_->LocatorEntryOf(o) != 0) {
      kind = list_->LocatorOf(o);
      entry = list_->LocatorEntryOf(o);
      break;
    }
  }
  const rt::FieldType type = layout.Field(field).type;
  for (bool descending : {false, true}) {
    const int order = list_->AddSortOrder(ColumnOrder(column, descending));
    // Only the ascending number is kept. The descending order is added straight after it, and
    // SetSortFromColumn reaches it as this number plus one, so no other order may be added between
    // the two.
    if (!descending) c.sortOrder = order;
    if (IsText(type)) list_->SetStep(order, std::make_unique<rt::StepStringClass>());
    else if (IsLong(type)) list_->SetStep(order, std::make_unique<rt::StepLongClass>());
    else list_->SetStep(order, std::make_unique<rt::StepCustomClass>());
    list_->AddLocator(order, kind, entry);
  }
}

// Rebuilds the column orders against the tab that is current now. A column whose sortOrder is 4
// has order 4 rewritten ascending and order 5 descending; columns with 0 have no orders and are
// skipped.
void ListKit::SetSortFromColumn() {
  if (!rebase_ || !list_) return;
  for (int i = 1; i <= static_cast<int>(Columns().size()); ++i) {
    const int order = Columns()[static_cast<std::size_t>(i - 1)].sortOrder;
    if (order == 0) continue;
    list_->SetOrderFields(order, ColumnOrder(i, false));
    list_->SetOrderFields(order + 1, ColumnOrder(i, true));
  }
}

// Counts by walking the current order's key from end to end, so the cost grows with the table.
// Without a key, when the key cannot be set, or when the walk finds nothing, the table's own count
// is returned.
std::int64_t ListKit::GetRecordCount() {
  if (!list_) return 0;
  rt::Table& table = list_->Primary().Handle();
  const int key = list_->OrderKey(list_->CurrentOrder());
  if (key > 0) {
    const rt::RecordLayout& layout = list_->Primary().Layout();
    // The walk reads records into the table's buffer, so its bytes are copied first and put back
    // afterwards; otherwise the caller's current record would be lost. The explicit length keeps
    // zero bytes in the copy.
    std::string keep(static_cast<const char*>(list_->Primary().Buffer()), layout.Length());
    std::int64_t n = 0;
    if (table.SetKeyOrder(key) == 0)
      while (table.Next() == 0) ++n;
    std::memcpy(list_->Primary().Buffer(), keep.data(), keep.size());
    if (n > 0) return n;
  }
  return table.Records();
}

int ListKit::PreviewReport(rt::preview::PreviewQueue& pages, rt::preview::Report& report) {
  if (rt::PRINTPREVIEW(pages, {}, {}, {}, {}, "", "", "", "") == rt::preview::PreviewPrint) {
    // The copy count is changed only for this report and put back after printing, so later reports
    // find the earlier setting.
    const int saved = rt::preview::PrinterCopies();
    rt::preview::SetPrinterCopies(report.copies);
    rt::HANDLECOPIES(pages, report.copies);
    report.SendToPrinter(pages);
    rt::preview::SetPrinterCopies(saved);
  }
  return 0;  // the kit does not print by itself
}

// ---------------------------------------------------------------------------------------------
// ListWindow

ListWindow::ListWindow(rt::WindowDecl decl, std::string procedure, rt::Control list)
    : WindowController(std::move(decl)), procedure_(std::move(procedure)), listControl_(list) {}

// The list is told of the sheet only if UseListObjects has already run, so call this after it.
void ListWindow::SetSortSheet(rt::Control sheet) {
  sortSheet_ = sheet;
  if (list_) list_->SetSortControl(sheet);
}

int ListWindow::StartList() {
  GlobalErrorReporter.PushProcedure(procedure_);
  // Set at once, so Kill pops the procedure name even when a later start step fails.
  pushed_ = true;
  SetRequest(RequestedAction);
  if (int level = WindowController::Init(); level != rt::LevelBenign) return level;
  // One running copy, unless the list was opened to select a record.
  if (RequestedAction != rt::RequestSelect) {
    // A second copy leaves with Registered still false, so its Kill neither releases the globals
    // nor removes a row from the queue.
    if (int running = ListInstanceQueue.Register(procedure_, rt::ThisThread()); running != 0) {
      rt::Post(rt::EventGainFocus, 0, running);
      return rt::LevelFatal;
    }
    Registered = true;
  }
  // The request was handed to SetRequest above; clearing the globals keeps it from being taken for
  // the request of the next procedure.
  RequestedAction = 0;
  ActionResponse = 0;
  return rt::LevelBenign;
}

// Only pointers are kept, so both objects must live until Kill has finished with them.
void ListWindow::UseListObjects(ListBrowse& list, ListKit& kit) {
  list_ = &list;
  kit_ = &kit;
  list.Attach(*this, kit);
  kit.Attach(*this, list);
}

int ListWindow::StartKeyedList(rt::TableRelations& relations, rt::TableAccess& access, rt::QueueBase& queue,
                               int key) {
  // On failure the relations are closed here and TablesOpened stays false, so Kill does not call
  // CloseTables.
  if (relations.Open() != 0) {
    relations.Close();
    return rt::LevelNotify;
  }
  TablesOpened = true;
  list_->Init(listControl_, queue, access, *this);
  SetFirstControl(listControl_);
  OpenWindow();
  StartDesktopClasses();
  list_->SetHideSelect(true);
  const int order = list_->AddSortOrder(key);
  list_->AddLocator(order, rt::LocatorKind::Incremental);
  list_->SetStep(order, std::make_unique<rt::StepStringClass>());
  return rt::LevelBenign;
}

void ListWindow::StartKit(rt::QueueBase& queue, rt::Control cancelButton) {
  kit_->Init(*this, *list_, queue, ">Header", "Orvalis.INI");
  SetCancelControl(cancelButton);
}

void ListWindow::StartDesktopClasses() {
  W().AddHandler(&Activity);
  LookupKeys.Init(W(), rt::F5Key, 0);
  // Tabs in front keep their standard look, tabs behind turn grey; wizard pages are left alone.
  TabColors.Init(W(), rt::ColorNone, rt::ColorNone, 0xA3A3A3, rt::ColorNone, 0, 1, 0);
  TabColors.Reset();
  SetHighlight(false);
  MouseWheel.Init(W());
}

void ListWindow::StartPosition() {
  // Never laid out smaller than designed: made smaller (the frame's Tile, a drag), the window
  // shows what fits of its controls in their designed places rather than pushing them into one
  // another, and so does the next start at the size it saved.
  const rt::Rect designed = W().Declaration().rect;
  // The rules are set and the resizer reset before the stored size is restored; the last Resize
  // then fits the controls to that size.
  Resizer.Init(*this, rt::ResizeStrategy::Spread, designed.width, designed.height);
  SetResizeRules();
  Resizer.Reset();
  GlobalIniStore.RestoreWindow(procedure_, W());
  Resizer.Resize();
}

void ListWindow::StartToolbar(rt::Control helpButton) {
  Toolbar.Init(*this);
  Toolbar.AddTarget(list_);
  Toolbar.SetHelpButton(helpButton);
}

void ListWindow::SetHighlight(bool on) {
  // The flag changes even when the window is not open; only the colour needs an open window.
  Highlight = on;
  if (Opened()) W().Set(listControl_, rt::Prop::Color, on ? 0x800000 : 0, rt::ColorSelectedFill);
}

void ListWindow::Ask() {
  kit_->RestoreLayout(procedure_, KitListName);
  // Cleared after the restore, so that loading the layout does not count as a change for Kill to
  // save.
  kit_->SaveFlag = false;
  BeforeEventLoop();
  list_->ResetList();
  WindowController::Ask();
}

int ListWindow::Kill() {
  // A second call does nothing, so cleanup runs once however often the window is killed.
  if (killed_) return rt::LevelNotify;
  killed_ = true;
  TabColors.Kill();
  const bool opened = Opened();
  // The window's tables, the kit's layout and the window's place are taken while it is open.
  if (TablesOpened) {
    CloseTables();
    TablesOpened = false;
    kit_->ResetHeader();
  }
  if (opened && kit_->ColumnsDone()) {
    bool save = kit_->SaveFlag;
    // In mode 1 the layout is marked for saving only while a column sorts the list: with SaveFlag
    // set but ColumnSort off, save becomes false.
    if (kit_->Mode == 1 && !kit_->ColumnSort) save = false;
    kit_->SaveLayout(procedure_, KitListName, kit_->CurrentColumn.Clip(), save);
  }
  MouseWheel.Kill();
  if (opened) W().RemoveHandler(&Activity);
  // The globals go before the queue row: while the row stands, no new copy can register and set
  // them up.
  if (Registered) ReleaseGlobals();
  if (opened) SaveWindowPosition(GlobalIniStore, W(), procedure_);
  if (Registered) {
    ListInstanceQueue.Remove(procedure_, rt::ThisThread());
    Registered = false;
  }
  kit_->Kill();
  LookupKeys.Kill();
  Toolbar.Kill();
  Resizer.Kill();
  list_->Kill();
  const int level = WindowController::Kill();
  if (pushed_) GlobalErrorReporter.PopProcedure();
  pushed_ = false;
  return level;
}

int ListWindow::RunListForm(int number, int request) { return WindowController::RunForm(number, request); }

int ListWindow::RunForm(int number, int request) {
  WindowController::RunForm(number, request);
  // Set before RunListForm, whose form finds its request here.
  RequestedAction = request;
  if (number == 1 && Opened() && W().Focus() == listControl_) SetHighlight(false);
  return RunListForm(number, request);
}

void ListWindow::SetKeyAlerts() {
  WindowController::SetKeyAlerts();
  // The columns are added on the first call only; later calls just renew the controller's alerts.
  if (kitColumns_) return;
  kitColumns_ = true;
  AddKitColumns();
  kit_->AddFileSequence();
  kit_->EndColumns();
}

int ListWindow::OnEvent() {
  if (!Opened()) return WindowController::OnEvent();
  rt::Window& w = W();
  // The list shows whether it has the focus.
  if (Event() == rt::EventSelected) {
    const bool onList = w.Focus() == listControl_;
    if (onList && !Highlight) SetHighlight(true);
    else if (!onList && Highlight) SetHighlight(false);
  }
  // Drops exactly one event, after the highlight has been brought up to date.
  if (kit_->SwallowNext) {
    kit_->SwallowNext = false;
    return rt::LevelBenign;
  }
  // A form opened by View opens read-only.
  const bool view = Event() == rt::EventAccepted && list_->VIEWCONTROL != 0 && Field() == list_->VIEWCONTROL;
  // The form runs inside the controller's handling below, so the count is raised around that call
  // and lowered after it.
  if (view) ++ViewOnlyDepth;
  const int level = WindowController::OnEvent();
  // The controller may have closed the window, so its state is checked again before the list sees
  // the event.
  if (level != rt::LevelNotify && Opened() && !W().Closing()) list_->OnEvent();
  if (view) --ViewOnlyDepth;
  return level;
}

int ListWindow::OnFieldEvent() {
  // The right button's pre-alert on the list is not handled further; its alert (the popup
  // menu) follows.
  if (Event() == rt::EventPreAlertKey && Field() == listControl_ && rt::KeyCode() == rt::MouseRight)
    return rt::LevelBenign;
  const int level = WindowController::OnFieldEvent();
  if (Opened()) LookupKeys.OnEvent(W());
  return level;
}

int ListWindow::OnAccepted() {
  RecordActivity();
  return WindowController::OnAccepted();
}

int ListWindow::OnNewSelection() {
  const bool tab = sortSheet_ != 0 && Field() == sortSheet_;
  if (tab) {
    if (W().IsVisible(listControl_)) W().Select(listControl_);
    // Both flags go off before the controller handles the new tab, so ChooseSortOrder falls
    // through to the tab's order.
    kit_->ColumnSort = false;
    kit_->SequenceSort = false;
    kit_->RedrawHeaderMarks();
  }
  const int level = WindowController::OnNewSelection();
  if (Opened() && Field() != 0 && W().KindOf(Field()) == rt::ControlKind::Sheet) TabColors.Reset();
  if (tab) AfterTabChange();
  return level;
}

int ListWindow::OnWindowEvent() {
  rt::Window& w = W();
  const int event = Event();
  if (event == rt::EventGainFocus) {
    // A second start of the list shows this copy: to the front, restored when iconized.
    if (w.Get(0, rt::Prop::Iconize).IsTrue()) w.Set(0, rt::Prop::Iconize, 0);
    rt::os::CurrentDesktop().BringToTop(reinterpret_cast<rt::os::WindowHandle>(w.NativeHandle()));
  }
  const int level = WindowController::OnWindowEvent();
  if (!Opened() || W().Closing()) return level;
  switch (event) {
    case rt::EventOpenWindow:
      TabColors.Reset();  // the tab the window opened on
      // Posted rather than called, so the header is refreshed when the event comes back through
      // this switch.
      w.Post(rt::XploreList::EventRefreshHeader);
      for (int key : {rt::AltKey | rt::F12Key, rt::AltKey | rt::F11Key, rt::AltKey | 'R', rt::AltKey | 'M'}) w.Alert(key);
      break;
    case rt::EventGainFocus:
      FillWindowQueue();
      if (ReloadsOnFocus()) {
        rt::BusyCursor busy;
        list_->ResetList();
      }
      kit_->RefreshHeader();
      break;
    case rt::EventMoved:
    case rt::EventSized:
      // A maximized window keeps its position. Otherwise a negative coordinate is pulled back
      // before saving: Xpos -12 becomes 1.
      if (!w.Get(0, rt::Prop::Maximize).IsTrue()) {
        if (w.Get(0, rt::Prop::Xpos).ToInteger() < 0) w.Set(0, rt::Prop::Xpos, 1);
        if (w.Get(0, rt::Prop::Ypos).ToInteger() < 0) w.Set(0, rt::Prop::Ypos, 1);
      }
      if (w.Get(0, rt::Prop::Opened).IsTrue()) SaveWindowPosition(GlobalIniStore, w, procedure_);
      if (event == rt::EventSized) kit_->RefreshHeader();
      break;
    case rt::XploreList::EventRefreshHeader: kit_->RefreshHeader(); break;
    default: break;
  }
  return level;
}
