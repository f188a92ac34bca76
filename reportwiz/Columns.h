#pragma once
// Column lists and sort orders of report definitions: marking the group-break fields, and the
// texts the list and the wizard show for a definition's columns and sort order.

#include <string>
#include <string_view>
#include <vector>

#include "reportwiz/Dorvik.h"

// Marks the first (and, when level-2 options are set, the second) sort field of SortOrder as the
// group-break fields of Columns (TOTAL 1 and 2), appending a break field that is not a column.
void MarkBreakFields(BRKGRP& breaks, TQRPTFIELD& columns, TQFIELD& fields, std::string_view sortOrder);

// The items of a sort order ("+Name,-UPPER(Category)"), as written.
std::vector<std::string> SortItems(std::string_view sortOrder);
// An item's field name: without its "+" or "-", and without "UPPER(" and the last character.
std::string SortItemName(std::string_view item);
bool SortItemDescending(std::string_view item);
// An item as shown: the field's description from `fields` (the bare name when it is not
// there), a descending item between "<" and ">".
std::string DescribeSortItem(std::string_view item, TQFIELD& fields);
// Up to `most` items (0: all) so described, separated by ", ".
std::string DescribeSortOrder(std::string_view sortOrder, TQFIELD& fields, int most);

// The columns of a format string as the list shows them: each DESC, "+" before a totalled one,
// "@" before an averaged one, separated by ", ".
std::string DescribeColumns(std::string_view format, TQRPTFIELD& all);
