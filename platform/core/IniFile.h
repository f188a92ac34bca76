#pragma once
// An INI file: UTF-8 text of sections ("[Name]") holding entries ("Key=Value"). Section and entry
// names are looked up without regard to case; values are read with the blanks around them
// removed. Lines that are neither (comments, blank lines) are kept as they stand.
//
// Every change rewrites the whole file aside and renames it into place, so a crash leaves either
// the old file or the new one, never half of one. A file that does not exist reads as empty and
// is created by the first change. A file changed by another program is read again before the
// next look-up or change, so the two do not undo each other's entries. When the file exists but
// cannot be read, changes are refused rather than written over what could not be read.
//
// One object may be shared by all threads: every operation holds the object's lock.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/SafeFile.h"

namespace rt {

class IniFile {
 public:
  explicit IniFile(std::string path);
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  const std::string& Path() const { return path_; }

  bool Has(std::string_view section, std::string_view entry) const;
  // The entry's value, or `fallback` when there is no such entry.
  std::string GetText(std::string_view section, std::string_view entry, std::string_view fallback = {}) const;
  // The number that the value begins with ("12", "-3", " 7 days"); `fallback` when there is no
  // such entry or its value does not begin with a number in the range of int.
  int GetInteger(std::string_view section, std::string_view entry, int fallback = 0) const;

  // Changes write the file at once; false with the error code set when it cannot be written (or
  // read first). A line break in a value is written as a blank, so a value never adds entries
  // or sections. Names may not be empty or hold a line break, nor an entry name "=" or begin
  // with "[" or ";" (error BadName).
  bool SetText(std::string_view section, std::string_view entry, std::string_view value);
  bool SetInteger(std::string_view section, std::string_view entry, int value);
  bool DeleteEntry(std::string_view section, std::string_view entry);
  bool DeleteSection(std::string_view section);

  // Names as the file spells them, in file order.
  std::vector<std::string> Sections() const;
  std::vector<std::string> Entries(std::string_view section) const;

 private:
  struct Line {
    std::string raw;    // the line as written, without its line break
    bool entry = false;
    std::string key, value;
  };
  struct Section {
    std::string name;   // empty for the lines before the first section
    std::string header; // its "[Name]" line as written
    std::vector<Line> lines;
  };

  void Refresh() const;           // reads the file again when it changed (lock held)
  void Parse(std::string_view text) const;
  std::string Serialize() const;
  bool Save() const;               // lock held
  Section* FindSection(std::string_view name) const;
  const Line* FindEntry(std::string_view section, std::string_view entry) const;

  std::string path_;
  mutable std::mutex mutex_;
  mutable std::vector<Section> sections_;
  mutable os::FileStamp stamp_;   // of the file as last read or written
  mutable bool loaded_ = false;
  mutable bool unreadable_ = false;
};

}  // namespace rt
