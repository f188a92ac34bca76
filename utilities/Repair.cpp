// Repair: the maintenance window of the data files, with its progress window.
#include "utilities/Repair.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/Repair.h"
#include "session/CloseWindows.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Threads.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"

namespace {

using namespace repair;

// How often the progress window looks whether the other windows have closed (hundredths).
constexpr int WaitTicks = 10;

rt::WindowDecl ListLayout() {
  using rt::ListColumn;
  constexpr int x = 274, w = 80, h = 13, step = 15;
  auto button = [&](rt::Control c, const char* text, int row) { return rt::button(c, text, {x, 6 + row * step, w, h}); };
  // Beside the description: the file that holds the table (two rows say "Passwords": the export
  // file and the data file), and what the last action did to it, since an action on a small
  // table is over before its progress window can be seen.
  return rt::window("Repair", {0, 0, 360, 176})
      .icon("winpyr.ico")
      .help("Repair")
      .add(rt::list(FileList, {6, 6, 262, 164})
               .vscroll()
               .icons({"~Check.Ico"})
               .columns({ListColumn(12, "", "@s2").withIcon().fixed(), ListColumn(118, "File", "@s40"),
                         ListColumn(66, "Stored In", "@s20"), ListColumn(56, "Result", "@s20")}))
      .add(button(FixButton, "&Repair", 0))
      .add(button(BuildButton, "&Build", 1).tip("Build the key files for the tagged data files"))
      .add(button(PackButton, "&Pack", 2).tip("Pack the tagged data files"))
      .add(button(ReleaseButton, "Relea&se", 3).tip("Release any held records in the tagged files"))
      .add(button(TagButton, "&Tag", 4).tip("Tag this item"))
      .add(button(UntagButton, "&Untag", 5).tip("Untag this item"))
      .add(button(TagAllButton, "Ta&g All", 6).tip("Tag all items"))
      .add(button(UntagAllButton, "U&ntag All", 7).tip("Untag all items"))
      .add(button(InfoButton, "&Info", 8))
      .add(button(CloseButton, "Cl&ose", 9))
      .add(button(HelpButton, "Help", 10).action(rt::StdAction::Help));
}

rt::WindowDecl ProgressLayout() {
  return rt::window("Progress...", {0, 0, 200, 88})
      .centered()
      .add(rt::group(WorkingGroup, "Working On", {6, 4, 188, 60})
               .add(rt::string(TableLabel, "", {12, 16, 176, 10}))
               .add(rt::progress(ProgressBar, {12, 30, 146, 10}).range(0, 100))
               .add(rt::string(ProgressNumber, "0%", {162, 31, 26, 10}))
               .add(rt::prompt(FilesLeftPrompt, "Files Left to", {12, 47, 44, 10}))
               .add(rt::string(ActionName, "", {56, 47, 28, 10}))
               .add(rt::string(FilesLeft, "", {86, 47, 30, 10})))
      .add(rt::button(CancelButton, "Cancel", {144, 68, 50, 14}));
}

// The rows of the list: the tag icon (no text of its own), the description, the file and the
// result of the last action.
class RepairRows : public rt::ListSource {
 public:
  explicit RepairRows(std::vector<RepairRow>& rows) : rows_(rows) {}
  int Rows() const override { return static_cast<int>(rows_.size()); }
  rt::Value Cell(int row, int column) const override {
    if (row < 1 || row > Rows()) return rt::Value(std::string());
    const RepairRow& r = rows_[static_cast<std::size_t>(row - 1)];
    switch (column) {
      case 2: return rt::Value(r.description);
      case 3: return rt::Value(r.file);
      case 4: return rt::Value(r.result);
      default: return rt::Value(std::string());
    }
  }
  int CellIcon(int row, int column) const override {
    if (column != 1 || row < 1 || row > Rows()) return 0;
    return rows_[static_cast<std::size_t>(row - 1)].icon;
  }

