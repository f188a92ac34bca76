#pragma once
// IniStore: the program's INI file as the windows use it: entries by section, and the state of a
// window under its procedure's section ("Maximize", "XPos", "YPos", "Width", "Height", in dialog
// units). The entries live in an IniEntries object (the INI file layer, or memory in tests).

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <map>

namespace rt {

class Window;

class IniEntries {
 public:
  virtual ~IniEntries() = default;
  virtual std::optional<std::string> Get(std::string_view section, std::string_view entry) const = 0;
  virtual void Put(std::string_view section, std::string_view entry, std::string_view value) = 0;
  // Writes the entries out; false when that failed.
  virtual bool Save() = 0;
};

// Entries held in memory; sections and entries are found without regard to case.
class MemoryIniEntries : public IniEntries {
 public:
  std::optional<std::string> Get(std::string_view section, std::string_view entry) const override;
  void Put(std::string_view section, std::string_view entry, std::string_view value) override;
  bool Save() override { return true; }

 private:
  std::map<std::string, std::string> values_;  // "SECTION\nENTRY" upper-cased
};

class IniFile;

// The entries of an INI file (every change is written at once, so Save has nothing left to do).
class IniFileEntries : public IniEntries {
 public:
  explicit IniFileEntries(std::string path);
  ~IniFileEntries() override;
  std::optional<std::string> Get(std::string_view section, std::string_view entry) const override;
  void Put(std::string_view section, std::string_view entry, std::string_view value) override;
  bool Save() override;

 private:
  std::unique_ptr<IniFile> file_;
  bool failed_ = false;
};

class IniStore {
 public:
  // The store on an INI file ("Orvalis.INI").
  void Init(std::string fileName);
  void Init(std::unique_ptr<IniEntries> entries);
  // Writes pending entries and releases the file.
  void Kill();
  bool Ready() const;

  std::string Fetch(std::string_view section, std::string_view entry, std::string_view defaultValue = {}) const;
  void Update(std::string_view section, std::string_view entry, std::string_view value);
  bool Flush();

  // Applies a window's stored state: a maximised window is maximised; else the position and size
  // found are applied (an entry that is missing keeps the window's value).
  void RestoreWindow(std::string_view procedure, Window& window) const;
  // Stores the window's state (position and size as the window has them, in dialog units).
  void SaveWindow(std::string_view procedure, const Window& window);

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<IniEntries> entries_;
};

}  // namespace rt
