/*
 * Keeps a report's controls by number and lays the printed bands out as pages. Open clears the
 * printing state; each Print closes and opens groups, places its band, then updates the totals and
 * the snapshot of field values; Close prints the remaining group footers and finishes the last
 * page. Detail bands and group bands share one cursor that moves down the detail area, while page
 * headers and footers have fixed places. Footers read the snapshot because, by the time a group or
 * page is found to have ended, the bound variables already hold the next record.
 */
#include "platform/kits/report/ReportObject.h"

#include <algorithm>

#include "platform/core/Picture.h"
#include "platform/core/Text.h"

namespace rt::report {

// One record serves all kinds, so which fields matter depends on `kind`: total, tally and reset,
// for example, have an effect only on a Field. `number` repeats the map's key so that ShownText
// can find a total or snapshot from the item alone.
struct ReportObject::Item {
  Kind kind = Kind::None;
  Control number = 0;
  Control parent = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool hide = false;
  std::string text, picture;
  char justify = 'L';
  std::string fontName;     // blank: the report's
  int fontSize = 0;         // 0: the report's
  int fontStyle = 0;        // 0: the report's
  bool trim = false;
  int total = TotalNone;
  Control tally = 0, reset = 0;
  bool pageAfter = false;
  Use use;
};

namespace {

// Not owned. Each thread has its own target, and a report that is destroyed clears it if it is the
// current one.
thread_local ReportObject* currentTarget = nullptr;

bool IsPrintable(Kind k) { return k == Kind::String || k == Kind::Field || k == Kind::Line || k == Kind::Box; }

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(Clip(s));
}

}  // namespace

// A Break is no band: it holds bands but has no area of its own on the page.
bool IsBand(Kind k) { return k == Kind::Header || k == Kind::Footer || k == Kind::Detail; }

void SetTarget(ReportObject* report) { currentTarget = report; }
ReportObject* Target() { return currentTarget; }

ReportObject::ReportObject() = default;
ReportObject::~ReportObject() {
  if (currentTarget == this) currentTarget = nullptr;
}

// Control 0, the report itself, is never in the map, so callers handle it before they come here.
// The pointer stays good while other controls are added, until this one is destroyed.
ReportObject::Item* ReportObject::Find(Control c) {
  auto it = items_.find(c);
  return it == items_.end() ? nullptr : it->second.get();
}

const ReportObject::Item* ReportObject::Find(Control c) const {
  auto it = items_.find(c);
  return it == items_.end() ? nullptr : it->second.get();
}

Control ReportObject::Create(Kind kind, Control parent, Control number) {
  if (kind == Kind::None || number < 0) return 0;
  // Bands and breaks lie on the report or in a break; the printed controls lie in a band.
  const Item* p = parent == 0 ? nullptr : Find(parent);
  if (parent != 0 && !p) return 0;
  if (IsPrintable(kind)) {
    if (!p || !IsBand(p->kind)) return 0;
  } else if (p && p->kind != Kind::Break) {
    return 0;
  }
  // Goes above the highest number and fills no gaps: with 1, 2 and 10 in use the next is 11.
  if (number == 0) number = items_.empty() ? 1 : std::max(1, items_.rbegin()->first + 1);
  if (items_.count(number)) return 0;
  auto item = std::make_unique<Item>();
  item->kind = kind;
  item->number = number;
  item->parent = parent;
  item->hide = IsPrintable(kind);
  // Bands take the report's width as it is now; a later change of that width does not reach them.
  if (kind != Kind::Break && !IsPrintable(kind)) item->width = width_;
  items_[number] = std::move(item);
  // This order decides what is drawn first within a band and which header or footer BandOf picks.
  order_.push_back(number);
  return number;
}

// ChildrenOf returns a separate list, so the recursion can erase controls while the loop runs. The
// printing state goes too, or a new control with the same number would inherit an old group value,
// snapshot or total. A group still open on a destroyed break ends without its footer.
void ReportObject::Destroy(Control c) {
  if (!Find(c)) return;
  for (Control child : ChildrenOf(c)) Destroy(child);
  items_.erase(c);
  order_.erase(std::remove(order_.begin(), order_.end(), c), order_.end());
  groupValue_.erase(c);
  snapshot_.erase(c);
  totals_.erase(c);
}

