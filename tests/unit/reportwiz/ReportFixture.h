/*
 * Starts the report list and the wizard on runtime threads and gives tests the means to drive them
 * and to check what they leave behind. Definitions reach the library through the file that SetUp
 * names: Add writes to it before or while a window is open, and Stored reads it back. The caller's
 * side lives in one CallerFields object, which the started thread fills in through references, so
 * a test reads its columns, order and breaks after waiting for that thread to end. Expect answers
 * the message boxes met on the way, and TearDown answers those still open.
 */
#pragma once
// The report wizard library driven through its exported operations on the headless backend, over
// a definition file of its own in a scratch folder. The tests read and write the definition file
// with a declaration of their own, as another program sharing it would.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/Runtime.h"
#include "platform/core/Text.h"
#include "platform/store/Table.h"
#include "platform/ui/Dialogs.h"
#include "reportwiz/Dorvik.h"
#include "reportwiz/ReportControls.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiDriver.h"

namespace rwtest {

// RWReport as another program declares it (the file's layout is the library's interface).
struct StoredRecord {
  rt::Long SYSID;
  rt::String<128> VIEWCLASS;
  rt::CString<4096> FORMATSTR;
  rt::CString<256> SORTORDER;
  // The 40-character name is stored as two adjacent fields of 15 and 25 characters, so that a key
  // can use the first part alone. Go through Description and SetDescription to keep the two halves
  // in step.
  rt::String<15> DESC_1;
  rt::String<25> DESC_2;
  BRKGRP Breaks;
  rt::String<60> NAME;
  rt::UShort SIZE;
  rt::Byte BOLD;
  rt::Byte ITALIC;
  rt::Long EXTOPT;
  rt::Long EXTID;

  std::string Description() const {
    // Both halves are joined at full width and clipped only afterwards: clipping the first half by
    // itself would lose a space that falls at character 15.
    const std::string all = std::string(DESC_1.Raw()) + std::string(DESC_2.Raw());
    return std::string(rt::Clip(all));
  }
  void SetDescription(std::string_view text) {
    // Padding to 40 first keeps substr(15) in range for short or empty names, and cuts longer
    // ones. "Copy of " followed by 32 x's splits into "Copy of xxxxxxx" and 25 x's.
    rt::String<40> all(text);
    DESC_1 = all.Raw().substr(0, 15);
    DESC_2 = all.Raw().substr(15);
  }
};
// The sum of the field sizes with no padding between them: 4 + 128 + 4096 + 256 + 40 + 9 + 64 + 4
// + 4. A changed or padded field stops the build here instead of shifting the offsets given to the
// layout.
static_assert(sizeof(StoredRecord) == 4605);

inline rt::FieldDecl BreakByte(const char* name, std::size_t at) {
  return rt::MakeField<rt::Byte>(name, offsetof(StoredRecord, Breaks) + at);
}

// The order of the entries matters, because the keys in StoredDecl name fields by their position
// here, counted from 1, and a group takes a number as well as its members.
inline const rt::RecordLayout& StoredLayout() {
  using R = StoredRecord;
  static const rt::RecordLayout layout(
      "RW",
      {RT_FIELD(R, SYSID), RT_FIELD(R, VIEWCLASS), RT_FIELD(R, FORMATSTR), RT_FIELD(R, SORTORDER),
       rt::RecordLayout::Group("DESCRIPTION", offsetof(R, DESC_1), 40), RT_FIELD(R, DESC_1), RT_FIELD(R, DESC_2),
       rt::RecordLayout::Group("BRKGRP", offsetof(R, Breaks), 9), BreakByte("GHEAD_1", 0), BreakByte("GHEAD_2", 1),
       BreakByte("GFOOT_1", 2), BreakByte("GFOOT_2", 3), BreakByte("GPAGE_1", 4), BreakByte("GPAGE_2", 5),
       BreakByte("GTOTAL_1", 6), BreakByte("GTOTAL_2", 7), BreakByte("GSUPPRESS", 8),
       rt::RecordLayout::Group("FONTGRP", offsetof(R, NAME), 64), RT_FIELD(R, NAME), RT_FIELD(R, SIZE),
       RT_FIELD(R, BOLD), RT_FIELD(R, ITALIC), RT_FIELD(R, EXTOPT), RT_FIELD(R, EXTID)},
      sizeof(R));
  return layout;
}

inline rt::TableDecl StoredDecl(const std::string& file) {
  rt::TableDecl d;
  d.label = "RWReport";
  d.name = file;
  d.layout = &StoredLayout();
  d.version = 1;
  // Positions in StoredLayout: 1 is SYSID, 24 is EXTID, 2 and 6 are VIEWCLASS and DESC_1. K_DESC
  // therefore orders a class by the first 15 characters of the name only. Inserting a layout entry
  // means renumbering these.
  d.keys = {{"K__", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank, "System Ident Key"},
            {"K_EXT", {24}, rt::KeyExcludesBlank, "K_EXT"},
            {"K_DESC", {2, 6}, rt::KeyExcludesBlank, "K_DESC"}};
  return d;
}

// Tests fill this by position, as in Add({"Accounts", "Alpha", format, order, breaks, 77}), so the
// order of the members is part of its use. Members left out stay empty or zero.
struct Definition {
  std::string viewClass, description, format, order;
  BRKGRP breaks{};
  int extId = 0;
};

// Fills the group byte by byte in the order of the layout's break fields: two each for GHEAD,
// GFOOT, GPAGE and GTOTAL, then GSUPPRESS. {1, 0, 1, 1, 0, 0, 1, 0, 0} sets GHEAD[0], both GFOOT
// entries and GTOTAL[0]. Pass at most nine values; those left out stay zero.
inline BRKGRP Breaks(std::initializer_list<int> bytes) {
  BRKGRP b{};
  auto* p = reinterpret_cast<rt::Byte*>(&b);
  int i = 0;
  for (int v : bytes) p[i++] = static_cast<std::uint8_t>(v);
  return b;
}

// The caller's fields: what a report over accounts could show (model controls 10 to 14) and sort by.
struct CallerFields {
  TQRPTFIELD all;
  TQFIELD sort;
  TQRPTFIELD columns;
  BRKGRP breaks{};
  rt::CString<256> order;
  rt::String<40> name;

