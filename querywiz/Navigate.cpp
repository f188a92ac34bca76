// Queries at run time: a value put into a query, a view moved to the next record that meets a
// query (with a progress window that can cancel), and the test of a child view.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/WindowController.h"
#include "platform/core/Errors.h"
#include "platform/core/Filter.h"
#include "platform/core/Text.h"
#include "platform/store/Table.h"
#include "platform/store/View.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "querywiz/TableSupport.h"
#include "querywiz/WindowControls.h"
#include "querywiz/Tamsel.h"

namespace tamsel {

namespace {

// A null pointer becomes an empty string here, so the functions below can build text from optional
// arguments without testing them first.
std::string Text(const char* s) { return s ? std::string(rt::Clip(s)) : std::string(); }

// ---- the progress window of a search

using namespace navigation;

// Searching is also the state in which a cancelled search is left. KQ_QWNAVIGATE tells the
// outcomes apart by it: Found returns 1, Ended shows a message, and Searching returns 0 without
// one.
enum class Status { Searching, Found, Ended };

// A batch is kept small so that control goes back to the window between timer events and a click
// on the cancel button gets its turn.
constexpr int RecordsPerTick = 20;
constexpr int HiddenRecords = 40;   // the window shows only once this many records were read
// The bar shows no share of the table: it fills over 500 records and then starts again.
constexpr int RecordsPerFill = 500;

const char* TitleFor(std::uint8_t direction) {
  switch (direction) {
    case NavigateFirst: return "Locating First Query Result...";
    case NavigatePrevious: return "Locating Previous Query Result...";
    case NavigateNext: return "Locating Next Query Result...";
    default: return "Locating Last Query Result...";
  }
}

class Navigation : public rt::WindowController {
 public:
  Navigation(rt::View& view, std::uint8_t direction, std::function<bool()> matches)
      : WindowController(Layout(percent_)), view_(view), direction_(direction), matches_(std::move(matches)) {}

  Status status = Status::Searching;
  rt::Position found;

  int Init() override {
    SetFirstControl(CancelNavigation);
    if (!OpenWindow()) {
      // No window on this thread (a caller outside the window runtime): search to the end.
      while (status == Status::Searching) Batch();
      return rt::LevelNotify;
    }
    W().Set(0, rt::Prop::Timer, 1);
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    if (Field() == CancelNavigation) W().Close();  // the status stays "searching"
    return rt::LevelBenign;
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventTimer) {
      Batch();
      return rt::LevelBenign;
    }
    return WindowController::OnWindowEvent();
  }

 private:
  static rt::WindowDecl Layout(int& percent) {
    return rt::window("Query Navigation in Progress...", {0, 0, 200, 52})
        .centered()
        .hide()
        .add(rt::progress(ProgressBar, {8, 8, 184, 12}).range(0, 100).use(rt::Use(percent, "LOC:Percent")))
        .add(rt::button(CancelNavigation, "Cancel Navigation", {50, 28, 100, 16}).icon("QHIT.ICO"));
  }

  void Batch() {
    // The last match is found by reading backwards from the end, so the first hit ends the search
    // in both reading directions.
    const bool forward = direction_ == NavigateFirst || direction_ == NavigateNext;
    for (int i = 0; i < RecordsPerTick && status == Status::Searching; ++i) {
      const int rc = forward ? view_.Next() : view_.Previous();
      if (rc == rt::NoRecord) {
        status = Status::Ended;
        break;
      }
      if (rc != 0) {
        TableWarningWithText(WarnRetrieval, "Current Navigation File");
        status = Status::Ended;
        break;
      }
      // The count runs from 1 to 500 and wraps. Record 41 sets the bar to 41 * 100 / 500 = 8 and
      // record 500 sets it to 100; record 501 restarts the count at 1, and the bar stays full
      // until the count passes 40 again.
      if (++count_ > RecordsPerFill) count_ = 1;
      if (count_ > HiddenRecords) percent_ = count_ * 100 / RecordsPerFill;
      if (matches_()) {
        found = view_.CurrentPosition();
        status = Status::Found;
      }
    }
    // Init calls this in a loop when no window could be opened, so W() must not be touched past
    // this point in that case.
    if (!Opened()) return;
    if (status != Status::Searching) {
      W().Close();
      return;
    }
    // The test for equality works because 40 and 500 are both multiples of the batch size of 20:
    // the count stands at 20, then 40, at the end of a full batch. A limit of 50 would be stepped
    // over and the window would stay hidden.
    if (count_ == HiddenRecords) {
      W().SetText(0, TitleFor(direction_));
      W().Unhide(0);
    }
    W().Display();
  }