bool ReportObject::Exists(Control c) const { return Find(c) != nullptr; }

Kind ReportObject::KindOf(Control c) const {
  const Item* i = Find(c);
  return i ? i->kind : Kind::None;
}

Control ReportObject::ParentOf(Control c) const {
  const Item* i = Find(c);
  return i ? i->parent : 0;
}

std::vector<Control> ReportObject::ChildrenOf(Control c) const {
  std::vector<Control> out;
  for (Control n : order_)
    if (const Item* i = Find(n); i && i->parent == c) out.push_back(n);
  return out;
}

Value ReportObject::Get(Control c, Prop p) const {
  if (c == 0) {
    switch (p) {
      case Prop::Xpos: return Value(x_);
      case Prop::Ypos: return Value(y_);
      case Prop::Width: return Value(width_);
      case Prop::Height: return Value(height_);
      case Prop::Landscape: return Value(landscape_ ? 1 : 0);
      case Prop::FontName: return Value(fontName_);
      case Prop::FontSize: return Value(fontSize_);
      case Prop::FontStyle: return Value(fontStyle_);
      default: return Value();
    }
  }
  const Item* i = Find(c);
  if (!i) return Value();
  switch (p) {
    case Prop::Kind: return Value(static_cast<int>(i->kind));
    case Prop::Parent: return Value(i->parent);
    case Prop::Xpos: return Value(i->x);
    case Prop::Ypos: return Value(i->y);
    case Prop::Width: return Value(i->width);
    case Prop::Height: return Value(i->height);
    case Prop::Hide: return Value(i->hide ? 1 : 0);
    case Prop::Text: return Value(i->text);
    case Prop::Picture: return Value(i->picture);
    case Prop::Justify: return Value(std::string(1, i->justify));
    case Prop::FontName: return Value(i->fontName);
    case Prop::FontSize: return Value(i->fontSize);
    case Prop::FontStyle: return Value(i->fontStyle);
    case Prop::Trim: return Value(i->trim ? 1 : 0);
    case Prop::Total: return Value(i->total);
    case Prop::Tally: return Value(i->tally);
    case Prop::Reset: return Value(i->reset);
    case Prop::PageAfter: return Value(i->pageAfter ? 1 : 0);
    case Prop::Use: return Value(i->use ? i->use->Name() : std::string());
    default: return Value();
  }
}

void ReportObject::Set(Control c, Prop p, const Value& v) {
  const int n = static_cast<int>(v.ToInteger());
  if (c == 0) {
    switch (p) {
      case Prop::Xpos: x_ = n; break;
      case Prop::Ypos: y_ = n; break;
      case Prop::Width: width_ = n; break;
      case Prop::Height: height_ = n; break;
      case Prop::Landscape: landscape_ = v.IsTrue(); break;
      case Prop::FontName: fontName_ = v.ToText(); break;
      case Prop::FontSize: fontSize_ = n; break;
      case Prop::FontStyle: fontStyle_ = n; break;
      default: break;
    }
    return;
  }
  Item* i = Find(c);
  if (!i) return;
  switch (p) {
    case Prop::Xpos: i->x = n; break;
    case Prop::Ypos: i->y = n; break;
    case Prop::Width: i->width = n; break;
    case Prop::Height: i->height = n; break;
    // The text "0" counts as no, whatever IsTrue makes of it; Trim and PageAfter follow the same
    // rule.
    case Prop::Hide: i->hide = v.IsTrue() && v.ToText() != "0"; break;
    case Prop::Text: i->text = v.ToText(); break;
    case Prop::Picture: i->picture = v.ToText(); break;
    case Prop::Justify: {
      const std::string t = Upper(v.ToText());
      // The whole text must match, so "Right" becomes 'L'. 'D' is kept as set, for Get to return,
      // and turns into right alignment only in PlaceItem.
      i->justify = (t == "R" || t == "C" || t == "D") ? t[0] : 'L';
      break;
    }
    case Prop::FontName: i->fontName = v.ToText(); break;
    case Prop::FontSize: i->fontSize = n; break;
    case Prop::FontStyle: i->fontStyle = n; break;
    case Prop::Trim: i->trim = v.IsTrue() && v.ToText() != "0"; break;
    case Prop::Total: i->total = (n == TotalSum || n == TotalAverage) ? n : TotalNone; break;
    case Prop::Tally: i->tally = n; break;
    case Prop::Reset: i->reset = n; break;
    case Prop::PageAfter: i->pageAfter = v.IsTrue() && v.ToText() != "0"; break;
    default: break;
  }
}

