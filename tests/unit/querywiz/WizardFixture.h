#pragma once
// The query wizard driven as a user drives it, on a thread of its own, with the account fields
// bound there as the account list binds them.

#include <functional>
#include <optional>

#include "data/Records.h"
#include "platform/core/Bindings.h"
#include "querywiz/WindowControls.h"
#include "tests/unit/querywiz/QueryFixture.h"

namespace querytest {

using namespace tamsel::wizard;
using rt::test::WindowProbe;

// The fields the wizard offers, ranked by description: Category 1, Description 2, Expires 3,
// Kind 4 (a choice), Name 5 (with a lookup), Wait 6 (a number), Watched 7 (a check box).
inline std::vector<BlockField> WizardFields() {
  BlockField expires = TextField("Expires", "PAS:Expires");
  expires.picture = "@d17";
  expires.length = "4";
  expires.dataType = "2";
  BlockField kind = TextField("Kind", "PAS:Custom1", 20);
  kind.control = "3";
  kind.options = "Home|Work|Other";
  BlockField name = TextField("Name", "PAS:Name", 128);
  name.lookup = "'looked up'";
  BlockField wait = TextField("Wait", "PAS:Wait");
  wait.picture = "@n2";
  wait.length = "2";
  wait.dataType = "2";
  BlockField watch = TextField("Watched", "PAS:Watch");
  watch.picture = "@n3";
  watch.length = "1";
  watch.dataType = "2";
  watch.control = "2";
  watch.options = "&Watch";
  return {TextField("Description", "PAS:Description", 60), wait, TextField("Category", "PAS:Category"), kind,
          name, watch, expires};
}

enum : int { FCategory = 1, FDescription, FExpires, FKind, FName, FWait, FWatched };

// How a test calls the wizard; an empty optional is an omitted parameter.
struct WizardCall {
  std::optional<std::uint8_t> skip = 1, hideManual, allowJoin;
  std::optional<std::int32_t> queryNo;
  bool description = false;
  std::string className = "PASSWORDS";
};

class WizardTest : public QueryTest {
 protected:
  using Call = WizardCall;

  void SetUp() override {
    QueryTest::SetUp();
    MakeFieldList(fields_, WizardFields());
  }

  // Starts the wizard; returns its window (the saved-query list when that comes first).
  WindowProbe Start(Call call = {}) {
    call_ = call;
    KQQW_Response = 99;
    thread_ = ui_.Start([this] {
      rt::BindScope names;
      rt::BindRecord(PasswordLayout(), &account_);
      rt::BindRecord(CategoryLayout(), &category_);
      rt::TextRef query(query_);
      rt::TextRef description(description_);
      auto p = [](const auto& o) { return o ? &*o : nullptr; };
      KQ_QWIZARD(&fields_, call_.className.c_str(), &query, call_.description ? &description : nullptr,
                 p(call_.skip), p(call_.hideManual), p(call_.queryNo), p(call_.allowJoin));
    });
    return ui_.ActiveWindow(thread_);
  }
  WindowProbe Window() { return ui_.ActiveWindow(thread_); }
  bool Ended() { return ui_.WaitThreadEnded(thread_); }

  // One condition through pages 1 to 3: the field, the operation (none for a check box), then
  // what `value` does on page 3.
  void AddCondition(WindowProbe w, int field, int op, const std::function<void(WindowProbe&)>& value) {
    ASSERT_TRUE(w.Choose(FieldList, field));
    ASSERT_TRUE(w.Press(NextButton));
    if (op != 0) {
      ASSERT_TRUE(w.Choose(OperationList, op));
      ASSERT_TRUE(w.Press(NextButton));
    }
    value(w);
    ASSERT_TRUE(w.Press(NextButton));
    ASSERT_EQ(w.Choice(Pages), 4);
  }
  void AddTyped(WindowProbe w, int field, int op, const std::string& text) {
    AddCondition(w, field, op, [&](WindowProbe& p) { ASSERT_TRUE(p.Type(ValueEntry, text)); });
  }

  // Finish without saving: the query applied unsaved.
  void FinishUnsaved(WindowProbe w) {
    ASSERT_TRUE(w.Press(FinishButton));
    auto m = ui_.PendingMessage(thread_);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->caption, "Save Query");
    ui_.Answer(rt::ButtonNo, thread_);
  }

  // The condition lines of page 4: condition, conjunction, condition, ...
  std::vector<std::string> Lines(WindowProbe w) {
    std::vector<std::string> out;
    const int rows = static_cast<int>(w.Get(ConditionList, rt::Prop::Items).ToInteger());
    for (int r = 1; r <= rows; ++r) out.push_back(w.Cell(ConditionList, r, 1));
    return out;
  }

  rt::test::UiDriver ui_;
  KQQW_FieldsQueue fields_;
  PasswordRecord account_;
  CategoryRecord category_;
  rt::String<1024> query_;
  rt::String<60> description_;
  Call call_;
  int thread_ = 0;
};

}  // namespace querytest
