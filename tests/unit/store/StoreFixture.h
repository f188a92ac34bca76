/*
 * Declares two record structs, the layouts that describe their fields and the table declarations
 * built on them, plus a fixture that gives each test its own folder. A test appends a table name
 * to Path(), passes the result to a declaration function, sets a buffer of the matching struct and
 * then opens the table. The layouts are function statics, so the pointers that the declarations
 * hold stay valid while tests run.
 */
#pragma once
// Shared pieces of the store tests: a scratch folder and an account-like table.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/store/Table.h"
#include "tests/support/TempDir.h"

namespace storetest {

// The accounts' record: 5542 bytes, as the program declares them.
struct Account {
  rt::Long PAS_ID;
  rt::String<30> Category;
  rt::String<60> Description;
  rt::String<128> Name;
  rt::String<128> Password;
  rt::String<255> URL;
  rt::String<128> Custom1;
  rt::String<128> Custom2;
  rt::String<128> Custom3;
  rt::Date LastChange;
  rt::Date Expires;
  rt::Long ExpiryInterval;
  rt::String<128> TargetWindow;
  rt::String<60> TargetWindowText;
  rt::String<255> Action;
  rt::Byte Watch;
  rt::Byte Wait;
  rt::String<4096> Notes;
};

// Keys name fields by their place in this list, counted from 1: LastChange is 10 and Watch 16. A
// field inserted here shifts the numbers of those after it, which AccountDecl must then follow.
inline const rt::RecordLayout& AccountLayout() {
  static const rt::RecordLayout layout(
      "PAS",
      {RT_FIELD(Account, PAS_ID), RT_FIELD(Account, Category), RT_FIELD(Account, Description), RT_FIELD(Account, Name),
       RT_FIELD(Account, Password), RT_FIELD(Account, URL), RT_FIELD(Account, Custom1), RT_FIELD(Account, Custom2),
       RT_FIELD(Account, Custom3), RT_FIELD(Account, LastChange), RT_FIELD(Account, Expires),
       RT_FIELD(Account, ExpiryInterval), RT_FIELD(Account, TargetWindow), RT_FIELD(Account, TargetWindowText),
       RT_FIELD(Account, Action), RT_FIELD(Account, Watch), RT_FIELD(Account, Wait), RT_FIELD(Account, Notes)},
      sizeof(Account));
  return layout;
}

// Each value is a place in AccountDecl's key list, counted from 1, so both must keep the same
// order; 0 stands for file order.
enum AccountKey { K_PAS_ID = 1, K_Category, K_Description, K_LastChangeDate, K_Watch };

inline rt::TableDecl AccountDecl(const std::string& name, const std::string& owner = "") {
  rt::TableDecl d;
  d.label = "OVPAS";
  d.name = name;
  d.owner = owner;
  d.layout = &AccountLayout();
  d.version = 2;
  // K_Category sorts by field 2 and then 3. With KeyExcludesBlank a zero value gets no entry, so
  // an account whose Watch is 0 is missing from K_Watch.
  d.keys = {
      {"K_PAS_ID", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank | rt::KeyAutoNumber, "System ID"},
      {"K_Category", {2, 3}, 0, "Category"},
      {"K_Description", {3}, 0, "Description"},
      {"K_LastChangeDate", {10}, rt::KeyExcludesBlank, "Last Changed"},
      {"K_Watch", {16}, rt::KeyExcludesBlank, "Watched accounts only"},
  };
  return d;
}

struct Category {
  rt::String<30> Name;
};

inline const rt::RecordLayout& CategoryLayout() {
  static const rt::RecordLayout layout("CAT", {RT_FIELD_NAMED(Category, Name, "Category")}, sizeof(Category));
  return layout;
}

inline rt::TableDecl CategoryDecl(const std::string& name, const std::string& owner = "") {
  rt::TableDecl d;
  d.label = "OVCAT";
  d.name = name;
  d.owner = owner;
  d.layout = &CategoryLayout();
  d.version = 2;
  d.keys = {{"K_Category", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank, "Category"}};
  return d;
}

// Notes of account `id` in a round of writes: letters that run-length packing does not shrink, so
// that a table of them takes many pages.
inline std::string UnpackableNotes(int id, int round) {
  // Id 50 in round 3 gives 1850 + 33 = 1883, so 383 letters. A negative sum would turn into a huge
  // size in the cast.
  std::string s(static_cast<std::size_t>((id * 37 + round * 11) % 1500), ' ');
  std::uint32_t x = static_cast<std::uint32_t>(id * 7919 + round);
  for (char& ch : s) {
    x = x * 1103515245u + 12345u;
    // The low bits of such a generator repeat in short cycles, so the letter comes from the upper
    // half.
    ch = static_cast<char>('a' + (x >> 16) % 26);
  }
  return s;
}

// A fresh folder per test, removed afterwards; small key derivation so that tests stay fast.
class StoreTest : public ::testing::Test {
 protected:
  // A derived fixture that overrides this must call it before using Path(), which builds on dir_.
  void SetUp() override {
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    temp_ = std::make_unique<rt::test::TempDir>(std::string("store-") + info->test_suite_name() + "-" + info->name());
    dir_ = temp_->Path();
  }
  void TearDown() override { temp_.reset(); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::unique_ptr<rt::test::TempDir> temp_;
  std::filesystem::path dir_;
};

}  // namespace storetest
