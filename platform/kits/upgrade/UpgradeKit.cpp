#include "platform/kits/upgrade/UpgradeKit.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/classlib/TableAccess.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/os/File.h"
#include "platform/os/SafeFile.h"

namespace rt {

namespace {

struct RegisteredTable {
  std::string prefix;
  std::string label;
  int version = 0;
};

struct Kit {
  std::mutex mutex;
  std::vector<std::pair<std::string, DriverFactory>> drivers;
  std::vector<std::pair<std::string, int>> ignored;
  std::vector<RegisteredTable> tables;
};

Kit& TheKit() {
  static auto* kit = new Kit;  // never destroyed: tables may be opened while the process ends
  return *kit;
}

int Fail(int code) {
  if (!HasDriverDetail(code)) SetError(code);
  return code;
}

// The registration of a table, when its driver is one the kit converts.
bool Registered(const TableDecl& decl, RegisteredTable& out) {
  Kit& kit = TheKit();
  std::lock_guard lock(kit.mutex);
  DriverFactory factory = FindDriver(decl.driver);
  bool driverKnown = std::any_of(kit.drivers.begin(), kit.drivers.end(),
                                 [&](const auto& d) { return factory && d.second == factory; });
  if (!driverKnown) return false;
  for (const auto& t : kit.tables) {
    if (t.label.size() == decl.label.size() && SameNoCase(t.label, decl.label)) {
      out = t;
      return true;
    }
  }
  return false;
}

// The names under which a conversion keeps the converted table until it takes the old one's
// place, and the old one until it is gone: beside the table in its file ("file\!table"), or
// beside the file, before its extension.
std::string SideName(const std::string& name, std::string_view tag) {
  if (name.find("\\!") != std::string::npos) return name + "_" + std::string(tag);
  std::size_t slash = name.find_last_of("\\/:");
  std::size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot == std::string::npos) return name + "_" + std::string(tag);
  return name.substr(0, dot) + "_" + std::string(tag) + name.substr(dot);
}
constexpr std::string_view ConvertedTag = "UPGNEW";
constexpr std::string_view PreviousTag = "UPGOLD";

TableDecl Named(const TableDecl& decl, const std::string& name) {
  TableDecl d = decl;
  d.name = name;
  d.create = false;
  return d;
}

bool Exists(const TableDecl& decl) {
  Table t(decl);
  int rc = t.OpenAsStored(ReadOnly);
  if (rc == 0 || rc == KeysNeedRebuild) {
    t.Close();
    return true;
  }
  return rc != FileNotFound;
}

// Finishes a conversion that stopped between putting the old table aside and putting the
// converted one in its place: the converted table was complete before the old one moved.
bool FinishInterruptedSwap(const TableDecl& decl) {
  TableDecl previous = Named(decl, SideName(decl.name, PreviousTag));
  if (!Exists(previous)) return false;
  TableDecl converted = Named(decl, SideName(decl.name, ConvertedTag));
  if (Exists(converted)) {
    Table t(converted);
    if (t.Rename(decl.name) != 0) return false;
    Table(previous).Remove();
    return true;
  }
  Table t(previous);
  return t.Rename(decl.name) == 0;
}

// Copies every record of the table as stored into a new table of the declared layout beside it,
// then lets the new table take the old one's place.
int Convert(const TableDecl& declared) {
  TableDecl decl = Named(declared, declared.name);
  Table old(decl);
  int rc = old.OpenAsStored(ReadWriteDenyAll);
  if (rc != 0) return rc;
  const RecordLayout& oldLayout = old.Layout();
  std::string oldRecord(oldLayout.Length(), '\0');
  old.SetBuffer(oldRecord.data());

  TableDecl convertedDecl = Named(decl, SideName(decl.name, ConvertedTag));
  Table converted(convertedDecl);
  const RecordLayout& newLayout = *decl.layout;
  std::string newRecord(newLayout.Length(), '\0');
  converted.SetBuffer(newRecord.data());
  if ((rc = converted.Create()) != 0 || (rc = converted.Open(ReadWriteDenyAll)) != 0) return rc;

  auto abandon = [&](int code) {
    if (InTransaction()) RollbackTransaction();
    converted.Close();
    converted.Remove();
    return code;
  };
  if ((rc = BeginTransaction({&converted}, 5)) != 0) return abandon(rc);
  if ((rc = old.SetFileOrder()) != 0) return abandon(rc);
  while ((rc = old.Next()) == 0) {
    newLayout.Clear(newRecord.data());
    RecordLayout::CopyByName(oldLayout, oldRecord.data(), newLayout, newRecord.data());
    auto& to = converted.BlobData();
    const auto& from = old.BlobData();
    for (std::size_t b = 0; b < to.size(); ++b) to[b] = b < from.size() ? from[b] : std::string();
    if ((rc = converted.Add()) != 0) return abandon(rc);
  }
  if (rc != NoRecord) return abandon(rc);
  if ((rc = CommitTransaction()) != 0) return abandon(rc);
  converted.Close();
  old.Close();

  Table previous(decl);
  std::string previousName = SideName(decl.name, PreviousTag);
  Table(Named(decl, previousName)).Remove();
  if ((rc = previous.Rename(previousName)) != 0) {
    Table(convertedDecl).Remove();
    return rc;
  }
  Table moving(convertedDecl);
  if ((rc = moving.Rename(decl.name)) != 0) {
    // Put the old table back; the next open tries again.
    Table(Named(decl, previousName)).Rename(decl.name);
    return rc;
  }
  Table(Named(decl, previousName)).Remove();
  return 0;
}

}  // namespace

