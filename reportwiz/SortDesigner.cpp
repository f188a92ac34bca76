// SortDesigner: the sort order of a report, field by field.
#include "reportwiz/ReportControls.h"
#include "reportwiz/SortDesigner.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/classlib/WindowController.h"
#include "platform/core/Text.h"
#include "platform/ui/ListSource.h"
#include "reportwiz/Columns.h"

namespace {

using namespace sortdesigner;

// Layout, Init, Follow and Built loop over this number of levels. More levels would also need more
// control ids, a taller window and a lower place for the case option.
constexpr int Levels = 4;


// The control ids run in groups of three, one group to a level, counted from 0: the field list of
// level 2 is FieldList1 + 6. The ids must keep that spacing.
rt::Control PromptOf(int level) { return FieldPrompt1 + 3 * level; }
rt::Control ListOf(int level) { return FieldList1 + 3 * level; }
rt::Control DirectionOf(int level) { return Direction1 + 3 * level; }

rt::WindowDecl Layout(rt::Byte& ignoreCase) {
  // A drop list stands as high as its font makes it, a little more than the 11 units given: each
  // level takes 24 units so that the next level's prompt and the option below stay clear of it.
  rt::WindowDecl d = rt::window("Sort Designer", {0, 0, 236, 142}).centered();
  for (int level = 0; level < Levels; ++level) {
    // The levels start at 8, 32, 56 and 80, so the last pair of lists stands at 90, above the case
    // option at 106.
    const int y = 8 + level * 24;
    d.add(rt::prompt(PromptOf(level), level == 0 ? "Sort View by:" : "Then by:", {8, y, 60, 10}))
        .add(rt::droplist(ListOf(level), {8, y + 10, 140, 11}).vscroll())
        .add(rt::droplist(DirectionOf(level), {154, y + 10, 74, 11}).from("Ascending|Descending"));
  }
  d.add(rt::check(IgnoreCaseCheck, "&Ignore Distinction Between Upper and Lower Case", {8, 106, 220, 10})
            .use(rt::Use(ignoreCase, "IgnoreCase")))
      .add(rt::button(OkButton, "OK", {72, 122, 48, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {126, 122, 48, 14}))
      .add(rt::button(ClearAllButton, "Clear &All", {180, 122, 48, 14}));
  return d;
}

class SortDesignerWindow : public rt::WindowController {
 public:
  // The layout takes a reference to ignoreCase_, so the check box is bound to the member; Init
  // gives it its value before the window opens.
  SortDesignerWindow(TQFIELD& fields, rt::TextRef order)
      : WindowController(Layout(ignoreCase_)), fields_(fields), order_(order) {}

  // Fills the lists and shows the order that came in. Row 1 is "(none)" and row i + 2 stands for
  // sorted_[i], so the third field is row 4; the search below and Built both count on that offset.
  int Init() override {
    // The fields by their descriptions, "(none)" first.
    for (int i = 1; i <= fields_.Records(); ++i) {
      fields_.Get(i);
      sorted_.push_back({std::string(rt::Clip(fields_->DESC.View())), std::string(fields_->NAME.View()),
                         fields_->ISSTRING != 0});
    }
    // Fields whose descriptions differ in case alone keep the order in which the caller listed
    // them.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const Entry& a, const Entry& b) { return rt::CompareNoCase(a.desc, b.desc) < 0; });
    rows_.Add({"(none)"});
    for (const Entry& f : sorted_) rows_.Add({f.desc});
    // The option starts switched on, whatever the incoming order looks like.
    ignoreCase_ = 1;
    SetFirstControl(FieldList1);
    if (!OpenWindow()) return rt::LevelNotify;
    // The levels share one row source. Before the incoming order is applied they all stand at
    // "(none)" and "Ascending", which are the first rows.
    for (int level = 0; level < Levels; ++level) {
      W().SetSource(ListOf(level), &rows_);
      W().SetChoice(ListOf(level), 1);
      W().SetChoice(DirectionOf(level), 1);
    }
    const std::vector<std::string> items = SortItems(order_.Text());
    // Items beyond the fourth are not shown, and an order rebuilt on OK does not contain them.
    for (int level = 0; level < Levels && level < static_cast<int>(items.size()); ++level) {
      const std::string name = SortItemName(items[static_cast<std::size_t>(level)]);
      // A name not found among the fields leaves the level at "(none)". Follow then ends the order
      // there and resets the levels after it.
      int row = 1;
      for (std::size_t i = 0; i < sorted_.size(); ++i)
        if (sorted_[i].name == name) row = static_cast<int>(i) + 2;
      W().SetChoice(ListOf(level), row);
      W().SetChoice(DirectionOf(level), SortItemDescending(items[static_cast<std::size_t>(level)]) ? 2 : 1);
    }
    Follow();
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    switch (Field()) {
      case OkButton:
        // Comes before Built, which reads ignoreCase_, the variable the check box is bound to.
        W().Update();
        // The caller's text is written here and nowhere else, so Cancel leaves the order as it was
        // and the result at 0.
        order_ = Built();
        result_ = 1;
        W().Close();
        break;
      case CancelButton: W().Close(); break;
      case ClearAllButton:
        // Resetting the first level is enough, because Follow carries "(none)" down to the others.
        // The window stays open.
        W().SetChoice(FieldList1, 1);
        Follow();
        break;
      default: break;
    }
    return rt::LevelBenign;
  }

  int OnNewSelection() override {
    for (int level = 0; level < Levels; ++level)
      if (Field() == ListOf(level)) Follow();
    return rt::LevelBenign;
  }

  std::uint8_t Result() const { return result_; }

 private:
  struct Entry {
    std::string desc, name;
    bool isString;
  };

  // A level without a field ends the order: the later levels go back to "(none)" and cannot be
  // chosen, and its direction means nothing.
  void Follow() {
    // One pass from the top settles the levels: choices 3, 1, 5, 1 become 3, 1, 1, 1. The first
    // level at "(none)" keeps its list enabled, so that the user can extend the order there.
    bool ended = false;
    for (int level = 0; level < Levels; ++level) {
      rt::Window& w = W();
      if (ended) {
        w.SetChoice(ListOf(level), 1);
        w.Disable(PromptOf(level));
        w.Disable(ListOf(level));
        w.Disable(DirectionOf(level));
        continue;
      }
      w.Enable(PromptOf(level));
      w.Enable(ListOf(level));
      if (w.Choice(ListOf(level)) <= 1) {
        w.Disable(DirectionOf(level));
        ended = true;
      } else {
        w.Enable(DirectionOf(level));
      }
    }
  }

  // Builds the order text from the top level down to the first "(none)". With case ignored, a text
  // field NAME ascending and then a number QTY descending give "UPPER(NAME),-QTY"; the minus
  // stands before UPPER for a descending text field.
  std::string Built() const {
    std::string out;
    for (int level = 0; level < Levels; ++level) {
      const int row = W().Choice(ListOf(level));
      if (row <= 1 || row - 2 >= static_cast<int>(sorted_.size())) break;
      const Entry& f = sorted_[static_cast<std::size_t>(row - 2)];
      // The loop stops at the first gap, so a level above 0 has an item before it and needs the
      // comma.
      if (level > 0) out += ",";
      if (W().Choice(DirectionOf(level)) == 2) out += "-";
      out += f.isString && ignoreCase_ != 0 ? "UPPER(" + f.name + ")" : f.name;
    }
    return out;
  }

  TQFIELD& fields_;
  rt::TextRef order_;
  rt::Byte ignoreCase_;
  std::vector<Entry> sorted_;
  rt::TextRows rows_;
  std::uint8_t result_ = 0;
};

}  // namespace

std::uint8_t SortDesigner(TQFIELD& sortFields, rt::TextRef sortOrder) {
  SortDesignerWindow window(sortFields, sortOrder);
  window.Run();
  return window.Result();
}
