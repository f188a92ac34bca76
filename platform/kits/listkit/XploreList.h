#pragma once
// XploreList: the list kit, one object per list window. It gives a list over a view what the
// window does not do itself:
//
// - sorting by a column: a click on a column's heading orders the list by that column (a second
//   click on the same heading reverses the order), the heading shows the order with a mark;
//   a right click on the headings shows the menu "Cancel|Key Sequence|File Sequence" (back to
//   the order of the window's tab, or the order of the file);
// - column layouts: the widths the user gave the columns are saved in the program's INI file
//   under the window's section and restored the next time the window opens, as long as the
//   window still declares the same columns; Alt+F11 fits the widths to the contents, Alt+F12
//   restores the declared widths;
// - the kit's menu (Alt+M): print the list through the window's print preview, export it to
//   "XPort.CSV" or "XPort.HTM", fit or restore the widths, key or file sequence;
// - Alt+R reverses the order of the column the list is sorted by.
//
// The window supplies what the kit needs by overriding its virtual operations (the sort orders
// of the columns, the rows' values, the print preview), and hands the kit its events (see
// ListWindow in desktop/ListInstance.h). The kit's own events are posted to the window's thread:
// EventSortColumn when a heading was clicked, EventHeaderMenu for the right click.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/ListController.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Fields.h"
#include "platform/core/IniFile.h"
#include "platform/kits/preview/Preview.h"
#include "platform/kits/preview/Report.h"

namespace rt {

class XploreList {
 public:
  enum : int {
    EventSortColumn = 0x402,     // a column's heading was clicked
    EventHeaderMenu = 0x406,     // the headings were clicked with the right button
    EventReloadList = 0x407,     // the list loads its rows again
    EventQbeFirst = 0x432,       // the query-by-example events (none in this kit)
    EventQbeLast = 0x436,
    EventRefreshHeader = 0x439,  // the headings are drawn again
  };

  // One column of the list as the kit knows it.
  struct Column {
    int listColumn = 0;       // the list's column, from 1
    std::string field;        // the record field it shows ("PAS:Category"); "" none
    int queueField = 0;       // the list queue's field
    int sortOrder = 0;        // the list's sort order for it (ascending; descending is the next); 0 none
    std::string heading;      // as declared
    int width = 0;            // as declared, dialog units
    std::string picture;
    bool hidden = false;
    bool icon = false;
    char align = 'L';
  };

  XploreList() = default;
  virtual ~XploreList();
  XploreList(const XploreList&) = delete;
  XploreList& operator=(const XploreList&) = delete;

  // The window, its list and the list's queue; the header marker; the INI file for the layouts.
  void Init(WindowController& window, ListController& list, QueueBase& queue, std::string headerMarker,
            std::string iniFile);
  void Kill();

  // ---- column set-up (in the window's key alerts)
  void AddColumn(int listColumn, std::string recordField, int queueField);
  // One more sort order with an empty order text: the file order, for "File Sequence".
  void AddFileSequence();
  // Closes the set-up: PrimeSortFields, then PrimeColumns for each column.
  void EndColumns();
  bool ColumnsDone() const { return columnsDone_; }

  // ---- the procedure's state as the window hands it to the kit
  bool ColumnSort = false;     // the list is ordered by a clicked column
  bool SequenceSort = false;   // "File Sequence" was chosen
  int SequenceOrder = 0;       // the file order's sort order
  bool SaveFlag = false;       // the layout is saved with the column the list is sorted by
  int Mode = 0;
  String<30> CurrentColumn;    // the record field of the current column
  bool SwallowNext = false;    // the next event belongs to the kit
  bool QbeAllOrders = false;   // the kit's query-by-example filter applies to every order
  std::string QbeFilter;       // that filter (this kit has none: blank)

  // ---- what the window calls
  void RestoreLayout(std::string_view section, std::string_view list);
  void SaveLayout(std::string_view section, std::string_view list, std::string_view currentColumn, bool saveFlag);
  void SetEvent(int event, Control field) { event_ = event, field_ = field; }
  int CurrentEvent() const { return event_; }
  // Every event the window does not route elsewhere (keeps the native headings in step).
  void TakeEvent();
  void HeaderMenu();
  void SortByClickedColumn();
  void BestFit();
  void RestoreDeclaredLayout();
  void AltR();
  void Menu();
  // A double click the kit takes for itself (none: the list's own handling follows).
  bool TakeDoubleClick() { return false; }
  // The sort order of the current column (the next one when descending); 0 when there is none.
  int ColumnSortOrder() const;
  void RedrawHeaderMarks();
  void RefreshHeader();
  void ResetHeader();

  // ---- the kit's functions
  bool ExportCsv(const std::string& path = "XPort.CSV");
  bool ExportHtml(const std::string& path = "XPort.HTM");
  // Lays the list's rows out on pages and hands them to PreviewReport; prints them itself when
  // that returns non-zero. "Print All" prints every row of the list, "Print Page" the rows the
  // list shows now.
  void Print(bool pageOnly = false);

  // ---- operations the window overrides
  virtual void PrimeColumns(int column);  // per column, from 1 in the kit's order
  virtual void PrimeSortFields() {}
  virtual void SetSortFromColumn() {}
  virtual void GetColumnText(std::string_view fieldName);
  virtual std::int64_t GetRecordCount();
  virtual std::string GetColumnValue(int column, std::string_view picture);
  virtual int PreviewReport(preview::PreviewQueue& pages, preview::Report& report);

  // ---- reading the kit
  const std::vector<Column>& Columns() const { return columns_; }
  std::vector<Column>& Columns() { return columns_; }
  int ColumnOfListColumn(int listColumn) const;  // the kit's column (from 1), 0 none
  int CurrentKitColumn() const { return sortColumn_; }
  bool Descending() const { return descending_; }
  // Widths in dialog units as the list shows them (the user's, or the declared ones).
  std::vector<int> ColumnWidths();
  void SetColumnWidth(int listColumn, int width);
  WindowController& Owner() const { return *window_; }
  ListController& List() const { return *list_; }

  // A click on a heading of the list of the kit running on a thread (any thread may call):
  // `right` for the right button. False when no kit runs there.
  static bool ClickHeading(int thread, int listColumn, bool right);
  // On the kit's thread: the native list's heading was clicked, or its widths changed.
  void HeadingClicked(int listColumn, bool right);
  void NativeWidthsChanged();

 private:
  void Reload();
  void ApplyWidths();
  std::string Format() const;
  std::vector<int> ExportedColumns() const;
  bool Collect(std::vector<std::string>& headings, std::vector<std::vector<std::string>>& rows, bool pageOnly = false);
  void Exported(bool ok, const std::string& path);

  WindowController* window_ = nullptr;
  ListController* list_ = nullptr;
  QueueBase* queue_ = nullptr;
  std::string headerMarker_;
  std::unique_ptr<IniFile> ini_;
  std::vector<Column> columns_;
  std::vector<int> widths_;
  bool columnsDone_ = false;
  int sortColumn_ = 0;         // the kit's column the list is sorted by, 0 none
  bool descending_ = false;
  int event_ = 0;
  Control field_ = 0;
  std::atomic<int> clicked_{0};   // list column of the last heading clicked
  int thread_ = 0;
};

}  // namespace rt
