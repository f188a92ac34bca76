#include "platform/ui/ListSource.h"

namespace rt {

TextRows::TextRows(std::string_view items) {
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = items.find('|', start);
    rows_.push_back({std::string(items.substr(start, bar == std::string_view::npos ? bar : bar - start))});
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
}

Value TextRows::Cell(int row, int column) const {
  if (row < 1 || row > Rows()) return Value("");
  const auto& r = rows_[static_cast<std::size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(r.size())) return Value("");
  return Value(r[static_cast<std::size_t>(column - 1)]);
}

}  // namespace rt
