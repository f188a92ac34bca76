/*
 * Keeps program settings by section and entry, and the place and size of windows among them.
 * IniStore guards one IniEntries object with a mutex and passes reads and writes on to it, whether
 * a map or an INI file lies behind. Between Kill and the next Init there is no such object: Fetch
 * then gives the default, Update does nothing and Flush returns false. RestoreWindow and
 * SaveWindow hold the lock only while they touch the entries.
 */
#include "platform/classlib/IniStore.h"

#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "platform/ui/Window.h"

namespace rt {

namespace {
// The line break keeps the parts apart: "AB" with "C" and "A" with "BC" give different keys.
std::string Key(std::string_view section, std::string_view entry) {
  return Upper(section) + "\n" + Upper(entry);
}
}  // namespace

std::optional<std::string> MemoryIniEntries::Get(std::string_view section, std::string_view entry) const {
  auto it = values_.find(Key(section, entry));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemoryIniEntries::Put(std::string_view section, std::string_view entry, std::string_view value) {
  values_[Key(section, entry)] = std::string(value);
}

IniFileEntries::IniFileEntries(std::string path) : file_(std::make_unique<IniFile>(std::move(path))) {}
// Defined here because the header only declares IniFile, and deleting it needs the whole type.
IniFileEntries::~IniFileEntries() = default;

std::optional<std::string> IniFileEntries::Get(std::string_view section, std::string_view entry) const {
  // Has tells an entry that is present but empty from a missing one, which must give nullopt.
  if (!file_->Has(section, entry)) return std::nullopt;
  return file_->GetText(section, entry);
}

void IniFileEntries::Put(std::string_view section, std::string_view entry, std::string_view value) {
  // Put returns nothing, so a failed write is remembered until Save reports it.
  if (!file_->SetText(section, entry, value)) failed_ = true;
}

// Answers for the writes since the last call and clears the mark, so one failure is reported once.
bool IniFileEntries::Save() {
  const bool ok = !failed_;
  failed_ = false;
  return ok;
}

void IniStore::Init(std::string fileName) { Init(std::make_unique<IniFileEntries>(std::move(fileName))); }

void IniStore::Init(std::unique_ptr<IniEntries> entries) {
  std::lock_guard lock(mutex_);
  entries_ = std::move(entries);
}

void IniStore::Kill() {
  std::lock_guard lock(mutex_);
  // The result is dropped here; a caller who must know of failed writes calls Flush first.
  if (entries_) entries_->Save();
  entries_.reset();
}

bool IniStore::Ready() const {
  std::lock_guard lock(mutex_);
  return entries_ != nullptr;
}

std::string IniStore::Fetch(std::string_view section, std::string_view entry, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  if (!entries_) return std::string(defaultValue);
  auto v = entries_->Get(section, entry);
  return v ? *v : std::string(defaultValue);
}

void IniStore::Update(std::string_view section, std::string_view entry, std::string_view value) {
  std::lock_guard lock(mutex_);
  if (entries_) entries_->Put(section, entry, value);
}

bool IniStore::Flush() {
  std::lock_guard lock(mutex_);
  return entries_ && entries_->Save();
}

void IniStore::RestoreWindow(std::string_view procedure, Window& window) const {
  std::optional<std::string> maximize, x, y, w, h;
  {
    // The lock ends with this block, since the mutex is not recursive and window calls need not
    // hold it.
    std::lock_guard lock(mutex_);
    if (!entries_) return;
    maximize = entries_->Get(procedure, "Maximize");
    x = entries_->Get(procedure, "XPos");
    y = entries_->Get(procedure, "YPos");
    w = entries_->Get(procedure, "Width");
    h = entries_->Get(procedure, "Height");
  }
  // Positions are kept in dialog units whatever the window measures in at the moment.
  Rect r = window.UnitsRect(0);
  if (x) r.x = static_cast<int>(Value(*x).ToInteger());
  if (y) r.y = static_cast<int>(Value(*y).ToInteger());
  // Only a size above zero is applied, while a position may be zero or negative.
  if (w && Value(*w).ToInteger() > 0) r.width = static_cast<int>(Value(*w).ToInteger());
  if (h && Value(*h).ToInteger() > 0) r.height = static_cast<int>(Value(*h).ToInteger());
  window.SetUnitsRect(0, r);
  if (maximize && Value(*maximize).ToInteger() != 0) window.Set(0, Prop::Maximize, 1);
}

void IniStore::SaveWindow(std::string_view procedure, const Window& window) {
  const std::string maximize = window.Get(0, Prop::Maximize).IsTrue() ? "1" : "0";
  const Rect r = window.UnitsRect(0);
  std::lock_guard lock(mutex_);
  if (!entries_) return;
  entries_->Put(procedure, "Maximize", maximize);
  entries_->Put(procedure, "XPos", std::to_string(r.x));
  entries_->Put(procedure, "YPos", std::to_string(r.y));
  entries_->Put(procedure, "Width", std::to_string(r.width));
  entries_->Put(procedure, "Height", std::to_string(r.height));
}

}  // namespace rt
