// The two small choice dialogs ("Query Options", "Combine Queries") and the joining of two
// queries by AND or OR.
#include <string>

#include "platform/classlib/WindowController.h"
#include "platform/core/Fields.h"
#include "platform/core/Text.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "querywiz/Library.h"
#include "querywiz/MouseWheel.h"
#include "querywiz/QueryWindows.h"
#include "querywiz/Tamsel.h"
#include "querywiz/WindowControls.h"

namespace tamsel {

namespace {

using namespace choice;

// The answer is the number the dialog returns when this choice's button is pressed.
struct Choice {
  const char* text;
  const char* icon;
  std::uint8_t answer;
};

rt::WindowDecl ChoiceLayout(const char* title, const Choice (&choices)[3]) {
  rt::WindowDecl d = rt::window(title, {0, 0, 180, 92}).centered();
  d.add(rt::string(ChoiceLine, "Please Select a Query Option", {8, 6, 164, 10}));
  const rt::Control buttons[] = {FirstButton, SecondButton, ThirdButton};
  // The buttons are 20 units high and stand 23 apart, at 20, 43 and 66, which fits the window
  // height of 92.
  for (int i = 0; i < 3; ++i)
    d.add(rt::button(buttons[i], choices[i].text, {8, 20 + 23 * i, 164, 20}).icon(choices[i].icon));
  return d;
}

// One of three buttons; the answer of the button pressed, 0 when the dialog was closed.
class ChoiceDialog : public rt::WindowController {
 public:
  ChoiceDialog(const char* title, const Choice (&choices)[3]) : WindowController(ChoiceLayout(title, choices)) {
    for (int i = 0; i < 3; ++i) answers_[i] = choices[i].answer;
  }

  // Runs the dialog and sets QueryResponse for callers that look there. Whether a button was
  // pressed is kept apart from the answer, because 0 is a real answer in the combine dialog and
  // would otherwise look like a cancelled one.
  std::uint8_t Ask3() {
    QueryRequest = 0;
    QueryResponse = 0;
    Run();
    QueryResponse = pressed_ ? QueryCompleted : QueryCancelled;
    return answer_;
  }

  int Init() override {
    if (!OpenWindow()) return rt::LevelNotify;
    // The wheel handler needs the open window, so it starts after OpenWindow and is stopped in
    // Kill before the base class does its own work.
    wheel_.Init(W());
    return rt::LevelBenign;
  }
  int Kill() override {
    wheel_.Kill();
    return WindowController::Kill();
  }
  int OnAccepted() override {
    // The index arithmetic needs the three button numbers to be consecutive, in the order in which
    // the answers were stored.
    if (Field() >= FirstButton && Field() <= ThirdButton) {
      answer_ = answers_[Field() - FirstButton];
      pressed_ = true;
      W().Close();
      return rt::LevelBenign;
    }
    return WindowController::OnAccepted();
  }

 private:
  std::uint8_t answers_[3] = {};
  std::uint8_t answer_ = 0;
  bool pressed_ = false;
  MouseWheelClass wheel_;
};

}  // namespace

std::uint8_t ShowCombineDialog() {
  static const Choice choices[3] = {{" &AND Join to Previous Query", "QWAND.ICO", 30},
                                    {" &OR Join to Previous Query", "QWOR.ICO", 40},
                                    {" &Do Not Join to Previous Query", "QWNOJOIN.ICO", 0}};
  ChoiceDialog dialog("Combine Queries", choices);
  return dialog.Ask3();
}

std::uint8_t CombineQueries(const std::string& newDescription, const std::string& newText, rt::TextRef& query,
                            std::uint8_t join, rt::TextRef* description) {
  const std::string current(rt::Clip(query.Text()));
  const std::string text(rt::Clip(newText));
  // The 9 covers what is added around the two texts: four brackets, two blanks and the longer
  // word, which makes 1 + 2 + 3 + 2 + 1. Queries of 10 and 20 characters therefore need room for
  // 39. The test comes before any change, so a refused join leaves the caller's query as it was.
  if (current.size() + text.size() + 9 > query.Capacity()) {
    rt::Message("The resulting query is too large. The new query cannot be combined with the original query.",
                "Query String Too Small", rt::MessageIcon::Information);
    return 0;
  }
  const std::string word = join == QueryAndJoin ? "AND" : join == QueryOrJoin ? "OR" : "";
  // The brackets keep the meaning of each query: "A OR B" joined by AND to "C" becomes "(A OR B)
  // AND (C)", not A OR (B AND C).
  query = "(" + current + ") " + word + " (" + text + ")";
  if (description) {
    const std::string had(rt::Clip(description->Text()));
    const std::string more(rt::Clip(newDescription));
    if (had.size() + more.size() + 5 > description->Capacity()) *description = "Multiple Queries Active";
    else *description = "(" + had + ") " + word + " (" + more + ")";
  }
  return 1;
}

// Returns 1 to pick a saved query, 2 to create one and 3 to apply none; 0 means the dialog was
// closed without a choice.
extern "C" std::uint8_t KQ_QWPREACTION() {
  static const Choice choices[3] = {{"&Select a Previously Saved Query", "QWPICK.ICO", 1},
                                    {"&Create a New Query", "QWNEW.ICO", 2},
                                    {"&Do Not Apply a Query", "QWNONE.ICO", 3}};
  ChoiceDialog dialog("Query Options", choices);
  return dialog.Ask3();
}

}  // namespace tamsel
