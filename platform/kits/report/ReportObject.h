#pragma once
// The report engine: a report as the program declares and prints it, made of numbered controls
// with properties, like a window. Positions and sizes are in thousandths of an inch.
//
// Structure (each control has a parent; 0 is the report itself):
//   - the page header and page footer: a Header or Footer band whose parent is the report. They
//     lie at their own place on the page (Xpos, Ypos from the page's top-left corner) and print at
//     the top and the foot of every page.
//   - detail bands: printed by the program, one at a time (Print), stacked downwards in the
//     report's detail area (the report's own Xpos, Ypos, Width, Height).
//   - breaks: a Break has a variable (Bind) and may hold a group Header, a group Footer, detail
//     bands and further breaks. Printing a detail band inside breaks first closes the groups whose
//     variable changed (their footers, innermost first, then the totals they reset) and opens the
//     new ones (their headers, outermost first).
//   - the controls in a band: String (a fixed text), Field (a bound value shown through its
//     picture; with Total set it sums or averages its value over the prints of its Tally band and
//     starts again when its Reset break closes a group), Line and Box. A control's place is
//     relative to its band's top-left corner.
//
// The report's width is that of its detail area; Landscape turns the page (11 by 8.5 inches)
// without moving anything (the program moves its bands itself).
//
// The calling thread's current target (SetTarget) is the report that operations which take
// control numbers alone work on (the report wizard library's layout operations).
//
//   rt::report::ReportObject r;
//   r.Create(rt::report::Kind::Header, 0, 1);   // the page header
//   r.Create(rt::report::Kind::Detail, 0, 2);
//   rt::Control name = r.Create(rt::report::Kind::Field, 2, 10);
//   r.Bind(name, rt::Use(account.Name)); r.Set(name, rt::report::Prop::Hide, 0);
//   r.Open();
//   for (...each record...) r.Print(2);
//   r.Close();                                  // r.Pages() now holds the pages

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/kits/preview/PageModel.h"
#include "platform/ui/Events.h"
#include "platform/ui/Use.h"

namespace rt::report {

enum class Kind : int {
  None = 0,
  Header = 1,   // page header (parent: the report) or a break's group header
  Footer,       // page footer (parent: the report) or a break's group footer
  Detail,       // a band the program prints
  Break,        // a group of detail bands over a variable
  String,       // a fixed text
  Field,        // a bound value
  Line,         // from (x, y) to (x + width, y + height)
  Box,          // a rectangle
};

bool IsBand(Kind k);

enum class Prop : int {
  Kind = 1,       // (read only)
  Parent,         // (read only)
  Xpos, Ypos, Width, Height,
  Hide,           // controls: not printed; bands: not printed at all
  Text,           // a String's text
  Picture,        // a Field's picture ("@n9.2", "@s30"); blank: the value's plain text
  Justify,        // 'L', 'R', 'C' or 'D' (decimal: right-aligned), as a text
  FontName, FontSize,
  FontStyle,      // the weight (400 normal, 700 bold) plus FontItalic and FontUnderline
  Trim,           // the display setting: the shown text loses its leading blanks too (trailing
                  // blanks, a fixed field's padding, never print)
  Total,          // a Field's total: TotalNone, TotalSum, TotalAverage
  Tally,          // the detail band whose prints a total counts
  Reset,          // the break whose new group starts a total again (0: never)
  PageAfter,      // a band: a new page begins after it
  Landscape,      // the report (control 0): the page lies on its side
  Use,            // (read only) the bound variable's name
};

enum FontStyleBits : int { FontItalic = 0x1000, FontUnderline = 0x2000 };
enum TotalKind : int { TotalNone = 0, TotalSum = 1, TotalAverage = 2 };

// Page sizes in thousandths of an inch.
constexpr int PortraitWidth = 8500, PortraitHeight = 11000;

class ReportObject {
 public:
  ReportObject();
  ~ReportObject();
  ReportObject(const ReportObject&) = delete;
  ReportObject& operator=(const ReportObject&) = delete;

  // ---- controls
  // Creates a control on `parent` (0: the report). Bands and breaks are created shown, other
  // controls hidden until unhidden. `number` 0 takes a free number above every one in use.
  // Returns the number, 0 when it is taken, the parent is unknown or cannot hold the kind.
  Control Create(Kind kind, Control parent = 0, Control number = 0);
  void Destroy(Control c);  // with everything on it
  bool Exists(Control c) const;
  Kind KindOf(Control c) const;
  Control ParentOf(Control c) const;
  std::vector<Control> ChildrenOf(Control c) const;  // in order of creation

  // Properties of a control (0: the report). Unknown controls read as 0 or blank and take no
  // writes.
  Value Get(Control c, Prop p) const;
  void Set(Control c, Prop p, const Value& v);
  int Int(Control c, Prop p) const { return static_cast<int>(Get(c, p).ToInteger()); }
  // A Field's value or a Break's variable.
  void Bind(Control c, Use use);
  Use BindingOf(Control c) const;

  // The page as the report now lies.
  int PageWidth() const;
  int PageHeight() const;

  // ---- printing
  // Starts the report afresh (no pages; every group closed, every total zero).
  void Open();
  // Prints a detail band with the group footers and headers its breaks call for; false when the
  // control is no detail band or the report was not opened.
  bool Print(Control band);
  // Ends the report: the footers of the groups still open and the last page's footer.
  void Close();
  const std::vector<preview::Page>& Pages() const { return pages_; }
  std::vector<preview::Page> TakePages();

 private:
  struct Item;
  struct TotalState {
    double sum = 0;
    long long count = 0;
  };
  Item* Find(Control c);
  const Item* Find(Control c) const;
  std::vector<Control> BreaksAround(Control band) const;
  bool BreakCloses(Control brk) const;
  void CloseGroup(Control brk);
  void OpenGroup(Control brk);
  Control BandOf(Control brk, Kind kind) const;
  void PrintBand(Control band, bool fromSnapshot);
  int BandHeight(Control band) const;
  void StartPage();
  void EndPage();
  void Tally(Control band);
  void Snapshot();
  std::string ShownText(const Item& item, bool fromSnapshot) const;
  void PlaceItem(preview::Page& page, const Item& item, int left, int top, bool fromSnapshot) const;

  std::map<Control, std::unique_ptr<Item>> items_;
  std::vector<Control> order_;  // creation order
  // The report's own properties.
  int x_ = 500, y_ = 500, width_ = 7500, height_ = 10000;
  bool landscape_ = false;
  std::string fontName_ = "Arial";
  int fontSize_ = 10, fontStyle_ = 400;

  // Printing state.
  bool open_ = false;
  bool pageOpen_ = false;
  bool newPagePending_ = false;
  int cursor_ = 0;              // where the next band starts on the page
  bool pageHasDetail_ = false;
  std::vector<preview::Page> pages_;
  std::map<Control, Value> groupValue_;    // the value each open group was opened with
  std::map<Control, Value> snapshot_;      // each field's value at the last detail printed
  std::map<Control, TotalState> totals_;
};

// The calling thread's current report target; nullptr when none.
void SetTarget(ReportObject* report);
ReportObject* Target();

}  // namespace rt::report
