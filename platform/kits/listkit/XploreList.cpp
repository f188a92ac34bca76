/*
 * Gives one list window sorting by column, column widths kept in an INI file, exports and
 * printing. The window registers its columns between Init and EndColumns; after that, heading
 * clicks come in through HeadingClicked or ClickHeading, are stored as a column number and posted
 * as events, and the sort happens later when the window calls back. Sorting only changes the flags
 * and the sort column; Reload then resets the list and redraws the marks. The columns and their
 * widths are two parallel vectors in the kit's order, while native calls take widths in the list's
 * order, so ColumnWidths and ApplyWidths translate between them. Kill unregisters the kit and
 * takes the hook off, and the destructor calls it too.
 */
#include "platform/kits/listkit/XploreList.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/Clock.h"
#include "platform/core/Picture.h"
#include "platform/core/Text.h"
#include "platform/kits/listkit/Export.h"
#include "platform/kits/listkit/ListPrint.h"
#include "platform/kits/listkit/NativeList.h"
#include "platform/os/File.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"

namespace rt {

namespace {

// The kits running, by thread (a picker opened over a list runs on the list's thread: the last
// one is the thread's active window's), for clicks on headings that come from other threads.
std::mutex kitsMutex;
// Callers hold kitsMutex for as long as they use the map or a kit found in it. Kill drops a
// thread's entry once its last kit is gone, so an entry that exists normally has a last element.
std::map<int, std::vector<XploreList*>>& Kits() {
  static std::map<int, std::vector<XploreList*>> kits;
  return kits;
}

const char* const AscendingMark = " \xE2\x96\xB2";   // " ▲"
const char* const DescendingMark = " \xE2\x96\xBC";  // " ▼"

// The list's name ends each key, so several lists can keep their layouts in one INI section: for
// the list "2" the widths are under "XploreColumnWidths-2".
std::string FormatKey(std::string_view list) { return "XploreFormatString-" + std::string(list); }
std::string WidthsKey(std::string_view list) { return "XploreColumnWidths-" + std::string(list); }
std::string ColumnKey(std::string_view list) { return "XploreCurrentColumn-" + std::string(list); }

// Drops the leading spaces a picture may pad a value with, so "   42" becomes "42" and the cells
// of an export start with their text.
std::string LeftJustified(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(Clip(s.substr(i)));
}

}  // namespace

// Kill can run twice: the second time the kit is no longer registered and the pointers are already
// null.
XploreList::~XploreList() { Kill(); }

// Must run on the window's own thread, because that thread's number is the key under which
// ClickHeading finds the kit. The window, list and queue are borrowed and have to live until Kill.
void XploreList::Init(WindowController& window, ListController& list, QueueBase& queue, std::string headerMarker,
                      std::string iniFile) {
  window_ = &window;
  list_ = &list;
  queue_ = &queue;
  headerMarker_ = std::move(headerMarker);
  ini_ = std::make_unique<IniFile>(std::move(iniFile));
  thread_ = ThisThread();
  std::lock_guard lock(kitsMutex);
  Kits()[thread_].push_back(this);
}

// After this Owner() and List() must not be called, as they dereference the cleared pointers. The
// columns, widths and INI file stay, so SaveLayout can still write the widths last known.
void XploreList::Kill() {
  {
    // Unregistering comes before the pointers are cleared: ClickHeading works on a kit only under
    // this lock, so once the kit is erased no other thread can reach it. The block ends before the
    // hook is taken off, which on Windows takes a lock of its own.
    std::lock_guard lock(kitsMutex);
    auto it = Kits().find(thread_);
    if (it != Kits().end()) {
      std::erase(it->second, this);
      if (it->second.empty()) Kits().erase(it);
    }
  }
  if (window_ && window_->Opened() && list_) listkit::HookHeadings(window_->W(), list_->LISTCONTROL, nullptr);
  window_ = nullptr;
  list_ = nullptr;
  queue_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Columns

void XploreList::AddColumn(int listColumn, std::string recordField, int queueField) {
  Column c;
  c.listColumn = listColumn;
  c.field = std::move(recordField);
  c.queueField = queueField;
  if (window_ && window_->Opened()) {
    const auto& declared = window_->W().Columns(list_->LISTCONTROL);
    if (listColumn >= 1 && listColumn <= static_cast<int>(declared.size())) {
      const ListColumn& d = declared[static_cast<std::size_t>(listColumn - 1)];
      c.heading = d.heading;
      c.width = d.width;
      c.picture = d.picture;
      c.hidden = d.hidden;
      c.icon = d.icon;
      c.align = d.align;
    }
  }
  columns_.push_back(std::move(c));
  // Every column gets its width entry at once; the rest of the kit indexes both vectors with the
  // same number.
  widths_.push_back(columns_.back().width);
}

void XploreList::AddFileSequence() {
  if (!list_) return;
  SequenceOrder = list_->AddSortOrder(0);
}

// Runs once; later calls return at the first line. The headings are hooked last, so no click
// arrives before the sort orders are primed.
void XploreList::EndColumns() {
  if (columnsDone_) return;
  PrimeSortFields();
  for (int i = 1; i <= static_cast<int>(columns_.size()); ++i) PrimeColumns(i);
  columnsDone_ = true;
  if (window_ && window_->Opened()) listkit::HookHeadings(window_->W(), list_->LISTCONTROL, this);
}

// Translates a list column to the kit's number, which differs when columns are added in another
// order or left out. With list columns 1, 3 and 4 added in turn, list column 3 gives 2.
int XploreList::ColumnOfListColumn(int listColumn) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].listColumn == listColumn) return static_cast<int>(i) + 1;
  return 0;
}

