// Filter texts from outside (typed on the query wizard's manual page, saved queries read back):
// compiling and evaluating any text must neither crash nor misreport, and quoting must keep any
// typed text one constant.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Bindings.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Filter.h"
#include "platform/core/Layout.h"

namespace {

struct Account {
  rt::Long Id;
  rt::String<30> Category;
  rt::String<60> Description;
  rt::Byte Watch;
  rt::Byte Wait;
  rt::Date Expires;
  rt::Real Amount;
  rt::CString<10> Code;
  rt::Short Delta;
};

const rt::RecordLayout& AccountLayout() {
  static const rt::RecordLayout layout(
      "PAS",
      {RT_FIELD(Account, Id), RT_FIELD(Account, Category), RT_FIELD(Account, Description), RT_FIELD(Account, Watch),
       RT_FIELD(Account, Wait), RT_FIELD(Account, Expires), RT_FIELD(Account, Amount), RT_FIELD(Account, Code),
       RT_FIELD(Account, Delta)},
      sizeof(Account));
  return layout;
}

Account& Record() {
  static Account a = [] {
    Account r;
    r.Id = 7;
    r.Category = "Personal";
    r.Description = "My Bank Account";
    r.Watch = 1;
    r.Wait = 5;
    r.Expires = 80000;
    r.Amount = 2.5;
    r.Code = "A12";
    r.Delta = -3;
    return r;
  }();
  return a;
}

std::string typed;  // the input, as the text a user typed

void BindOnce() {
  static bool bound = [] {
    rt::BindRecord(AccountLayout(), &Record());
    rt::Bind("LOC:Text", [] { return rt::Value(typed); });
    rt::Bind("LOC:Number", [] { return rt::Value(42); });
    return true;
  }();
  (void)bound;
}

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// A filter reports its validity by its result and its error code alike, and an invalid one
// evaluates nothing.
bool Check(rt::Filter& f, bool compiled, const void* record) {
  Require(compiled == f.IsValid());
  Require(rt::ErrorCode() == (compiled ? rt::NoError : rt::BadFilter));
  bool holds = f.Evaluate(record);
  if (!compiled) Require(!holds && rt::ErrorCode() == rt::BadFilter);
  rt::Value v = f.Compute(record);
  if (compiled) Require(v.IsTrue() == holds || f.IsEmpty());
  return holds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BindOnce();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  typed.assign(text);

  // Against the thread's names, and as a view's filter over its own records.
  rt::Filter bound;
  bool boundOk = bound.Compile(text);
  bool holds = Check(bound, boundOk, nullptr);
  rt::Filter view;
  Check(view, view.Compile(text, &AccountLayout()), &Record());

  // Joined to another filter, a valid filter keeps its meaning.
  if (boundOk && !bound.IsEmpty()) {
    rt::Filter joined;
    if (joined.Compile(rt::FilterAnd(text, "1 = 1"))) Require(joined.Evaluate() == holds);
  }

  // Any typed text, quoted, is one constant equal to that text.
  rt::Filter quoted;
  Require(quoted.Compile("LOC:Text = " + rt::FilterQuote(text)));
  Require(quoted.Evaluate());
  return 0;
}
