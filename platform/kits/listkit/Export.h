#pragma once
// The list kit's exports: a table of texts (headings and rows) written as comma-separated values
// (RFC 4180: fields with a comma, a double quote or a line break in double quotes, quotes inside
// doubled, lines ended by CR LF) or as an HTML page (every text escaped). Texts are UTF-8. Files
// are written aside and renamed into place, so an export never leaves half a file.

#include <string>
#include <string_view>
#include <vector>

namespace rt::listkit {

struct ExportTable {
  std::string title;
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
};

std::string CsvField(std::string_view text);
std::string CsvText(const ExportTable& table);
std::string HtmlEscape(std::string_view text);
std::string HtmlText(const ExportTable& table);

// The files a list exports to, in the current folder.
inline constexpr const char* CsvExportFile = "XPort.CSV";
inline constexpr const char* HtmlExportFile = "XPort.HTM";

// False with the error code set when the file could not be written.
bool WriteCsv(const std::string& path, const ExportTable& table);
bool WriteHtml(const std::string& path, const ExportTable& table);

// Removes the new files that an export killed before it was renamed into place left beside the
// export files (they hold the list's rows). The number removed; the program calls it at start.
int RemoveLeftoverExports();

}  // namespace rt::listkit
