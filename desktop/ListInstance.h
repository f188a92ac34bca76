#pragma once
// What the program's list windows share (the account, category and image-theme lists and the
// theme picker):
//
// - ListInstanceQueue: one running copy per list window. A second start finds the running copy,
//   posts it a gain of focus (it comes to the front, restored when iconized) and ends at once.
//   A list opened to select a record (request 4) neither looks nor registers.
// - ListWindow: the window object of every list window: its start steps, the highlight of the
//   focused list, the routing of the list kit's events and keys, the View button's read-only
//   depth, the user's activity, the window's position and the kit's layout kept in
//   "Orvalis.INI", and its close.
// - ListBrowse: the list object of every list window (a ViewBrowseClass): the kit's column
//   orders, locator text and double click.
// - ListKit: the list kit as every list window supplies it: a sort order, a thumb step and a
//   locator for each column, the record count and the print preview.
//
// A list window derives from the three, declares its window, and adds its own steps (see
// BrowseOVPAS.cpp).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "desktop/LookupKeyClass.h"
#include "desktop/MouseWheelClass.h"
#include "desktop/TabColorClass.h"
#include "desktop/ViewBrowseClass.h"
#include "session/Globals.h"
#include "platform/classlib/TableRelations.h"
#include "platform/classlib/ToolbarRouter.h"
#include "platform/classlib/WindowController.h"
#include "platform/classlib/WindowResizer.h"
#include "platform/core/Fields.h"
#include "platform/core/Queue.h"
#include "platform/kits/listkit/XploreList.h"

// ---------------------------------------------------------------------------------------------
// One running copy per list window

struct ListInstanceRow {
  rt::String<64> PROC;   // the procedure name of a running list window
  rt::Long THREADNO;     // its thread
  static const rt::RecordLayout& Layout();
};

// Shared by all threads; every look-up and change holds the queue's lock, and registering looks
// up and adds in one step, so two starts at the same moment never both run.
class ListInstanceQueueClass {
 public:
  // Registers the procedure for the thread unless a copy of it runs; the running copy's thread,
  // or 0 when this one is now registered.
  int Register(std::string_view procedure, int thread);
  // Removes the procedure's row of that thread.
  void Remove(std::string_view procedure, int thread);
  // The thread of the running copy, 0 when none runs.
  int ThreadOf(std::string_view procedure) const;
  int Records() const;

 private:
  mutable std::mutex mutex_;
  rt::Queue<ListInstanceRow> queue_;
};

extern ListInstanceQueueClass ListInstanceQueue;

// ---------------------------------------------------------------------------------------------
// The objects of every list window

class ListWindow;
class ListKit;

// The list section of the kit's saved layouts.
inline constexpr const char* KitListName = "?Browse:1";

class ListBrowse : public ViewBrowseClass {
 public:
  void Attach(ListWindow& window, ListKit& kit) { window_ = &window, kit_ = &kit; }

  std::string GetFreeKeyText() override;
  int GetFreeKeyPosition() override;
  void OnRequestDone(int request, int response) override;
  int ChooseSortOrder() override;
  void OnEvent() override;
  int OnKey() override;

 protected:
  ListWindow* window_ = nullptr;
  ListKit* kit_ = nullptr;
};

class ListKit : public rt::XploreList {
 public:
  void Attach(ListWindow& window, ListBrowse& list) { window_ = &window, list_ = &list; }
  // Column orders are re-based on the key of the window's current tab (else they keep the orders
  // registered for them).
  void SetRebase(bool rebase) { rebase_ = rebase; }

  void PrimeColumns(int column) override;
  void SetSortFromColumn() override;
  std::int64_t GetRecordCount() override;
  int PreviewReport(rt::preview::PreviewQueue& pages, rt::preview::Report& report) override;

 private:
  std::vector<rt::OrderField> ColumnOrder(int column, bool descending);
  ListWindow* window_ = nullptr;
  ListBrowse* list_ = nullptr;
  bool rebase_ = true;
};