  rt::View& view_;
  std::uint8_t direction_;
  std::function<bool()> matches_;
  int count_ = 0;
  int percent_ = 0;
};

}  // namespace

// Replaces the first occurrence of the token, in capitals or not. A token that stands in the query
// twice needs a second call.
extern "C" void KQ_QWPARSE(const char* token, const char* value, rt::TextRef* query) {
  if (!query || !token) return;
  const std::string t = Text(token);
  if (t.empty()) return;
  const std::string text(query->Text());
  const std::string upper = rt::Upper(text);
  // The place is found in the capitalised copy but used to cut the original text, which relies on
  // both having the same length.
  const std::size_t at = upper.find(rt::Upper(t));
  if (at == std::string::npos) return;
  // The value is a constant of the filter: its own quotes are doubled, so it cannot change what
  // the query means.
  const std::string replaced =
      text.substr(0, at) + rt::FilterQuote(Text(value)) + std::string(rt::Clip(text.substr(at + t.size())));
  // A query cut at its end would mean something else: one that no longer fits stays as it was.
  if (replaced.size() > query->Capacity()) return;
  *query = replaced;
}

extern "C" std::uint8_t KQ_CHILDQUERY(rt::View* childView, std::int32_t childKey, const char* linkCondition,
                                     const char* query) {
  if (!childView) return 0;
  if (childView->SetOrder(childKey) != 0) {
    TableWarningNoText(WarnViewOpen);
    return 0;
  }
  // Both parts get their own brackets because AND binds tighter than OR: a query "A = 1 OR B = 2"
  // joined without them would let records through that do not meet the link.
  std::string filter = "(";
  filter += Text(linkCondition);
  filter += ") AND (";
  filter += Text(query);
  filter += ")";
  if (childView->SetFilter(filter) != 0) {
    TableWarningNoText(WarnViewOpen);
    return 0;
  }
  const std::uint8_t found = childView->First() == 0 ? 1 : 0;
  // The view is the caller's, so the filter is taken off again before returning, whether a record
  // was found or not.
  childView->SetFilter("");
  return found;
}

extern "C" std::uint8_t KQ_QWNAVIGATE(rt::View* view, const char* linkCondition, const char* query,
                                     std::uint8_t direction, rt::View* childView, std::int32_t childKey,
                                     const char* startPosition) {
  // The range check also protects the message tables at the end, which are indexed by direction -
  // 1.
  if (!view || direction < NavigateFirst || direction > NavigateLast) return 0;
  rt::Table& table = view->GetTable();
  const std::size_t length = table.Layout().Length();
  // The search overwrites the record buffer. This copy brings the caller's record back when there
  // is no position to reread.
  std::vector<unsigned char> before(length);
  if (table.Buffer()) std::memcpy(before.data(), table.Buffer(), length);

  rt::Position start = startPosition ? std::string(rt::Clip(startPosition)) : view->CurrentPosition();
  if ((direction == NavigatePrevious || direction == NavigateNext) && !start.empty()) {
    if (view->SetPosition(start, false) != 0) view->SetStart();
  } else {
    view->SetStart();
  }

  const std::string queryText = Text(query);
  const std::string link = linkCondition ? Text(linkCondition) : std::string();
  rt::Filter filter;
  // With a child view the query speaks of the child's fields, so it is not compiled against this
  // table's layout; KQ_CHILDQUERY hands it to the child view as a filter instead.
  const bool valid = childView != nullptr || filter.Compile(queryText, &table.Layout());
  auto matches = [&]() -> bool {
    if (childView) return KQ_CHILDQUERY(childView, childKey, link.c_str(), queryText.c_str()) == 1;
    return filter.Evaluate(table.Buffer());
  };

  Navigation search(*view, direction, matches);
  if (valid) search.Run();
  else search.status = Status::Ended;

  // Without a match the view goes back to where it started, so a failed or cancelled search leaves
  // the caller on the same record.
  const rt::Position back = search.status == Status::Found ? search.found : start;
  if (back.empty() || view->Reget(back) != 0) {
    if (table.Buffer()) std::memcpy(table.Buffer(), before.data(), length);
  }
  if (search.status == Status::Ended) {
    static const char* const titles[] = {"Query Navigation Result", "Previous Query Result", "Next Query Result",
                                         "Query Navigation Result"};
    static const char* const texts[] = {"No records meet the current query criteria.",
                                        "No previous records meet the query criteria.",
                                        "No forward records meet the query criteria.",
                                        "No records meet the current query criteria."};
    rt::Message(texts[direction - 1], titles[direction - 1], rt::MessageIcon::Information);
  }
  return search.status == Status::Found ? 1 : 0;
}

}  // namespace tamsel