 private:
  std::vector<RepairRow>& rows_;
};

bool OtherThreadsRunning() {
  const int self = rt::ThisThread();
  for (int t = 2; t <= rt::MaxThreads; ++t)
    if (t != self && rt::ThreadRunning(t)) return true;
  return false;
}

// One run of an action over the tagged rows (or the highlighted one), in the progress window.
class ActionRun {
 public:
  ActionRun(std::vector<RepairRow>& rows, RepairAction action, int selected)
      : rows_(rows), action_(action), selected_(selected) {
    tagged_ = static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const RepairRow& r) { return r.tag == "1"; }));
  }

  void Run() {
    // The actions need the tables to themselves: every other thread's windows close first (the
    // frame on thread 1 keeps running).
    const int self = rt::ThisThread();
    for (int t = 2; t <= rt::MaxThreads; ++t)
      if (t != self) CloseEveryWindowOf(t);
    left_ = std::max(tagged_, 1);
    for (RepairRow& r : rows_) r.result.clear();

    window_ = rt::Window::Open(ProgressLayout());
    if (!window_) return;
    rt::Window& w = *window_;
    w.SetText(ActionName, RepairActionName(action_));
    w.SetText(FilesLeft, std::to_string(left_));
    if (OtherThreadsRunning()) {
      w.SetText(TableLabel, "Closing the other windows");
      w.Set(0, rt::Prop::Timer, WaitTicks);
    } else {
      w.Post(RepairStepEvent);
    }
    while (w.Accept()) {
      switch (w.Event()) {
        case rt::EventTimer:
          if (!OtherThreadsRunning()) {
            w.Set(0, rt::Prop::Timer, 0);
            w.Post(RepairStepEvent);
          }
          break;
        case RepairStepEvent: Step(); break;
        case rt::EventAccepted:
          if (w.Field() == CancelButton) w.Close();
          break;
        case rt::EventCloseWindow:
        case rt::EventCloseDown: w.Close(); break;
        default: break;
      }
    }
    window_.reset();
  }

 private:
  // The next table: its action runs here, and the step after it is posted.
  void Step() {
    rt::Window& w = *window_;
    if (started_) left_ = std::max(left_ - 1, 0);
    started_ = true;
    RepairRow* row = NextRow();
    if (!row) {
      w.Close();
      return;
    }
    w.SetText(FilesLeft, std::to_string(left_));
    w.SetText(TableLabel, row->label);
    Show(0);
    const RepairOutcome outcome = RunRepairAction(action_, row->label, [this](int percent) { Show(percent); });
    row->result = RepairResultText(action_, outcome);
    row->file = RepairFileOf(row->label);
    w.Post(RepairStepEvent);
  }

  RepairRow* NextRow() {
    if (tagged_ == 0) {
      if (doneSelected_ || selected_ < 1 || selected_ > static_cast<int>(rows_.size())) return nullptr;
      doneSelected_ = true;
      return &rows_[static_cast<std::size_t>(selected_ - 1)];
    }
    while (next_ < rows_.size()) {
      RepairRow& row = rows_[next_++];
      if (row.tag == "1") return &row;
    }
    return nullptr;
  }

  // The progress bar and its number; the window is painted at once, since the action keeps its
  // thread until it ends.
  void Show(int percent) {
    rt::Window& w = *window_;
    w.Set(ProgressBar, rt::Prop::Value, percent);
    std::string number = std::to_string(percent);
    number += '%';
    w.SetText(ProgressNumber, number);
    rt::CurrentBackend().WaitForWork(rt::ThisThread(), 0);
  }

  std::vector<RepairRow>& rows_;
  RepairAction action_;
  int selected_;
  int tagged_ = 0;
  int left_ = 0;
  bool started_ = false;
  bool doneSelected_ = false;
  std::size_t next_ = 0;
  std::unique_ptr<rt::Window> window_;
};

void SetTags(std::vector<RepairRow>& rows, int first, int last, bool tagged) {
  for (int r = first; r <= last; ++r) {
    if (r < 1 || r > static_cast<int>(rows.size())) continue;
    std::string& tag = rows[static_cast<std::size_t>(r - 1)].tag;
    if (tagged) tag.assign(1, '1');
    else tag.clear();
  }
}

// The icons follow the tags.
void ShowTags(rt::Window& w, std::vector<RepairRow>& rows) {
  for (RepairRow& r : rows) r.icon = r.tag == "1" ? 1 : 0;
  w.RowsChanged(FileList);
}

}  // namespace

void Repair() {
  std::vector<RepairRow> rows = RepairTables();
  RepairRows source(rows);
  auto window = rt::Window::Open(ListLayout());
  if (!window) {
    ActionResponse = rt::RequestCancelled;
    return;
  }
  rt::Window& w = *window;
  w.SetSource(FileList, &source);
  w.SetChoice(FileList, 1);
  w.Select(FileList);
  const int last = static_cast<int>(rows.size());

  while (w.Accept()) {
    const int event = w.Event();
    if (event == rt::EventCloseWindow || event == rt::EventCloseDown) {
      w.Close();
      continue;
    }
    const rt::Control field = w.Field();
    if (field == FileList && (event == rt::EventNewSelection || event == rt::EventAccepted)) {
      ShowTags(w, rows);
      continue;
    }
    if (event != rt::EventAccepted) continue;
    const int selected = w.Choice(FileList);
    auto action = [&](RepairAction a) {
      ActionRun(rows, a, selected).Run();
      ShowTags(w, rows);
      w.Select(FileList);
    };
    switch (field) {
      case FixButton: action(RepairAction::Fix); break;
      case BuildButton: action(RepairAction::Build); break;
      case PackButton: action(RepairAction::Pack); break;
      case ReleaseButton: action(RepairAction::Release); break;
      case InfoButton: action(RepairAction::Info); break;
      case TagButton:
      case UntagButton:
      case TagAllButton:
      case UntagAllButton: {
        const bool all = field == TagAllButton || field == UntagAllButton;
        SetTags(rows, all ? 1 : selected, all ? last : selected, field == TagButton || field == TagAllButton);
        ShowTags(w, rows);
        w.Select(FileList);
        break;
      }
      case CloseButton: w.Close(); break;
      default: break;
    }
  }
  window.reset();
  ActionResponse = rt::RequestCancelled;
}
