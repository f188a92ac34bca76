/*
 * Keeps an INI file in memory as sections of raw lines, so that a change rewrites one line and the
 * others go back with the text they had. Look-ups take the object's lock, let Refresh reread the
 * file if its stamp differs, then search. Changes take the process-wide lock first, force a
 * reread, edit the lines and end in Save. Index 0 of sections_ holds the lines ahead of the first
 * header, so searches by name start at 1.
 */
#include "platform/core/IniFile.h"

#include <cstdint>
#include <limits>

#include "platform/core/Errors.h"
#include "platform/core/Text.h"

namespace rt {

namespace {

#ifdef _WIN32
const char* const kLineEnd = "\r\n";
#else
const char* const kLineEnd = "\n";
#endif

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool ValidSectionName(std::string_view s) {
  s = Trim(s);
  return !s.empty() && !HasLineBreak(s);
}

bool ValidEntryName(std::string_view s) {
  s = Trim(s);
  return !s.empty() && !HasLineBreak(s) && s.find('=') == std::string_view::npos && s.front() != '[' &&
         s.front() != ';';
}

bool SameName(std::string_view a, std::string_view b) { return SameNoCase(Trim(a), Trim(b)); }

// Several IniFile objects of one process may name the same file (the program's settings and a
// list's saved layout both live in one INI file). Every change reads the file afresh and writes
// it back under this lock, so one object's change never overwrites another's made a moment
// before, even when the file's time stamp and size did not change.
std::mutex& WriteMutex() {
  // Never deleted, so the lock still works for code that runs while static objects are being
  // destroyed.
  static auto* m = new std::mutex;
  return *m;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

void IniFile::Refresh() const {
  // Taken before the read: if the file changes in between, the older stamp is stored and the next
  // use reads again. A stamp taken afterwards could hide that change.
  const os::FileStamp stamp = os::StampOf(path_);
  // After a failed read an equal stamp is not enough, so each use tries the file again.
  if (loaded_ && !unreadable_ && stamp == stamp_) return;
  std::string bytes;
  switch (os::ReadWholeFile(path_, bytes)) {
    case os::ReadResult::Read:
      Parse(bytes);
      stamp_ = stamp;
      loaded_ = true;
      unreadable_ = false;
      break;
    case os::ReadResult::Missing:
      // This leaves not even the unnamed section; SetText adds it before it appends anything.
      sections_.clear();
      stamp_ = {};
      loaded_ = true;
      unreadable_ = false;
      break;
    case os::ReadResult::Failed:
      // Keep what was read before for look-ups; refuse changes until the file reads again.
      if (!loaded_) sections_.clear();
      unreadable_ = true;
      break;
  }
}

void IniFile::Parse(std::string_view text) const {
  sections_.clear();
  sections_.push_back(Section{});
  // Left in place, the byte order mark would stand before the "[" of a first header and keep it
  // from being recognised.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::string_view t = Trim(line);
    // The last "]" ends the name: "[a]b] x" gives "a]b", and the header keeps the whole line. A
    // "[" line without any "]" goes on to be tried as an entry.
    const std::size_t close = t.find_last_of(']');
    if (!t.empty() && t.front() == '[' && close != std::string_view::npos) {
      sections_.push_back(Section{std::string(Trim(t.substr(1, close - 1))), std::string(line), {}});
      continue;
    }
    Line l{std::string(line), false, {}, {}};
    // The first "=" splits the line: "a=b=c" is key "a" with value "b=c". With nothing before the
    // "=", the line is kept as raw text only.
    const std::size_t eq = t.find('=');
    if (!t.empty() && t.front() != ';' && eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
      l.entry = true;
      l.key = std::string(Trim(t.substr(0, eq)));
      l.value = std::string(Trim(t.substr(eq + 1)));
    }
    sections_.back().lines.push_back(std::move(l));
  }
}

std::string IniFile::Serialize() const {
  std::string out;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (i > 0) out += sections_[i].header + kLineEnd;
    for (const Line& l : sections_[i].lines) out += l.raw + kLineEnd;
  }
  return out;
}

bool IniFile::Save() const {
  if (!os::ReplaceFileContents(path_, Serialize())) {
    loaded_ = false;  // the next use reads what the file really holds
    return false;
  }
  // Records the object's own write, so that the next look-up does not take it for a change by
  // another program.
  stamp_ = os::StampOf(path_);
  return true;
}

IniFile::Section* IniFile::FindSection(std::string_view name) const {
  // When the file repeats a section name, the first one is used.
  for (std::size_t i = 1; i < sections_.size(); ++i)
    if (SameName(sections_[i].name, name)) return &sections_[i];
  return nullptr;
}

const IniFile::Line* IniFile::FindEntry(std::string_view section, std::string_view entry) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  for (const Line& l : s->lines)
    if (l.entry && SameName(l.key, entry)) return &l;
  return nullptr;
}

bool IniFile::Has(std::string_view section, std::string_view entry) const {
  std::lock_guard lock(mutex_);
  Refresh();
  return FindEntry(section, entry) != nullptr;
}

