/*
 * Turns a definition's format string into a list of columns, and columns and sort orders into
 * readable text. BUILDCQ parses the format and looks each description up in the caller's field
 * list; DescribeColumns runs it on a list of its own to get the text. SortItemName gives the bare
 * field name both to the describing functions and to MarkBreakFields, which writes break levels
 * into the columns. Lookups work through the queues' row buffers, so a call leaves the buffers of
 * the passed queues changed.
 */
#include "reportwiz/Boundary.h"
#include "reportwiz/Columns.h"

#include "platform/core/Text.h"
#include "platform/kits/report/ReportObject.h"

namespace {

bool AllBreaksOff(const BRKGRP& b) {
  // GSUPPRESS is not tested: suppressing the detail rows alone marks no break field.
  for (int i = 0; i < 2; ++i)
    if (b.GHEAD[i] || b.GFOOT[i] || b.GPAGE[i] || b.GTOTAL[i]) return false;
  return true;
}

bool LevelTwoSet(const BRKGRP& b) { return b.GHEAD[1] || b.GFOOT[1] || b.GPAGE[1] || b.GTOTAL[1]; }

}  // namespace

extern "C" void BUILDCQ(const char* formatText, TQRPTFIELD& all, TQRPTFIELD& columns) {
  AtBoundary([&] {
    // Emptied before the format is looked at, so a null or blank format leaves no columns from an
    // earlier call.
    columns.Free();
    const std::string_view format = formatText ? std::string_view(formatText) : std::string_view();
    if (rt::IsBlank(format)) return;
    std::size_t from = 0;
    for (;;) {
      const std::size_t start = format.find('~', from);
      if (start == std::string_view::npos) return;
      const std::size_t end = format.find('~', start + 1);
      if (end == std::string_view::npos) return;
      from = end + 1;
      all->DESC = format.substr(start + 1, end - start - 1);
      // A description the caller no longer offers is dropped. Its marker holds no tilde, so the
      // next search passes over it.
      if (!all.GetByKey("DESC")) continue;
      columns.ClearBuffer();
      columns->DESC = all->DESC.View();
      columns->FLDEQUATE = all->FLDEQUATE;
      columns->NAME = all->NAME.View();
      const std::string_view marker = format.substr(end + 1, 3);
      // In "~Name~~Amount~|+|" the second pair ends at 13, the marker starts at 14 and the search
      // goes on at 17. A field with TOTAL 0 ignores the marker and stays 0.
      if (marker == "|+|" && all->TOTAL != 0) {
        columns->TOTAL = -2;
        from = end + 4;
      } else if (marker == "|@|" && all->TOTAL != 0) {
        columns->TOTAL = -3;
        from = end + 4;
      } else {
        columns->TOTAL = all->TOTAL;
      }
      columns.Add();
    }
  });
}

extern "C" void URADJUST(std::int32_t control, std::int32_t width, std::uint8_t mode) {
  AtBoundary([&] {
    rt::report::ReportObject* report = rt::report::Target();
    if (!report) return;
    // With a report width of 100 and a width of 40, d is 60: mode 1 moves the control by 30, mode
    // 2 by 60, and mode 3 widens it by 60. The change is relative to the present position or
    // width.
    const int d = report->Int(0, rt::report::Prop::Width) - width;
    if (d == 0) return;
    switch (mode) {
      case 1:  // centred: a half unit goes to the left
        report->Set(control, rt::report::Prop::Xpos, report->Int(control, rt::report::Prop::Xpos) + d / 2);
        break;
      case 2: report->Set(control, rt::report::Prop::Xpos, report->Int(control, rt::report::Prop::Xpos) + d); break;
      case 3: report->Set(control, rt::report::Prop::Width, report->Int(control, rt::report::Prop::Width) + d); break;
      default: break;
    }
  });
}

void MarkBreakFields(BRKGRP& breaks, TQRPTFIELD& columns, TQFIELD& fields, std::string_view sortOrder) {
  // The order must not be blank: an empty one would still give one item with an empty name, looked
  // up and appended like any other.
  if (AllBreaksOff(breaks)) return;
  std::size_t from = 0;
  for (int level = 1; level <= 2; ++level) {
    const std::size_t comma = sortOrder.find(',', from);
    std::string item(sortOrder.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    item = item.substr(0, rt::CutPoint(item, 59));
    const std::string name = SortItemName(item);
    bool found = false;
    for (int i = 1; i <= columns.Records(); ++i) {
      columns.Get(i);
      if (columns->NAME.View() == name) {
        // The level replaces whatever TOTAL held, including -2 or -3.
        columns->TOTAL = level;
        columns.Put();
        found = true;
        break;
      }
    }
    if (!found) {
      columns.ClearBuffer();
      columns->NAME = name;
      fields->NAME = name;
      if (fields.GetByKey("NAME")) columns->DESC = fields->DESC.View();
      columns->TOTAL = level;
      columns.Add();
    }
    // Level 2 needs both a second sort item and a level 2 option; level 1 is marked as soon as
    // either level has an option.
    if (comma == std::string_view::npos || !LevelTwoSet(breaks)) return;
    from = comma + 1;
  }
}

std::vector<std::string> SortItems(std::string_view sortOrder) {
  std::vector<std::string> items;
  sortOrder = rt::Clip(sortOrder);
  // A blank order has no items, but "A," has two, the second one empty.
  if (sortOrder.empty()) return items;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = sortOrder.find(',', from);
    items.emplace_back(sortOrder.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) return items;
    from = comma + 1;
  }
}

std::string SortItemName(std::string_view item) {
  // "-UPPER(Category)" loses the sign, then "UPPER(", then the last character, leaving "Category".
  if (!item.empty() && (item.front() == '+' || item.front() == '-')) item.remove_prefix(1);
  if (item.substr(0, 6) == "UPPER(") {
    item.remove_prefix(6);
    if (!item.empty()) item.remove_suffix(1);
  }
  return std::string(item);
}

bool SortItemDescending(std::string_view item) { return !item.empty() && item.front() == '-'; }

std::string DescribeSortItem(std::string_view item, TQFIELD& fields) {
  const std::string name = SortItemName(item);
  fields->NAME = name;
  std::string shown = fields.GetByKey("NAME") ? std::string(rt::Clip(fields->DESC.View())) : name;
  return SortItemDescending(item) ? "<" + shown + ">" : shown;
}

std::string DescribeSortOrder(std::string_view sortOrder, TQFIELD& fields, int most) {
  std::string out;
  int n = 0;
  for (const std::string& item : SortItems(sortOrder)) {
    if (most > 0 && n == most) break;
    if (n++ > 0) out += ", ";
    out += DescribeSortItem(item, fields);
  }
  return out;
}

std::string DescribeColumns(std::string_view format, TQRPTFIELD& all) {
  TQRPTFIELD columns;
  BUILDCQ(std::string(format).c_str(), all, columns);
  std::string out;
  for (int i = 1; i <= columns.Records(); ++i) {
    columns.Get(i);
    if (i > 1) out += ", ";
    if (columns->TOTAL == -2) out += "+";
    if (columns->TOTAL == -3) out += "@";
    out += rt::Clip(columns->DESC.View());
  }
  return out;
}
