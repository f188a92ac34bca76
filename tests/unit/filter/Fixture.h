#pragma once
// An account-like record bound under the prefix PAS, shared by the filter tests.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/core/Bindings.h"
#include "platform/core/Fields.h"
#include "platform/core/Filter.h"
#include "platform/core/Layout.h"

namespace filtertest {

struct Account {
  rt::Long Id;
  rt::String<30> Category;
  rt::String<60> Description;
  rt::String<20> Name;
  rt::Byte Watch;
  rt::Byte Wait;
  rt::Date Expires;
  rt::Real Amount;
  rt::CString<10> Code;
  rt::Short Delta;
};

inline const rt::RecordLayout& AccountLayout() {
  static const rt::RecordLayout layout(
      "PAS",
      {RT_FIELD(Account, Id), RT_FIELD(Account, Category), RT_FIELD(Account, Description), RT_FIELD(Account, Name),
       RT_FIELD(Account, Watch), RT_FIELD(Account, Wait), RT_FIELD(Account, Expires), RT_FIELD(Account, Amount),
       RT_FIELD(Account, Code), RT_FIELD(Account, Delta)},
      sizeof(Account));
  return layout;
}

inline Account SampleAccount() {
  Account a;
  a.Id = 7;
  a.Category = "Personal";
  a.Description = "My Bank Account";
  a.Name = "O'Brien";
  a.Watch = 1;
  a.Wait = 5;
  a.Expires = 80000;
  a.Amount = 2.5;
  a.Code = "A12";
  a.Delta = -3;
  return a;
}

// A value as a test reads it: its kind and its text.
inline std::string Describe(const rt::Value& v) {
  const char* kind = v.kind() == rt::Value::Kind::Integer ? "integer " : v.kind() == rt::Value::Kind::Real ? "real " : "text ";
  return kind + ("'" + v.ToText() + "'");
}

// Binds the sample account's fields in a scope of the test's own.
class BoundAccount : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rt::BindRecord(AccountLayout(), &account)); }

  Account account = SampleAccount();
  rt::BindScope scope;
};

}  // namespace filtertest