void XploreList::PrimeColumns(int column) { (void)column; }

void XploreList::GetColumnText(std::string_view fieldName) {
  std::string name(fieldName.substr(0, std::min<std::size_t>(fieldName.size(), 35)));
  CurrentColumn = name;  // the field holds 30 characters
}

std::int64_t XploreList::GetRecordCount() { return list_ ? list_->CountRecords() : 0; }

// Reads the queue's current buffer, not a row by number, so the wanted row must be in the buffer
// before the call. A column or queue field out of range gives an empty string.
std::string XploreList::GetColumnValue(int column, std::string_view picture) {
  if (!queue_ || column < 1 || column > static_cast<int>(columns_.size())) return {};
  const Column& c = columns_[static_cast<std::size_t>(column - 1)];
  if (c.queueField < 1 || c.queueField > queue_->Layout().Count()) return {};
  Value v = queue_->Layout().Get(queue_->BufferData(), c.queueField);
  return LeftJustified(rt::Format(v, picture));
}

int XploreList::PreviewReport(preview::PreviewQueue& pages, preview::Report& report) {
  (void)pages;
  (void)report;
  // Non-zero tells Print to send the pages to the printer itself, so a window that doesn't
  // override this prints without a preview.
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Sorting by a column

bool XploreList::ClickHeading(int thread, int listColumn, bool right) {
  std::lock_guard lock(kitsMutex);
  auto it = Kits().find(thread);
  if (it == Kits().end() || it->second.empty() || !it->second.back()->list_) return false;
  XploreList& kit = *it->second.back();
  kit.clicked_ = listColumn;
  return Post(right ? EventHeaderMenu : EventSortColumn, kit.list_->LISTCONTROL, thread);
}

void XploreList::HeadingClicked(int listColumn, bool right) {
  if (!window_ || !window_->Opened()) return;
  clicked_ = listColumn;
  // A click on a heading works on the list: it takes the focus.
  if (window_->W().Focus() != list_->LISTCONTROL) window_->W().Select(list_->LISTCONTROL);
  // Posted rather than sorted here: on Windows this call comes from inside the header's own
  // notification, and the list should not be reset until that has returned.
  window_->W().Post(right ? EventHeaderMenu : EventSortColumn, list_->LISTCONTROL);
}

void XploreList::SortByClickedColumn() {
  const int column = ColumnOfListColumn(clicked_.load());
  if (column == 0 || columns_[static_cast<std::size_t>(column - 1)].sortOrder == 0) return;
  // The same heading again flips the order, another heading starts ascending: clicks on 3, 3, 3, 5
  // give ascending, descending, ascending, ascending. After Key Sequence ColumnSort is false, so a
  // click on 3 starts ascending again although sortColumn_ still holds 3.
  descending_ = (ColumnSort && column == sortColumn_) ? !descending_ : false;
  sortColumn_ = column;
  ColumnSort = true;
  SequenceSort = false;
  SaveFlag = true;
  GetColumnText(columns_[static_cast<std::size_t>(column - 1)].field);
  // Called after the column, direction and CurrentColumn are set, so an override can read
  // ColumnSortOrder and get the new order.
  SetSortFromColumn();
  Reload();
}

// Descending is the number after ascending: a column with sort order 4 gives 4 or 5. The window
// therefore has to register each column's two orders one after the other.
int XploreList::ColumnSortOrder() const {
  if (sortColumn_ < 1 || sortColumn_ > static_cast<int>(columns_.size())) return 0;
  const int order = columns_[static_cast<std::size_t>(sortColumn_ - 1)].sortOrder;
  return order == 0 ? 0 : order + (descending_ ? 1 : 0);
}

// Does nothing in key or file sequence, where no clicked column is in force.
void XploreList::AltR() {
  if (!ColumnSort || sortColumn_ == 0) return;
  descending_ = !descending_;
  Reload();
}

void XploreList::HeaderMenu() {
  SwallowNext = true;
  // Choices count from 1, so 2 is Key Sequence and 3 is File Sequence. File Sequence needs the
  // order AddFileSequence made; without one the choice changes nothing.
  const int chosen = PopupAtCursor({PopupItem{"Cancel"}, PopupItem{"Key Sequence"}, PopupItem{"File Sequence"}});
  // The menu raises no event of its own here: nothing is left to swallow.
  SwallowNext = false;
  if (chosen == 2) {
    ColumnSort = false;
    SequenceSort = false;
    Reload();
  } else if (chosen == 3 && SequenceOrder != 0) {
    ColumnSort = false;
    SequenceSort = true;
    Reload();
  }
}

// The sort flags must be set before this call, since the marks are drawn from them.
void XploreList::Reload() {
  if (!list_) return;
  BusyCursor busy;
  list_->ResetList();
  RedrawHeaderMarks();
}

void XploreList::RedrawHeaderMarks() {
  if (!window_ || !window_->Opened()) return;
  Window& w = window_->W();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    // Starts from the declared heading each time, so marks never pile up when the order flips:
    // "Date" becomes "Date ▲", then "Date ▼".
    std::string heading = c.heading;
    if (ColumnSort && static_cast<int>(i) + 1 == sortColumn_) heading += descending_ ? DescendingMark : AscendingMark;
    if (w.Get(list_->LISTCONTROL, Prop::Heading, c.listColumn).ToText() == heading) continue;
    // The model is set first because ShowNativeHeading takes the text from there. Headings that
    // already match were skipped above, which spares needless repainting.
    w.Set(list_->LISTCONTROL, Prop::Heading, heading, c.listColumn);
    listkit::ShowNativeHeading(w, list_->LISTCONTROL, c.listColumn);
  }
}