void ReportObject::Bind(Control c, Use use) {
  if (Item* i = Find(c)) i->use = std::move(use);
}

Use ReportObject::BindingOf(Control c) const {
  const Item* i = Find(c);
  return i ? i->use : Use();
}

int ReportObject::PageWidth() const { return landscape_ ? PortraitHeight : PortraitWidth; }
int ReportObject::PageHeight() const { return landscape_ ? PortraitWidth : PortraitHeight; }

// ---------------------------------------------------------------------------------------------
// Printing

void ReportObject::Open() {
  // Pages not yet taken are dropped here. With no group values left, the first Print finds nothing
  // open and opens the whole chain of breaks around its band.
  open_ = true;
  pageOpen_ = false;
  newPagePending_ = false;
  pageHasDetail_ = false;
  cursor_ = y_;
  pages_.clear();
  groupValue_.clear();
  snapshot_.clear();
  totals_.clear();
}

// Climbs from the band to the report and inserts at the front, so the outermost break comes first:
// a band in break 5, itself in break 3, gives {3, 5}.
std::vector<Control> ReportObject::BreaksAround(Control band) const {
  std::vector<Control> chain;
  for (Control p = ParentOf(band); p != 0; p = ParentOf(p))
    if (KindOf(p) == Kind::Break) chain.insert(chain.begin(), p);
  return chain;
}

// The first band of that kind in order of creation, or 0 when the break has none.
Control ReportObject::BandOf(Control brk, Kind kind) const {
  for (Control c : ChildrenOf(brk))
    if (KindOf(c) == kind) return c;
  return 0;
}

// Expects the bound variables to hold the record to print already, since it compares them with the
// values the open groups began with.
bool ReportObject::Print(Control band) {
  if (!open_ || KindOf(band) != Kind::Detail) return false;
  const std::vector<Control> chain = BreaksAround(band);
  // The first break of the band's chain whose group must start anew: not open yet, or its
  // variable changed.
  std::size_t changed = chain.size();
  // Stops at the first difference, because a new outer group restarts the inner ones even if their
  // values are the same. With the chain {3, 5}, a change in 5 alone gives `changed` = 1 and leaves
  // 3 open; a change in 3 gives 0 and restarts both.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    auto open = groupValue_.find(chain[i]);
    const Use use = BindingOf(chain[i]);
    const Value now = use ? use->Get() : Value();
    if (open == groupValue_.end() || !(open->second == now)) {
      changed = i;
      break;
    }
  }
  // Close every open group that does not stay open around this band, the deepest first: the
  // groups of the breaks from the changed one inwards, and those of breaks outside the chain.
  std::vector<std::pair<int, Control>> closing;
  // The groups are gathered in a list first because CloseGroup erases from groupValue_, which must
  // not happen during this loop.
  for (const auto& [brk, value] : groupValue_) {
    (void)value;
    auto at = std::find(chain.begin(), chain.end(), brk);
    if (at != chain.end() && static_cast<std::size_t>(at - chain.begin()) < changed) continue;
    // Counts the parents up to the report: break 3 on the report has depth 0, break 5 inside it
    // depth 1, so 5 closes first.
    int depth = 0;
    for (Control p = ParentOf(brk); p != 0; p = ParentOf(p)) ++depth;
    closing.emplace_back(depth, brk);
  }
  std::sort(closing.begin(), closing.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (const auto& [depth, brk] : closing) {
    (void)depth;
    CloseGroup(brk);
  }
  for (std::size_t i = changed; i < chain.size(); ++i) OpenGroup(chain[i]);
  // The band is placed before its values are tallied, so a total shown in the band itself does not
  // include this print yet. A hidden band places nothing but still moves the groups, totals and
  // snapshot on.
  PrintBand(band, false);
  Tally(band);
  // Must come after the group footers of this call, which still need the previous record's values.
  Snapshot();
  return true;
}