void ds_AddDriver(std::string_view name, DriverFactory driver) {
  Kit& kit = TheKit();
  std::lock_guard lock(kit.mutex);
  for (auto& d : kit.drivers) {
    if (SameNoCase(d.first, name) && d.first.size() == name.size()) {
      d.second = driver;
      return;
    }
  }
  kit.drivers.emplace_back(std::string(name), driver);
}

void ds_IgnoreDriver(std::string_view label, int flag) {
  Kit& kit = TheKit();
  std::lock_guard lock(kit.mutex);
  kit.ignored.emplace_back(std::string(label), flag);
}

void ds_UsingFile(std::string_view prefix, std::string_view label, const TableDecl& table, int version) {
  (void)table;
  // From now on every table access object opens its table through the kit.
  UseTableOpener(&ds_FileOpen);
  Kit& kit = TheKit();
  std::lock_guard lock(kit.mutex);
  for (auto& t : kit.tables) {
    if (SameNoCase(t.label, label) && t.label.size() == label.size()) {
      t.prefix = std::string(prefix);
      t.version = version;
      return;
    }
  }
  kit.tables.push_back(RegisteredTable{std::string(prefix), std::string(label), version});
}

void ds_Reset() {
  Kit& kit = TheKit();
  std::lock_guard lock(kit.mutex);
  kit.drivers.clear();
  kit.ignored.clear();
  kit.tables.clear();
}

int ds_FileOpen(Table& table, int mode) {
  int rc = table.Open(mode);
  if (rc != LayoutDiffers && rc != FileNotFound) return rc;
  RegisteredTable reg;
  if (!Registered(table.Decl(), reg)) return Fail(rc);
  if (rc == FileNotFound) {
    if (!FinishInterruptedSwap(table.Decl())) return Fail(FileNotFound);
    rc = table.Open(mode);
    if (rc != LayoutDiffers) return rc;
  }
  // A table stored by a newer layout than the program knows stays as it is.
  int stored = table.StoredVersion();
  if (stored < 0 || stored > reg.version || table.Decl().version != reg.version) return Fail(LayoutDiffers);
  if (int converted = Convert(table.Decl()); converted != 0) return Fail(converted);
  return table.Open(mode);
}

std::string ds_MakeTPE(std::string_view fileName) {
  std::string name(Clip(fileName));
  std::size_t slash = name.find_last_of("\\/:");
  std::size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  std::string path = dot == std::string::npos ? name + ".TPS" : name;
  if (!os::FileExists(path)) {
    SetError(FileNotFound);
    return "1";
  }
  // Any layout will do to look at the file: the table opens as it is stored.
  static const RecordLayout probe("TPE", {FieldDecl{"Probe", FieldType::String, 0, 1}}, 1);
  TableDecl decl;
  decl.label = "TPE";
  decl.name = name;
  decl.create = false;
  decl.layout = &probe;
  Table table(decl);
  int rc = table.OpenAsStored(ReadOnly);
  if (rc == InvalidFile || rc == BadName) return "2";
  if (rc != 0 && rc != KeysNeedRebuild) return "1";

  const RecordLayout& layout = table.Layout();
  std::string example;
  auto line = [&example](std::initializer_list<std::string_view> parts) {
    for (std::string_view p : parts) example.append(p);
    example.append("\r\n");
  };
  line({"Table ", name, ", layout version ", std::to_string(table.StoredVersion())});
  for (int i = 1; i <= layout.Count(); ++i) {
    const FieldDecl& f = layout.Field(i);
    line({"Field ", f.name, " type ", std::to_string(static_cast<int>(f.type)), " offset ",
          std::to_string(f.offset), " size ", std::to_string(f.size)});
  }
  for (const auto& key : table.Keys()) {
    std::string components;
    for (int c : key.components) components.append(" ").append(std::to_string(c));
    line({"Key ", key.name, components, " flags ", std::to_string(key.flags)});
  }
  table.Close();
  std::string tpe = (dot == std::string::npos ? name : name.substr(0, dot)) + ".tpe";
  if (!os::ReplaceFileContents(tpe, example)) return "3";
  ClearError();
  return "";
}

}  // namespace rt
