/*
 * Turns a table into CSV or HTML text, built whole in memory before it replaces the target file.
 * Every heading and cell passes through the escaping function of its format. A separate cleanup
 * deletes what interrupted replacements left beside the two fixed export names.
 */
#include "platform/kits/listkit/Export.h"

#include "platform/os/File.h"
#include "platform/os/SafeFile.h"

namespace rt::listkit {

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    // Doubles the quote: a"b becomes "a""b" with its enclosing quotes.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CsvText(const ExportTable& table) {
  std::string out;
  auto line = [&out](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // The comma goes before every field but the first, so an empty last field still shows as a
      // trailing comma.
      if (i) out += ',';
      out += CsvField(fields[i]);
    }
    out += "\r\n";
  };
  line(table.headings);
  for (const auto& row : table.rows) line(row);
  return out;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the "&" of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // Dropped so that CR LF gives one line break, not two; a CR on its own vanishes.
      case '\r': break;
      case '\n': out += "<br>"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string HtmlText(const ExportTable& table) {
  std::string out;
  out += "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
  out += HtmlEscape(table.title);
  out += "</title>\r\n<style>\r\ntable { border-collapse: collapse; font-family: sans-serif; font-size: 10pt; }\r\n"
         "th, td { border: 1px solid #999; padding: 2px 6px; text-align: left; vertical-align: top; }\r\n"
         "th { background: #ddd; }\r\n</style>\r\n</head>\r\n<body>\r\n<table>\r\n<caption>";
  out += HtmlEscape(table.title);
  out += "</caption>\r\n<thead>\r\n<tr>";
  for (const auto& h : table.headings) out += "<th>" + HtmlEscape(h) + "</th>";
  out += "</tr>\r\n</thead>\r\n<tbody>\r\n";
  for (const auto& row : table.rows) {
    out += "<tr>";
    for (const auto& cell : row) out += "<td>" + HtmlEscape(cell) + "</td>";
    out += "</tr>\r\n";
  }
  out += "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
  return out;
}

bool WriteCsv(const std::string& path, const ExportTable& table) { return os::ReplaceFileContents(path, CsvText(table)); }
bool WriteHtml(const std::string& path, const ExportTable& table) { return os::ReplaceFileContents(path, HtmlText(table)); }

int RemoveLeftoverExports() {
  int removed = 0;
  // A file that cannot be removed is left out of the count, and the loop goes on to the next.
  for (const char* file : {CsvExportFile, HtmlExportFile})
    for (const std::string& left : os::ReplacementsLeftBeside(file)) removed += os::RemoveFile(left) ? 1 : 0;
  return removed;
}

}  // namespace rt::listkit