// The footer prints before the totals that reset on this break are cleared; the other way round it
// would show zeros.
void ReportObject::CloseGroup(Control brk) {
  if (Control footer = BandOf(brk, Kind::Footer)) PrintBand(footer, true);
  for (auto& [c, state] : totals_)
    if (const Item* i = Find(c); i && i->reset == brk) state = TotalState{};
  groupValue_.erase(brk);
}

// The header reads the live variables, which already hold the new group's first record; the
// snapshot still belongs to the group before.
void ReportObject::OpenGroup(Control brk) {
  const Use use = BindingOf(brk);
  groupValue_[brk] = use ? use->Get() : Value();
  if (Control header = BandOf(brk, Kind::Header)) PrintBand(header, false);
}

void ReportObject::Close() {
  // A second Close does nothing, so no footer is placed twice.
  if (!open_) return;
  std::vector<std::pair<int, Control>> closing;
  for (const auto& [brk, value] : groupValue_) {
    (void)value;
    int depth = 0;
    for (Control p = ParentOf(brk); p != 0; p = ParentOf(p)) ++depth;
    closing.emplace_back(depth, brk);
  }
  std::sort(closing.begin(), closing.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (const auto& [depth, brk] : closing) {
    (void)depth;
    CloseGroup(brk);
  }
  // A report in which no band was placed still yields one page, with its page header and footer.
  if (!pageOpen_ && pages_.empty()) StartPage();
  if (pageOpen_) EndPage();
  open_ = false;
}

// Call it after Close: while a page is open, bands and the page footer are still placed on the
// last element of pages_.
std::vector<preview::Page> ReportObject::TakePages() {
  std::vector<preview::Page> out = std::move(pages_);
  pages_.clear();
  return out;
}

// Takes the values of total fields anywhere in the report, hidden ones included, as long as they
// name this band as their tally. The count serves the average.
void ReportObject::Tally(Control band) {
  for (const auto& [c, item] : items_) {
    if (item->kind != Kind::Field || item->total == TotalNone || item->tally != band || !item->use) continue;
    TotalState& t = totals_[c];
    t.sum += item->use->Get().ToReal();
    ++t.count;
  }
}

// Covers the fields of all bands, not just the printed one, as any group or page footer may need
// them next. Total fields are left out because they show their running state.
void ReportObject::Snapshot() {
  for (const auto& [c, item] : items_)
    if (item->kind == Kind::Field && item->total == TotalNone && item->use) snapshot_[c] = item->use->Get();
}

// A height set on the band wins. Otherwise it is the lowest edge of the controls shown: a box at y
// 50 with height 300 gives 350, and a text without a height counts as one line of its font.
int ReportObject::BandHeight(Control band) const {
  const Item* b = Find(band);
  if (!b) return 0;
  if (b->height > 0) return b->height;
  int bottom = 0;
  for (Control c : ChildrenOf(band)) {
    const Item* i = Find(c);
    if (!i || i->hide) continue;
    int h = i->height;
    if (h == 0 && (i->kind == Kind::String || i->kind == Kind::Field))
      h = preview::LineHeight(i->fontSize > 0 ? i->fontSize : fontSize_);
    // A line drawn upwards has a negative height and counts only as far as its starting point.
    bottom = std::max(bottom, i->y + std::max(h, 0));
  }
  return bottom;
}

void ReportObject::StartPage() {
  preview::Page page;
  page.width = PageWidth();
  page.height = PageHeight();
  pages_.push_back(std::move(page));
  pageOpen_ = true;
  pageHasDetail_ = false;
  cursor_ = y_;
  // These bands are placed from the paper's corner, not from the detail area, and do not move the
  // cursor.
  for (Control c : ChildrenOf(0)) {
    const Item* band = Find(c);
    if (band && band->kind == Kind::Header && !band->hide)
      for (Control child : ChildrenOf(c))
        if (const Item* i = Find(child); i && !i->hide) PlaceItem(pages_.back(), *i, band->x, band->y, false);
  }
}

// Uses the snapshot because a page often ends when the next record no longer fits; the footer then
// shows the last record printed on this page.
void ReportObject::EndPage() {
  for (Control c : ChildrenOf(0)) {
    const Item* band = Find(c);
    if (band && band->kind == Kind::Footer && !band->hide)
      for (Control child : ChildrenOf(c))
        if (const Item* i = Find(child); i && !i->hide) PlaceItem(pages_.back(), *i, band->x, band->y, true);
  }
  pageOpen_ = false;
}

void ReportObject::PrintBand(Control band, bool fromSnapshot) {
  const Item* b = Find(band);
  // A hidden band takes no room, starts no page and does not ask for a new one after it.
  if (!b || b->hide) return;
  const int h = BandHeight(band);
  // A new page asked for by an earlier band begins only now that another band follows, so
  // PageAfter on the last band leaves no empty page at the end.
  if (newPagePending_ && pageOpen_) EndPage();
  newPagePending_ = false;
  if (!pageOpen_) StartPage();
  // With the default area, which ends at 500 + 10000 = 10500, a band of 250 at cursor 10300 would
  // reach 10550 and moves to a new page; one ending exactly at 10500 stays. A band taller than the
  // area is placed on a page that has no band yet, since moving it would only leave an empty page
  // behind.
  if (pageHasDetail_ && cursor_ + h > y_ + height_) {
    EndPage();
    StartPage();
  }
  // The band's own x shifts it sideways, but its y plays no part here: the cursor decides.
  const int left = x_ + b->x, top = cursor_;
  for (Control c : ChildrenOf(band))
    if (const Item* i = Find(c); i && !i->hide) PlaceItem(pages_.back(), *i, left, top, fromSnapshot);
  cursor_ += h;
  pageHasDetail_ = true;
  if (b->pageAfter) newPagePending_ = true;
}

std::string ReportObject::ShownText(const Item& item, bool fromSnapshot) const {
  // A fixed text field's padding is no text: trailing blanks never print. The display setting
  // drops the leading ones too (a picture's padding of a number).
  if (item.kind == Kind::String) return item.trim ? Trimmed(item.text) : std::string(Clip(item.text));
  Value value;
  if (item.total != TotalNone) {
    // Before the first tally, or after a reset, both sum and average show 0; the count check
    // avoids a division by zero. Values 10, 20 and 60 give the sum 90 and the average 30.
    auto t = totals_.find(item.number);
    const TotalState s = t == totals_.end() ? TotalState{} : t->second;
    value = item.total == TotalSum ? Value(s.sum) : Value(s.count > 0 ? s.sum / static_cast<double>(s.count) : 0.0);
  } else if (auto shot = snapshot_.find(item.number); fromSnapshot && shot != snapshot_.end()) {
    value = shot->second;
  } else if (item.use) {
    // Also reached with `fromSnapshot` set when the field has no snapshot yet, as before the first
    // detail band.
    value = item.use->Get();
  }
  std::string text = IsBlank(item.picture) ? value.ToText() : Format(value, item.picture);
  return item.trim ? Trimmed(text) : std::string(Clip(text));
}

void ReportObject::PlaceItem(preview::Page& page, const Item& item, int left, int top, bool fromSnapshot) const {
  const int x = left + item.x, y = top + item.y;
  switch (item.kind) {
    case Kind::Line: page.Line(x, y, x + item.width, y + item.height); break;
    case Kind::Box: page.Box(x, y, item.width, item.height); break;
    case Kind::String:
    case Kind::Field: {
      const int size = item.fontSize > 0 ? item.fontSize : fontSize_;
      const int style = item.fontStyle > 0 ? item.fontStyle : fontStyle_;
      const int h = item.height > 0 ? item.height : preview::LineHeight(size);
      const char align = item.justify == 'D' ? 'R' : item.justify;
      // The low 12 bits hold the weight, the bits above them the style flags: bold italic is 4096
      // + 700 = 4796, and the mask brings back 700, which prints bold.
      page.Text(x, y, item.width, h, ShownText(item, fromSnapshot), size, (style & 0xFFF) >= 600, align);
      // The remaining properties are set on the last item, so nothing may be added to the page
      // between Text and these lines.
      page.items.back().italic = (style & FontItalic) != 0;
      page.items.back().underline = (style & FontUnderline) != 0;
      page.items.back().fontName = IsBlank(item.fontName) ? fontName_ : Clip(item.fontName);
      break;
    }
    default: break;
  }
}

}  // namespace rt::report