std::string IniFile::GetText(std::string_view section, std::string_view entry, std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  Refresh();
  const Line* l = FindEntry(section, entry);
  return l ? l->value : std::string(fallback);
}

int IniFile::GetInteger(std::string_view section, std::string_view entry, int fallback) const {
  // GetText takes the lock itself, and a std::mutex must not be locked twice by one thread, so
  // this method does not hold it.
  const std::string text = GetText(section, entry);
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::int64_t v = 0;
  std::size_t digits = 0;
  for (; digits < s.size() && s[digits] >= '0' && s[digits] <= '9'; ++digits) {
    v = v * 10 + (s[digits] - '0');
    // Tested after each digit, so v cannot overflow however long the number is. One more than the
    // maximum passes here for the sake of "-2147483648"; without the minus sign the range test
    // below rejects it.
    if (v > std::int64_t{std::numeric_limits<int>::max()} + 1) return fallback;
  }
  if (digits == 0) return fallback;
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return fallback;
  return static_cast<int>(v);
}

bool IniFile::SetText(std::string_view section, std::string_view entry, std::string_view value) {
  if (!ValidSectionName(section) || !ValidEntryName(entry)) {
    SetError(BadName);
    return false;
  }
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';

  // Every change takes the process-wide lock before the object's own. Reversing the order in one
  // method could deadlock two threads that share an object.
  std::lock_guard writing(WriteMutex());
  std::lock_guard lock(mutex_);
  loaded_ = false;
  Refresh();
  if (unreadable_) return false;
  // After a missing file the list is empty. Index 0 must be filled first, or the new section would
  // land there, where FindSection never looks and Serialize writes no header.
  if (sections_.empty()) sections_.push_back(Section{});
  Section* s = FindSection(section);
  if (!s) {
    // A blank line between the last section and the new one, as people write them.
    Section& last = sections_.back();
    // False only for a file without any lines, so a newly created file does not begin with a blank
    // line.
    const bool hasContent = sections_.size() > 1 || !last.lines.empty();
    if (hasContent && (last.lines.empty() || !Trim(last.lines.back().raw).empty())) last.lines.push_back(Line{});
    const std::string name(Trim(section));
    sections_.push_back(Section{name, "[" + name + "]", {}});
    // Taken after push_back, which may move the sections; `last` must not be used from here on.
    s = &sections_.back();
  }
  // One past the last entry seen so far: for the lines "a=1", a comment, "b=2" and a blank one it
  // ends as 3. It stays 0 in a section without entries, which puts the new one right below the
  // header.
  std::size_t insertAt = 0;
  for (std::size_t i = 0; i < s->lines.size(); ++i) {
    Line& l = s->lines[i];
    if (!l.entry) continue;
    if (SameName(l.key, entry)) {
      // An unchanged value counts as success without writing the file.
      if (l.value == v) {
        ClearError();
        return true;
      }
      l.value = v;
      // Keeps the file's spelling of the key but not the blanks around "=": "Key = 1" set to 2
      // becomes "Key=2".
      l.raw = l.key + "=" + v;
      return Save();
    }
    insertAt = i + 1;
  }
  // A new entry goes after the section's last entry, ahead of the blank lines that end it.
  const std::string key(Trim(entry));
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{key + "=" + v, true, key, v});
  return Save();
}

bool IniFile::SetInteger(std::string_view section, std::string_view entry, int value) {
  return SetText(section, entry, std::to_string(value));
}

bool IniFile::DeleteEntry(std::string_view section, std::string_view entry) {
  std::lock_guard writing(WriteMutex());
  std::lock_guard lock(mutex_);
  loaded_ = false;
  Refresh();
  if (unreadable_) return false;
  Section* s = FindSection(section);
  if (s) {
    for (std::size_t i = 0; i < s->lines.size(); ++i) {
      if (s->lines[i].entry && SameName(s->lines[i].key, entry)) {
        s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(i));
        return Save();
      }
    }
  }
  // Nothing to delete is a success, and the file is neither written nor created.
  ClearError();
  return true;
}

bool IniFile::DeleteSection(std::string_view section) {
  std::lock_guard writing(WriteMutex());
  std::lock_guard lock(mutex_);
  loaded_ = false;
  Refresh();
  if (unreadable_) return false;
  // Starts at 1, so the lines before the first header cannot be deleted. Comments inside the
  // section go with it.
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    if (SameName(sections_[i].name, section)) {
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      return Save();
    }
  }
  ClearError();
  return true;
}

std::vector<std::string> IniFile::Sections() const {
  std::lock_guard lock(mutex_);
  Refresh();
  std::vector<std::string> names;
  for (std::size_t i = 1; i < sections_.size(); ++i) names.push_back(sections_[i].name);
  return names;
}

std::vector<std::string> IniFile::Entries(std::string_view section) const {
  std::lock_guard lock(mutex_);
  Refresh();
  std::vector<std::string> names;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (l.entry) names.push_back(l.key);
  return names;
}

}  // namespace rt