  CallerFields() {
    struct F {
      const char* desc;
      int model;
      const char* name;
      int total;
    } fields[] = {{"Category", 10, "ACC:Category", 0},
                  {"Description", 11, "ACC:Description", 0},
                  {"User Name", 12, "ACC:Name", 0},
                  {"Amount", 13, "ACC:Amount", -1},
                  {"Logins", 14, "ACC:Logins", -1}};
    for (const F& f : fields) {
      all->DESC = f.desc;
      all->FLDEQUATE = f.model;
      all->NAME = f.name;
      all->TOTAL = f.total;
      all.Add();
    }
    // "User Name" can be a column but has no entry here, which lets a test meet a sort field that
    // the caller does not offer.
    struct S {
      const char* desc;
      const char* name;
      int text;
    } sorts[] = {{"Category", "ACC:Category", 1},
                 {"Description", "ACC:Description", 1},
                 {"Amount", "ACC:Amount", 0},
                 {"Logins", "ACC:Logins", 0}};
    for (const S& s : sorts) {
      sort->DESC = s.desc;
      sort->NAME = s.name;
      sort->ISSTRING = static_cast<std::uint8_t>(s.text);
      sort.Add();
    }
  }

  // The descriptions of the columns, with their TOTALs ("Amount:-2").
  std::vector<std::string> Columns() {
    std::vector<std::string> out;
    for (int i = 1; i <= columns.Records(); ++i) {
      // Records are numbered from 1. The loop leaves the queue on its last record, so a test that
      // looks at one column must call Get again afterwards.
      columns.Get(i);
      out.push_back(std::string(columns->DESC.View()) + ":" + std::to_string(columns->TOTAL.Get()));
    }
    return out;
  }
};

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    file_ = dir_.File("RWReport");
    // Has to come before a browse or wizard is started, so that the library works on the scratch
    // file that Add and Stored use.
    REPWIZINIT(file_.c_str());
  }
  void TearDown() override {
    // Answering one box can bring up another, hence the loop; its limit of ten keeps a box that
    // returns each time from hanging the run.
    for (int i = 0; i < 10; ++i) {
      auto open = ui_.PendingMessage();
      if (!open || !ui_.Answer(open->defaultButton != 0 ? open->defaultButton : rt::ButtonOk)) break;
    }
    REPWIZINIT(nullptr);
  }

  // ---- the definition file, as another program sees it
  int Add(const Definition& d) {
    rt::Table t(StoredDecl(file_));
    StoredRecord r{};
    t.SetBuffer(&r);
    // The first Add of a test finds no file and creates it. Opening with deny-none lets the
    // library hold the same file open meanwhile.
    if (t.Open(rt::ReadWriteDenyNone) == rt::FileNotFound) {
      EXPECT_EQ(t.Create(), 0);
      EXPECT_EQ(t.Open(rt::ReadWriteDenyNone), 0);
    }
    int highest = 0;
    t.SetKeyOrder(1);
    // Key 1 is in SYSID order, so reading backwards from the end gives the highest number. An
    // empty file leaves it at 0 and the first definition becomes 1. Numbers run across classes.
    if (t.Previous() == 0) highest = r.SYSID;
    // Previous has filled the buffer with another definition, which must not leak into fields that
    // are not set below.
    StoredLayout().Clear(&r);
    r.SYSID = highest + 1;
    r.VIEWCLASS = d.viewClass;
    r.SetDescription(d.description);
    r.FORMATSTR = d.format;
    r.SORTORDER = d.order;
    r.Breaks = d.breaks;
    r.EXTID = d.extId;
    EXPECT_EQ(t.Add(), 0);
    return r.SYSID;
  }

  std::vector<StoredRecord> Stored() {
    std::vector<StoredRecord> out;
    rt::Table t(StoredDecl(file_));
    StoredRecord r{};
    t.SetBuffer(&r);
    if (t.Open(rt::ReadOnlyDenyNone) != 0) return out;
    // Number order makes positions predictable: definition 3 is at index 2 as long as none has
    // been deleted.
    t.SetKeyOrder(1);
    while (t.Next() == 0) out.push_back(r);
    return out;
  }

  std::vector<std::string> StoredNames() {
    std::vector<std::string> out;
    for (const StoredRecord& r : Stored()) out.push_back(std::to_string(r.SYSID.Get()) + " " + r.Description());
    return out;
  }

  // ---- the windows
  // URBROWSE over the caller's fields on a runtime thread of its own; its list is the active window.
  int StartBrowse(const std::string& viewClass = "Accounts") {
    // A value the tests do not expect from a finished call, so a 0 read later shows that URBROWSE
    // really returned.
    browseResult_ = -99;
    // The class name is captured by value because the thread outlives this call's argument; the
    // fixture's own fields are reached through this.
    int t = ui_.Start([this, viewClass] {
      rt::TextRef order(f_.order), name(f_.name);
      browseResult_ = URBROWSE(f_.all, viewClass.c_str(), f_.sort, &order, f_.columns, f_.breaks, &name);
    });
    return t;
  }

  // REPORTWIZARD on a thread of its own.
  int StartWizard(RWOptional apply = RWOmitted(), RWOptional reportId = RWOmitted(), bool withSortFields = true) {
    wizardResult_ = -99;
    return ui_.Start([this, apply, reportId, withSortFields] {
      rt::TextRef order(f_.order);
      wizardResult_ = REPORTWIZARD(f_.all, apply, reportId, "Accounts", withSortFields ? &f_.sort : nullptr, &order,
                                   predefined_, f_.columns, f_.breaks);
    });
  }

  void AddPredefined(const char* text, const char* order) {
    predefined_->DESC = text;
    predefined_->ORDER = order;
    predefined_.Add();
  }

  // The rows a list shows, column 1.
  static std::vector<std::string> Rows(rt::test::WindowProbe& w, rt::Control list) {
    std::vector<std::string> out;
    const rt::ListSource* s = w.Raw()->Source(list);
    // A control without a source gives an empty result, the same as a list without rows.
    for (int r = 1; s && r <= s->Rows(); ++r) out.push_back(w.Cell(list, r, 1));
    return out;
  }

  // Answers the pending message box after checking its caption.
  void Expect(const std::string& caption, int button, const std::string& text = {}) {
    auto m = ui_.PendingMessage();
    // A fatal failure here leaves only this helper, so the test itself carries on. A wrong caption
    // or text is not fatal, and the box is still answered.
    ASSERT_TRUE(m.has_value()) << "no message box, expected " << caption;
    EXPECT_EQ(m->caption, caption);
    if (!text.empty()) {
      EXPECT_EQ(m->text, text);
    }
    ui_.Answer(button);
  }

  rt::test::TempDir dir_{"reportwiz"};
  std::string file_;
  CallerFields f_;
  TQPREDEFINED predefined_;
  std::atomic<int> browseResult_{0}, wizardResult_{0};
  // Last: its windows close before the caller's fields they show go.
  rt::test::UiDriver ui_;
};

}  // namespace rwtest