// Hooks first, as the native control may be new; a new one also needs the marks and the user's
// widths put back.
void XploreList::RefreshHeader() {
  if (!window_ || !window_->Opened()) return;
  listkit::HookHeadings(window_->W(), list_->LISTCONTROL, this);
  RedrawHeaderMarks();
  ApplyWidths();
}

// Takes the marks off the headings but leaves the sort itself as it is; RedrawHeaderMarks brings
// them back.
void XploreList::ResetHeader() {
  if (!window_ || !window_->Opened()) return;
  for (const Column& c : columns_) {
    window_->W().Set(list_->LISTCONTROL, Prop::Heading, c.heading, c.listColumn);
    listkit::ShowNativeHeading(window_->W(), list_->LISTCONTROL, c.listColumn);
  }
}

void XploreList::TakeEvent() {
  // The backend may have made the native list anew (its colours changed): hook it again.
  if (columnsDone_ && window_ && window_->Opened()) listkit::HookHeadings(window_->W(), list_->LISTCONTROL, this);
}

// ---------------------------------------------------------------------------------------------
// Widths and layouts

std::vector<int> XploreList::ColumnWidths() {
  if (window_ && window_->Opened()) {
    std::vector<int> byList;
    if (listkit::NativeWidths(window_->W(), list_->LISTCONTROL, byList)) {
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int lc = columns_[i].listColumn;
        if (!columns_[i].hidden && lc >= 1 && lc <= static_cast<int>(byList.size()) && byList[static_cast<std::size_t>(lc - 1)] > 0)
          widths_[i] = byList[static_cast<std::size_t>(lc - 1)];
      }
    }
  }
  return widths_;
}

void XploreList::SetColumnWidth(int listColumn, int width) {
  const int column = ColumnOfListColumn(listColumn);
  if (column == 0) return;
  // At least 1, because the native side skips widths of 0 or less and would leave the column
  // unchanged.
  widths_[static_cast<std::size_t>(column - 1)] = std::max(1, width);
  ApplyWidths();
}

void XploreList::NativeWidthsChanged() { ColumnWidths(); }