class ListWindow : public rt::WindowController {
 public:
  ListWindow(rt::WindowDecl decl, std::string procedure, rt::Control list);

  const std::string& ProcedureName() const { return procedure_; }
  rt::Control ListControl() const { return listControl_; }

  // Procedure state of every list window.
  bool Highlight = false;      // the list is shown as focused
  bool Registered = false;     // this copy is in ListInstanceQueue
  bool TablesOpened = false;

  // ---- overrides every list window shares
  void Ask() override;
  int Kill() override;
  int RunForm(int number, int request) override;
  void SetKeyAlerts() override;
  int OnEvent() override;
  int OnFieldEvent() override;
  int OnAccepted() override;
  int OnNewSelection() override;
  int OnWindowEvent() override;

  void SetHighlight(bool on);
  // The sheet whose tabs choose the list's order.
  void SetSortSheet(rt::Control sheet);
  rt::Control SortSheetControl() const { return sortSheet_; }
  // The sort order of the current tab (every window names its own).
  virtual int OrderForTab() { return 1; }

 protected:
  // The window's list and kit objects, each told of the window and of the other.
  void UseListObjects(ListBrowse& list, ListKit& kit);
  // Start steps, in the order the windows take them.
  // Steps 1 to 3: the procedure, the request, the platform's start, one running copy. LevelBenign
  // when this copy runs; else the start ends with the level returned.
  int StartList();
  // The kit over the list's queue, with the window's cancel button.
  void StartKit(rt::QueueBase& queue, rt::Control cancelButton);
  // After the window has opened: lookup keys, tab colours, highlight off, wheel.
  void StartDesktopClasses();
  // The steps of a list over one table in the order of one text key, after StartKit: the table
  // through its relations (LevelNotify when it does not open), the list over the queue, the
  // window opened with its desktop classes, the key's order with an incremental locator.
  int StartKeyedList(rt::TableRelations& relations, rt::TableAccess& access, rt::QueueBase& queue, int key);
  // The resizer, the window's stored position and size.
  void StartPosition();
  // The toolbar router with the window's Help button.
  void StartToolbar(rt::Control helpButton);

  // Hooks for the windows' own steps.
  virtual void AddKitColumns() {}                // one kit column per list column
  virtual void BeforeEventLoop() {}              // Ask, after the kit's layout was restored
  virtual void CloseTables() {}                  // the list's table through its relations
  virtual void ReleaseGlobals() {}               // Kill, for a registered copy
  virtual bool ReloadsOnFocus() const { return false; }
  virtual void SetResizeRules() {}
  virtual void AfterTabChange() {}
  // The window's own form for a request (RequestedAction is set); its response.
  virtual int RunListForm(int number, int request);

  ListBrowse* list_ = nullptr;   // set by the window
  ListKit* kit_ = nullptr;
  // Every input the user gives the window (a row chosen, a scroll, a key, the wheel, a click)
  // is activity: the inactivity log-off counts from it (LastActivity).
  struct ActivityRecorder : rt::WindowHandler {
    int TakeEvent(rt::Window&) override { return rt::LevelBenign; }
    void TookInput(rt::Window&) override { RecordActivity(); }
  } Activity;
  LookupKeyClass LookupKeys;
  MouseWheelClass MouseWheel;
  TabColorClass TabColors;
  rt::WindowResizer Resizer;
  rt::ToolbarRouter Toolbar;

 private:
  std::string procedure_;
  rt::Control listControl_;
  rt::Control sortSheet_ = 0;
  bool pushed_ = false;
  bool kitColumns_ = false;
  bool killed_ = false;
};

// ---------------------------------------------------------------------------------------------
// Globals of the list windows (the frame's are in session/Globals.h)

// The open account list's Query button (read by nobody), 0 while no account list is open.
extern std::atomic<std::int32_t> AccountListQueryControl;
// Non-zero while a list's View button opens a form: the form then opens read-only.
extern std::atomic<int> ViewOnlyDepth;