void XploreList::ApplyWidths() {
  if (!window_ || !window_->Opened()) return;
  const auto& declared = window_->W().Columns(list_->LISTCONTROL);
  // Indexed by list column, unlike widths_. A list column the kit was never given stays 0, which
  // the native side reads as "leave it".
  std::vector<int> byList(declared.size(), 0);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const int lc = columns_[i].listColumn;
    if (lc >= 1 && lc <= static_cast<int>(byList.size())) byList[static_cast<std::size_t>(lc - 1)] = widths_[i];
  }
  listkit::SetNativeWidths(window_->W(), list_->LISTCONTROL, byList);
}

// A fingerprint of the declared columns, such as "2:Category:60:@s20:PAS:Category" for one of
// them. It is only compared whole, never split, so colons inside a field do no harm. Changing a
// declared width, heading or picture makes the saved layout stop matching.
std::string XploreList::Format() const {
  std::string f;
  for (const Column& c : columns_) {
    if (!f.empty()) f += '|';
    f += std::to_string(c.listColumn) + ":" + c.heading + ":" + std::to_string(c.width) + ":" + c.picture + ":" + c.field;
  }
  return f;
}

// Call it after the columns are added; with none it returns at once.
void XploreList::RestoreLayout(std::string_view section, std::string_view list) {
  if (!ini_ || columns_.empty()) return;
  // A layout saved for other columns than the window declares now is left alone.
  if (ini_->GetText(section, FormatKey(list)) != Format()) return;
  const std::string saved = ini_->GetText(section, WidthsKey(list));
  std::vector<int> widths;
  std::size_t start = 0;
  // Splits at the commas: "40,60" gives 40 from position 0, then starts at 3, finds no more commas
  // and ends with 60.
  while (start <= saved.size()) {
    std::size_t comma = saved.find(',', start);
    std::string part = saved.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    widths.push_back(static_cast<int>(Value(part).ToInteger()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (widths.size() != columns_.size()) return;
  // A width outside 1 to 2000 is passed over and that column keeps its present width, while the
  // others are still restored.
  for (std::size_t i = 0; i < widths.size(); ++i)
    if (widths[i] > 0 && widths[i] <= 2000) widths_[i] = widths[i];
  const std::string column = ini_->GetText(section, ColumnKey(list));
  if (!column.empty()) CurrentColumn = column;
  ApplyWidths();
}

void XploreList::SaveLayout(std::string_view section, std::string_view list, std::string_view currentColumn,
                            bool saveFlag) {
  if (!ini_ || columns_.empty()) return;
  std::string widths;
  // Asks the native list again, so a width dragged just before closing is saved too.
  for (int w : ColumnWidths()) {
    if (!widths.empty()) widths += ',';
    widths += std::to_string(w);
  }
  ini_->SetText(section, FormatKey(list), Format());
  ini_->SetText(section, WidthsKey(list), widths);
  // Without a column to save the old entry is deleted, or the next RestoreLayout would bring back
  // an outdated one.
  if (saveFlag && !IsBlank(currentColumn)) ini_->SetText(section, ColumnKey(list), Clip(currentColumn));
  else ini_->DeleteEntry(section, ColumnKey(list));
}

void XploreList::BestFit() {
  if (!window_ || !window_->Opened()) return;
  if (listkit::AutoSizeNative(window_->W(), list_->LISTCONTROL)) {
    // The native list has chosen its own widths; this copies them into the kit for saving and
    // printing.
    ColumnWidths();
    return;
  }
  // Four dialog units to a character, as the list's font averages.
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    if (c.hidden) continue;
    std::size_t longest = c.heading.size();
    for (int r = 1; r <= queue_->Records(); ++r)
      longest = std::max(longest, window_->W().CellText(list_->LISTCONTROL, r, c.listColumn).size());
    // Ten characters give 10 * 4 + 6 = 46 units. The floor of 8 counts only for a column with no
    // text at all, which would get 6; an icon column never gets narrower than declared.
    widths_[i] = std::max(c.icon ? c.width : 8, static_cast<int>(longest) * 4 + 6);
  }
  ApplyWidths();
}

void XploreList::RestoreDeclaredLayout() {
  for (std::size_t i = 0; i < columns_.size(); ++i) widths_[i] = columns_[i].width;
  ApplyWidths();
}

// ---------------------------------------------------------------------------------------------
// The kit's menu, exports and printing

void XploreList::Menu() {
  const std::vector<PopupItem> items = {
      PopupItem{"Print &All..."},   PopupItem{"Print &Page..."},   PopupItem{"Export to &CSV"},
      PopupItem{"Export to &HTML"}, PopupItem{"-"},                PopupItem{"&Best Fit"},
      PopupItem{"&Restore Columns"}, PopupItem{"-"},               PopupItem{"&Key Sequence"},
      PopupItem{"&File Sequence", {}, SequenceOrder != 0}};
  // The separators count as items, so Best Fit is 6 and Key Sequence 9. Adding or moving an item
  // shifts the case numbers below.
  switch (PopupAtCursor(items)) {
    case 1: Print(); break;
    case 2: Print(true); break;
    case 3: Exported(ExportCsv(), listkit::CsvExportFile); break;
    case 4: Exported(ExportHtml(), listkit::HtmlExportFile); break;
    case 6: BestFit(); break;
    case 7: RestoreDeclaredLayout(); break;
    case 9:
      ColumnSort = SequenceSort = false;
      Reload();
      break;
    case 10:
      ColumnSort = false;
      SequenceSort = true;
      Reload();
      break;
    default: break;
  }
}

void XploreList::Exported(bool ok, const std::string& path) {
  // The file's full name, as the user finds it.
  std::error_code ec;
  // The path is UTF-8; going through u8string keeps Windows from reading its bytes in the local
  // code page.
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
  const std::u8string name = full.u8string();
  const std::string shown = ec ? path : std::string(name.begin(), name.end());
  if (ok) Message("The list was exported to " + shown + ".", "Export", MessageIcon::Information);
  else Message(path + " could not be written: " + ErrorText(), "Export", MessageIcon::Exclamation);
}

// Returns the kit's column numbers, from 1. An icon column that has a heading is kept.
std::vector<int> XploreList::ExportedColumns() const {
  // What the list shows: no hidden column, no column that shows only an icon.
  std::vector<int> out;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    if (c.hidden || (c.icon && IsBlank(c.heading))) continue;
    out.push_back(static_cast<int>(i) + 1);
  }
  return out;
}

// Appends to both vectors, so pass them empty. Headings and cells follow the same list of columns
// and therefore line up.
bool XploreList::Collect(std::vector<std::string>& headings, std::vector<std::vector<std::string>>& rows, bool pageOnly) {
  if (!list_ || !queue_) return false;
  const std::vector<int> shown = ExportedColumns();
  for (int c : shown) headings.push_back(columns_[static_cast<std::size_t>(c - 1)].heading);
  // Runs once per visited row and reads the row from the queue's buffer, so it works only inside
  // VisitRows or VisitPageRows.
  auto take = [&] {
    std::vector<std::string> row;
    for (int c : shown) row.push_back(GetColumnValue(c, columns_[static_cast<std::size_t>(c - 1)].picture));
    rows.push_back(std::move(row));
  };
  if (pageOnly) list_->VisitPageRows(take);
  else list_->VisitRows(take);
  return true;
}

// When there is no list or queue, Collect fails and no file is written.
bool XploreList::ExportCsv(const std::string& path) {
  listkit::ExportTable table;
  table.title = window_ && window_->Opened() ? window_->W().Text(0) : std::string();
  if (!Collect(table.headings, table.rows)) return false;
  return listkit::WriteCsv(path, table);
}

bool XploreList::ExportHtml(const std::string& path) {
  listkit::ExportTable table;
  table.title = window_ && window_->Opened() ? window_->W().Text(0) : std::string();
  if (!Collect(table.headings, table.rows)) return false;
  return listkit::WriteHtml(path, table);
}

void XploreList::Print(bool pageOnly) {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
  if (!Collect(headings, rows, pageOnly)) return;
  std::vector<listkit::PrintColumn> columns;
  // The same selection Collect used, so the n-th print column describes the n-th cell of each row.
  // The widths are indexed by kit column, hidden ones included.
  const std::vector<int> shown = ExportedColumns();
  const std::vector<int> widths = ColumnWidths();
  for (int c : shown) {
    const Column& col = columns_[static_cast<std::size_t>(c - 1)];
    columns.push_back(listkit::PrintColumn{col.heading, widths[static_cast<std::size_t>(c - 1)], col.align});
  }
  preview::Report report;
  preview::PreviewQueue pages;
  {
    // The busy cursor ends with this block, before the preview waits for the user.
    BusyCursor busy;
    listkit::LayOutListReport(window_->W().Text(0), rt::Format(Value(Today()), "@d17"), columns, rows, report);
    if (!report.RenderImages(pages)) {
      Message("The pages could not be prepared: " + ErrorText(), "Print", MessageIcon::Exclamation);
      return;
    }
  }
  if (PreviewReport(pages, report) != 0) report.SendToPrinter(pages);
}

}  // namespace rt
