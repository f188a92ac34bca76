// KQ_QWIZARD: the query wizard. The user builds a filter over the caller's fields condition by
// condition (field, operation, value), or types one, may keep it as a saved query, pick a saved
// one, or join the new query to the caller's current one by AND or OR.
//
// Pages: 1 the field, 2 the operation, 3 the value, 4 the conditions so far, 5 the typed query.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/WindowController.h"
#include "platform/core/Filter.h"
#include "platform/core/Text.h"
#include "platform/core/Value.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListSource.h"
#include "platform/ui/Run.h"
#include "querywiz/Conditions.h"
#include "querywiz/DisplayTexts.h"
#include "querywiz/Library.h"
#include "querywiz/MouseWheel.h"
#include "querywiz/QueryFiles.h"
#include "querywiz/QueryWindows.h"
#include "querywiz/SavedQueries.h"
#include "querywiz/Tamsel.h"
#include "querywiz/WindowControls.h"
#include "querywiz/WizardFonts.h"

namespace tamsel {

namespace {

using namespace wizard;

// The numbers are the tab numbers of the sheet and the index of the first control in ShowPage.
// Code also relies on the order: pages up to PageValue are the steps with Back and Next.
enum Page { PageField = 1, PageOperation, PageValue, PageConditions, PageManual };
// The order is that of the three radio buttons, since the number of the chosen button is stored as
// the kind without translation.
enum CompareKind { CompareConstant = 1, CompareField, CompareExpression };
enum EditMode { Adding = 1, Changing };

constexpr int EntryX = 104, EntryWidth = 268, LookupGap = 4, NarrowEntry = 116, LookupWidth = 14;
constexpr int ListWidth = EntryWidth - 16;  // the column of a list, beside its scroll bar
constexpr int ConditionColumnWidth = 260;

std::string Clipped(int id) { return std::string(rt::Clip(DisplayText(id))); }

// The condition being edited (QUERY).
struct QueryEdit {
  // The value is held in one of three fields: ENTRY for typed text or an expression, CHECK for a
  // check box, CHOICE for a list row. PrepareValuePage decides which control shows, and
  // StoreCondition reads the field that belongs to it.
  rt::String<80> ENTRY;
  rt::Byte CHECK;
  rt::String<40> CHOICE;
  rt::Byte OPCODE;
  rt::Byte MATCHTYPE;
  rt::Byte COMPARETO;
};

// The window's variables are bound here, while most texts are left empty for SetTexts to fill once
// the window is open. The value controls of page 3 lie on the same spot and Next and Finish share
// theirs, so visibility must be switched whenever the page or the kind of value changes.
rt::WindowDecl Layout(QueryEdit& query, rt::String<1024>& working) {
  using rt::ListColumn;
  const rt::Rect page = {96, 4, 282, 176};
  auto header = [](rt::Control c, rt::Rect r) { return rt::string(c, "", r).font("MS Sans Serif", 10, rt::FontBold); };
  return rt::window("", {0, 0, 384, 206})
      .centered()
      .status({-1})
      .add(rt::string(WizardTitle, "", {6, 8, 86, 14}).font("MS Sans Serif", 12, rt::FontBold))
      .add(rt::image(PictureOne, "QWIMAGE1.GIF", {6, 26, 86, 150}))
      .add(rt::image(PictureTwo, "QWIMAGE2.GIF", {6, 26, 86, 150}).hide())
      .add(rt::string(PictureText, "", {6, 26, 86, 150}).hide())
      .add(rt::sheet(Pages, page)
               .wizard()
               .add(rt::tab(FieldPage, "1")
                        .add(header(FieldHeader, {EntryX, 10, EntryWidth, 12}))
                        .add(rt::string(FieldHint, "", {EntryX, 26, EntryWidth, 10}))
                        .add(rt::list(FieldList, {EntryX, 40, EntryWidth, 134})
                                 .columns({ListColumn(ListWidth, Clipped(159), "@s40")})
                                 .vscroll()))
               .add(rt::tab(OperationPage, "2")
                        .add(header(OperationHeader, {EntryX, 10, EntryWidth, 12}))
                        .add(rt::string(OperationHint, "", {EntryX, 26, EntryWidth, 10}))
                        .add(rt::list(OperationList, {EntryX, 40, EntryWidth, 134})
                                 .columns({ListColumn(ListWidth, Clipped(165), "@s30")})
                                 .vscroll()))
               .add(rt::tab(ValuePage, "3")
                        .add(header(ValueHeader, {EntryX, 10, EntryWidth, 12}))
                        .add(rt::string(ValueHint, "", {EntryX, 26, EntryWidth, 10}))
                        .add(rt::string(ValueHeading, "", {EntryX, 40, EntryWidth, 10}))
                        .add(rt::option(CompareTo, "", {EntryX, 52, EntryWidth, 24})
                                 .add(rt::radio(ConstantRadio, "", {EntryX + 6, 62, 80, 10}))
                                 .add(rt::radio(OtherFieldRadio, "", {EntryX + 94, 62, 80, 10}))
                                 .add(rt::radio(ExpressionRadio, "", {EntryX + 182, 62, 80, 10})))
                        .add(rt::entry(ValueEntry, "@s80", {EntryX, 82, EntryWidth, 12}).use(rt::Use(query.ENTRY, "QUERY:ENTRY")))
                        .add(rt::button(LookupButton, "...", {EntryX + NarrowEntry + LookupGap, 82, LookupWidth, 12}).hide())
                        .add(rt::list(ValueList, {EntryX, 82, EntryWidth, 66})
                                 .columns({ListColumn(ListWidth, Clipped(159), "@s60")})
                                 .vscroll()
                                 .hide())
                        .add(rt::check(ValueCheck, "", {EntryX, 84, EntryWidth, 10})
                                 .use(rt::Use(query.CHECK, "QUERY:CHECK"))
                                 .values("1", "0")
                                 .hide())
                        .add(rt::check(MatchCheck, "", {EntryX, 152, EntryWidth, 10})
                                 .use(rt::Use(query.MATCHTYPE, "QUERY:MATCHTYPE"))
                                 .values("1", "0"))
                        .add(rt::string(MatchSecondLine, "", {EntryX + 12, 163, EntryWidth - 12, 10})))
               .add(rt::tab(ConditionPage, "4")
                        .add(rt::string(ConditionHint1, "", {EntryX, 10, EntryWidth, 10}))
                        .add(rt::string(ConditionHint2, "", {EntryX, 22, EntryWidth, 10}))
                        // A condition line holds up to 60 characters: its column is as wide as
                        // that, and the list scrolls sideways to show the end of a long one.
                        .add(rt::list(ConditionList, {EntryX, 36, 212, 138})
                                 .columns({ListColumn(ConditionColumnWidth, Clipped(154), "@s60").withColors()})
                                 .vscroll()
                                 .hscroll())
                        .add(rt::button(AndButton, "", {322, 36, 50, 16}))
                        .add(rt::button(OrButton, "", {322, 56, 50, 16}))
                        .add(rt::button(ChangeButton, "", {322, 84, 50, 16}))
                        .add(rt::button(DeleteButton, "", {322, 104, 50, 16})))
               .add(rt::tab(ManualPage5, "5")
                        .add(header(ManualHeader, {EntryX, 10, EntryWidth, 12}))
                        .add(rt::text(ManualText, {EntryX, 26, EntryWidth, 90}).use(rt::Use(working, "LOC:QueryText")).vscroll())
                        .add(rt::prompt(ManualFieldPrompt, "Field List:", {EntryX, 120, EntryWidth, 10}))
                        .add(rt::list(ManualFieldList, {EntryX, 130, EntryWidth, 44})
                                 .columns({ListColumn(ListWidth, Clipped(159), "@s40")})
                                 .vscroll())))
      .add(rt::button(ManualButton, "", {96, 184, 54, 16}))
      .add(rt::button(BackButton, "", {216, 184, 52, 16}))
      .add(rt::button(NextButton, "", {270, 184, 52, 16}).isDefault())
      .add(rt::button(FinishButton, "", {270, 184, 52, 16}).hide())
      .add(rt::button(CancelButton, "", {326, 184, 52, 16}));
}

// The conditions, each shown on two lines: the condition, then its conjunction in its colours.
class ConditionRows : public rt::ListSource {
 public:
  explicit ConditionRows(ConditionQueue& q) : q_(q) {}
  // Two rows for each condition, the conjunction row included even when it is blank. The selection
  // arithmetic elsewhere relies on this fixed pairing.
  int Rows() const override { return 2 * q_.Records(); }
  rt::Value Cell(int row, int) const override {
    const QDAT* c = Condition(row);
    if (!c) return rt::Value("");
    return rt::Value(row % 2 == 1 ? c->DESC.Clip() : c->CONJUNCTION.Clip());
  }
  rt::CellColors Colors(int row, int) const override {
    const QDAT* c = Condition(row);
    if (!c || row % 2 == 1) return {};
    return rt::CellColors{c->NORMALFG, c->NORMALBG, c->SELECTFG, c->SELECTBG};
  }

 private:
  // Rows 1 and 2 belong to condition 1, rows 3 and 4 to condition 2: (3 + 1) / 2 and (4 + 1) / 2
  // both give 2.
  const QDAT* Condition(int row) const { return static_cast<const QDAT*>(q_.RowData((row + 1) / 2)); }
  ConditionQueue& q_;
};

// Cuts a list such as "Red|Green|Blue" into three texts without trailing blanks. Empty parts are
// kept, so "Red|" gives two texts and an empty list gives one empty text; a part's place therefore
// equals its row in the list.
std::vector<std::string> SplitOptions(std::string_view options) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = options.find('|', start);
    out.emplace_back(rt::Clip(options.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

class QueryWizard : public rt::WindowController {
 public:
  // An empty optional stands for an argument that the caller left out. Given treats that like a 0.
  struct Options {
    std::optional<std::uint8_t> skipSelection, hideManual, allowJoin;
    std::optional<std::int32_t> queryNo;
  };

  // The wizard edits its own working_ text and touches the caller's query and description only in
  // Finish, so giving up leaves them unchanged. The field list, query and description are held by
  // reference or pointer and must outlive the wizard.
  QueryWizard(KQQW_FieldsQueue& fields, std::string className, rt::TextRef& query, rt::TextRef* description,
              Options options)
      : WindowController(Layout(query_, working_)),
        fields_(fields),
        class_(std::move(className)),
        query_out_(query),
        description_(description),
        options_(options),
        fieldRows_(fields),
        conditionRows_(conditions_) {}

  // The whole call: the saved-query list first (unless told otherwise), the window, the result.
  void Call() {
    KQQW_Response = 0;
    working_ = "";
    // A query number skips the saved-query list. KQ_GETQUERY leaves the record in KQQW_QR, and a
    // number of 0 there afterwards means that no such query exists.
    if (options_.queryNo && *options_.queryNo != 0) {
      rt::TextRef text(working_);
      KQ_GETQUERY(*options_.queryNo, &text);
      if (KQQW_QR.QUERYNO == 0) {
        rt::Message(Clipped(32), Clipped(31), rt::MessageIcon::Information);
        return Finish();
      }
      if (!NotRestricted()) return Finish();
    } else {
      // An empty record marks a new query, because Saved() looks at nothing but its number.
      KQQW_QR = QueryRecord{};
      if (!Given(options_.skipSelection)) {
        QueryRequest = QuerySelect;
        const bool callerHasQuery = !rt::IsBlank(query_out_.Text());
        BrowseQBE2(class_, callerHasQuery ? 1 : 0, Given(options_.allowJoin) ? 0 : 1);
        switch (QueryResponse) {
          case QueryCompleted:
            // 1 means picked from the list without a join button. Finish turns it into 0, so the
            // user may still be asked how to combine the query with the caller's.
            join_ = 1;
            finished_ = true;
            working_ = KQQW_QR.QUERYSTRING.Raw();
            return Finish();
          case QueryAndJoin:
          case QueryOrJoin:
            // The list has already settled the join, so the window is skipped and Finish does not
            // ask again. The text stays in KQQW_QR, as joinFromList_ records.
            join_ = QueryResponse;
            joinFromList_ = true;
            finished_ = true;
            return Finish();
          // The list may have left the record it last read in KQQW_QR; without the reset the new
          // query would pass for that saved one.
          case QueryNew: KQQW_QR = QueryRecord{}; break;
          case QueryChangeIt:
            // A typed query is edited as text and is loaded here. One built from conditions needs
            // nothing yet: Init loads its conditions.
            if (KQQW_QR.MANUAL != 0) {
              if (!NotRestricted()) return Finish();
              working_ = KQQW_QR.QUERYSTRING.Raw();
            }
            break;
          default: return Finish();
        }
      }
    }
    Run();
    Finish();
  }

  int Init() override {
    if (!OpenWindow()) return rt::LevelNotify;
    query_ = QueryEdit{};
    editMode_ = Adding;
    // A typed query has no conditions to load; its text is already in working_.
    if (Saved() && KQQW_QR.MANUAL == 0) LoadQueryConditions(fields_, conditions_);
    if (!Saved()) {
      query_.OPCODE = CmpEqual;
      query_.COMPARETO = CompareConstant;
    }
    W().SetSource(FieldList, &fieldRows_);
    W().SetSource(OperationList, &operationRows_);
    W().SetSource(ConditionList, &conditionRows_);
    W().SetSource(ManualFieldList, &fieldRows_);
    SetTexts();
    // Must be set before the first ShowPage, which decides from it whether the button for typing a
    // query is shown.
    manualHidden_ = Given(options_.hideManual);
    // A saved query opens on the page that holds its content: the text page when it was typed,
    // else the conditions. A new one starts with the choice of a field. The typing button is
    // hidden for a typed query, which is already on that page.
    if (Saved() && KQQW_QR.MANUAL != 0) {
      manualHidden_ = true;
      W().SetText(0, KQQW_QR.DESCRIPTION.Clip());
      ShowPage(PageManual);
    } else if (Saved()) {
      W().SetText(0, KQQW_QR.DESCRIPTION.Clip());
      W().SetChoice(ConditionList, conditions_.Records() > 0 ? 1 : 0);
      ShowPage(PageConditions);
    } else {
      W().SetText(0, Clipped(163));
      W().SetChoice(FieldList, fields_.Records() > 0 ? 1 : 0);
      ShowPage(PageField);
    }
    // A double click on the conditions arrives as an alert key, and OnFieldEvent turns it into a
    // change of the clicked line.
    W().Alert(ConditionList, rt::MouseLeft2);
    wheel_.Init(W());
    return rt::LevelBenign;
  }

  int Kill() override {
    wheel_.Kill();
    return WindowController::Kill();
  }

  int OnWindowEvent() override {
    // The base class handles the opening first, so the window is there behind the message about a
    // field that has gone.
    if (Event() == rt::EventOpenWindow && Saved() && KQQW_QR.INVALID != 0) {
      const int level = WindowController::OnWindowEvent();
      rt::Beep();
      rt::Message(Clipped(38), Clipped(37), rt::MessageIcon::Information);
      return level;
    }
    return WindowController::OnWindowEvent();
  }

  int OnFieldEvent() override {
    if (Event() == rt::EventAlertKey && Field() == ConditionList && rt::KeyCode() == rt::MouseLeft2) {
      Change();
      return rt::LevelBenign;
    }
    return WindowController::OnFieldEvent();
  }

  // Moving in these lists is enough to take over a value; the user does not have to accept a row
  // before pressing Next.
  int OnNewSelection() override {
    switch (Field()) {
      case CompareTo: CompareToChanged(); break;
      case ValueList: ValueChosen(); break;
      default: break;
    }
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    switch (Field()) {
      case FieldList:
      case OperationList:
      case ValueList:
        // A double click (or Enter) on the lists of pages 1 to 3 goes on as Next does.
        if (Field() == ValueList) ValueChosen();
        if (page_ <= PageValue) Next();
        break;
      case ManualFieldList: InsertFieldName(); break;
      case NextButton: Next(); break;
      case BackButton: Back(); break;
      case LookupButton: Lookup(); break;
      case AndButton: Join("AND"); break;
      case OrButton: Join("OR"); break;
      case ChangeButton: Change(); break;
      case DeleteButton: Delete(); break;
      case ManualButton: Manual(); break;
      case CancelButton: Cancel(); break;
      case FinishButton: FinishPressed(); break;
      default: return WindowController::OnAccepted();
    }
    return rt::LevelBenign;
  }

 private:
  static bool Given(const std::optional<std::uint8_t>& v) { return v && *v != 0; }
  bool Saved() const { return KQQW_QR.QUERYNO != 0; }

  // A caller that hides typed queries must not get one through the back door of a saved query, so
  // a typed one is refused with a message before the window opens.
  bool NotRestricted() {
    if (Given(options_.hideManual) && KQQW_QR.MANUAL != 0) {
      rt::Message(Clipped(40), Clipped(39), rt::MessageIcon::Information);
      return false;
    }
    return true;
  }

  // ---- texts

  void SetTexts() {
    rt::Window& w = W();
    if (!rt::IsBlank(DisplayText(100))) w.Set(0, rt::Prop::Help, Clipped(100));
    w.SetText(WizardTitle, Clipped(171));
    // The setting is a number or a text: blank or "1" keeps the first picture, "2" shows the
    // second, and anything else is shown as text in place of a picture.
    const std::string picture = Clipped(170);
    if (picture == "2") {
      w.Hide(PictureOne);
      w.Unhide(PictureTwo);
    } else if (!picture.empty() && picture != "1") {
      w.Hide(PictureOne);
      w.SetText(PictureText, picture);
      w.Unhide(PictureText);
    }
    w.SetText(FieldHeader, Clipped(158));
    w.SetText(FieldHint, Clipped(166));
    w.SetText(OperationHeader, Clipped(164));
    w.SetText(OperationHint, Clipped(168));
    w.SetText(ValueHeader, Clipped(169));
    w.SetText(ValueHint, Clipped(157));
    w.SetText(ConditionHint1, Clipped(155));
    w.SetText(ConditionHint2, Clipped(156));
    w.SetText(ManualHeader, Clipped(160));
    w.Set(FieldList, rt::Prop::Heading, Clipped(159), 1);
    w.Set(OperationList, rt::Prop::Heading, Clipped(165), 1);
    w.Set(ConditionList, rt::Prop::Heading, Clipped(154), 1);
    w.Set(ManualFieldList, rt::Prop::Heading, Clipped(159), 1);
    w.SetText(ConstantRadio, Clipped(151));
    w.SetText(OtherFieldRadio, Clipped(153));
    w.SetText(ExpressionRadio, Clipped(152));
    SetButtonTexts(w, AndButton, 101);
    SetButtonTexts(w, BackButton, 104);
    SetButtonTexts(w, CancelButton, 107);
    SetButtonTexts(w, ChangeButton, 110);
    SetButtonTexts(w, DeleteButton, 113);
    SetButtonTexts(w, FinishButton, 116);
    SetButtonTexts(w, ManualButton, 119);
    SetButtonTexts(w, NextButton, 122);
    SetButtonTexts(w, OrButton, 125);
    ApplyWizardFonts(w);
  }

  // ---- pages

  void ShowPage(int page) {
    rt::Window& w = W();
    page_ = page;
    w.SetChoice(Pages, page);
    // Pages 1 to 3 are steps with Back and Next, pages 4 and 5 are ends with Finish. Next and
    // Finish stand in the same place, so one is hidden when the other shows, and the default
    // button changes with them.
    const bool stepping = page <= PageValue;
    w.Set(BackButton, rt::Prop::Hide, stepping ? 0 : 1);
    w.Set(NextButton, rt::Prop::Hide, stepping ? 0 : 1);
    w.Set(FinishButton, rt::Prop::Hide, stepping ? 1 : 0);
    w.Set(BackButton, rt::Prop::Disable, page == PageField ? 1 : 0);
    w.Set(NextButton, rt::Prop::Default, stepping ? 1 : 0);
    w.Set(FinishButton, rt::Prop::Default, stepping ? 0 : 1);
    w.Set(ManualButton, rt::Prop::Hide, manualHidden_ || page == PageManual ? 1 : 0);
    // Indexed by page number, so entry 0 is just a filler. On page 3 the first visible value
    // control replaces the compare-to choice; PrepareValuePage must therefore have run before the
    // page is shown.
    rt::Control first[] = {0, FieldList, OperationList, CompareTo, ConditionList, ManualText};
    for (rt::Control value : {ValueEntry, ValueList, ValueCheck})
      if (page == PageValue && !w.Get(value, rt::Prop::Hide).IsTrue()) {
        first[PageValue] = value;
        break;
      }
    w.Select(first[page]);
    w.Display();
  }

  // The field chosen on page 1 into the field list's buffer.
  const KQQW_FIELDSQUEUE& CurrentField() {
    // Returns the field list's shared buffer, not a copy, and a later Get on the list changes what
    // the reference shows. Code that holds it reads other fields through RowData. With no valid
    // choice the buffer is cleared, so no earlier field is taken for the current one.
    if (field_ >= 1 && field_ <= fields_.Records()) fields_.Get(field_);
    else fields_.ClearBuffer();
    return fields_.Buffer();
  }

  void Next() {
    // Brings what is still being typed on the screen into the bound variables before the page's
    // handler reads them.
    W().Update();
    switch (page_) {
      case PageField: FieldChosen(); break;
      case PageOperation: OperationChosen(); break;
      case PageValue: ValueEntered(); break;
      default: break;
    }
  }

  void Back() {
    switch (page_) {
      case PageOperation: ShowPage(PageField); break;
      // A check box field (control 2) went from page 1 straight to page 3, so Back skips the
      // operations as well.
      case PageValue: ShowPage(CurrentField().QWFLDCONTROL == 2 ? PageField : PageOperation); break;
      default: break;
    }
  }

  void FieldChosen() {
    const int choice = W().Choice(FieldList);
    if (choice < 1 || choice > fields_.Records()) return;
    field_ = choice;
    const KQQW_FIELDSQUEUE& f = CurrentField();
    // A check box needs no operation: its state alone decides between checked and not checked when
    // the condition is stored.
    if (f.QWFLDCONTROL == 2) {
      W().SetText(ValueHeading, f.QWFLDDESC.Clip() + " " + Clipped(1));
      PrepareValuePage();
      ShowPage(PageValue);
      return;
    }
    // Fields of data type 1 are offered the operations up to "does not contain"; others stop at
    // "less or equal", before the ones that look at part of a text.
    const int count = f.QWFLDDATATYPE == 1 ? CmpNotContains : CmpLessOrEqual;
    operationRows_.Clear();
    for (int code = 1; code <= count; ++code) operationRows_.Add({Clipped(code)});
    W().RowsChanged(OperationList);
    // Keeps the operation of a condition being changed. If the newly chosen field does not offer
    // it, the list starts on the first one.
    int op = query_.OPCODE;
    if (op < 1 || op > count) op = 1;
    W().SetChoice(OperationList, op);
    ShowPage(PageOperation);
  }

  void OperationChosen() {
    int op = W().Choice(OperationList);
    if (op < 1 || op > 12) op = 1;
    query_.OPCODE = static_cast<std::uint8_t>(op);
    const KQQW_FIELDSQUEUE& f = CurrentField();
    W().SetText(ValueHeading, f.QWFLDDESC.Clip() + " " + Clipped(op) + ":");
    PrepareValuePage();
    ShowPage(PageValue);
  }

  // Page 3 as the field, the operation and the compare-to choice want it.
  void PrepareValuePage() {
    rt::Window& w = W();
    const KQQW_FIELDSQUEUE& f = CurrentField();
    const int op = query_.OPCODE;
    // Everything is hidden first and the one suitable control shown afterwards, so nothing stays
    // behind from the previous field or kind.
    for (rt::Control c : {LookupButton, ValueEntry, ValueList, ValueCheck}) w.Hide(c);
    bool match = true;
    if (query_.COMPARETO < CompareConstant || query_.COMPARETO > CompareExpression) query_.COMPARETO = CompareConstant;
    w.SetChoice(CompareTo, query_.COMPARETO);
    // Back to full width: an earlier field with a lookup may have narrowed the entry to make room
    // for its button.
    w.SetUnitsRect(ValueEntry, {EntryX, 82, EntryWidth, 12});
    switch (query_.COMPARETO) {
      case CompareConstant:
        if (f.QWFLDCONTROL == 2) {
          w.SetText(ValueCheck, f.QWFLDOPTIONS.Clip());
          w.Unhide(ValueCheck);
          match = false;
        } else if (f.QWFLDCONTROL == 3 && (op == CmpEqual || op == CmpNotEqual)) {
          optionRows_.Clear();
          // Row 1 is selected unless the value already held points to another option. The
          // comparison accepts a beginning, because ValueEntered may have cut the stored option to
          // the field's length: with "Red|Green" and a length of 3, "Gre" still selects row 2.
          int choose = 1;
          const std::vector<std::string> options = SplitOptions(f.QWFLDOPTIONS.Raw());
          for (std::size_t i = 0; i < options.size(); ++i) {
            optionRows_.Add({options[i]});
            const std::string choice = query_.CHOICE.Clip();
            if (choose == 1 && !choice.empty() && options[i].rfind(choice, 0) == 0) choose = static_cast<int>(i) + 1;
          }
          w.SetSource(ValueList, &optionRows_);
          w.Set(ValueList, rt::Prop::Heading, Clipped(167), 1);
          w.SetChoice(ValueList, choose);
          w.Unhide(ValueList);
          // Takes the preselected row over at once, so that Next works even when the user leaves
          // the list untouched.
          ValueChosen();
          match = false;
        } else {
          // An option field compared by another operation is typed instead of picked, so the value
          // held so far moves to the entry.
          if (f.QWFLDCONTROL == 3) query_.ENTRY = query_.CHOICE.Raw();
          std::string picture = f.QWFLDPICTURE.Clip();
          // Looking for part of a text must allow a fragment, which the field's own picture might
          // refuse. A plain text picture is used, no longer than the field or the 80 characters of
          // ENTRY.
          if (op >= CmpBeginsWith && op <= CmpNotContains)
            picture = "@S" + std::to_string(std::min<int>(f.QWFLDLENGTH, 80));
          if (picture.empty()) picture = "@S80";
          w.Set(ValueEntry, rt::Prop::Picture, picture);
          w.Unhide(ValueEntry);
          if (!f.QWFLDLOOKUP.IsBlank()) {
            w.SetUnitsRect(ValueEntry, {EntryX, 82, NarrowEntry, 12});
            w.SetUnitsRect(LookupButton, {EntryX + NarrowEntry + LookupGap, 82, LookupWidth, 12});
            w.Unhide(LookupButton);
          }
        }
        break;
      case CompareField: {
        w.SetSource(ValueList, &fieldRows_);
        w.Set(ValueList, rt::Prop::Heading, Clipped(159), 1);
        int choose = 1;
        // The other field is found again by its description, which ValueChosen keeps in CHOICE.
        // RowData leaves the list's buffer alone, to which f still refers.
        for (int i = 1; i <= fields_.Records(); ++i) {
          const auto* row = static_cast<const KQQW_FIELDSQUEUE*>(fields_.RowData(i));
          if (!query_.CHOICE.IsBlank() && row->QWFLDDESC.Clip() == query_.CHOICE.Clip()) choose = i;
        }
        w.SetChoice(ValueList, fields_.Records() > 0 ? choose : 0);
        w.Unhide(ValueList);
        // Sets other_ for the selected row, without which ValueEntered would not leave the page.
        ValueChosen();
        break;
      }
      default:
        // An expression is typed freely, so neither the field's picture nor its lookup is used
        // here.
        w.Set(ValueEntry, rt::Prop::Picture, "@S50");
        w.Unhide(ValueEntry);
        break;
    }
    const int texts = f.QWFLDDATATYPE == 1 ? 162 : 161;
    w.SetText(MatchCheck, rt::Clip(DisplayText(texts)));
    w.SetText(MatchSecondLine, rt::Clip(DisplayTextSecondLine(texts)));
    w.Set(MatchCheck, rt::Prop::Hide, match ? 0 : 1);
    w.Set(MatchSecondLine, rt::Prop::Hide, match ? 0 : 1);
    w.Display(0, true);
  }

  void CompareToChanged() {
    const int choice = W().Choice(CompareTo);
    // Selecting the current kind again must not wipe what was typed. On a real change the values
    // are cleared, since a constant makes no sense as an expression or as the name of a field.
    if (choice == query_.COMPARETO) return;
    query_.COMPARETO = static_cast<std::uint8_t>(choice);
    query_.ENTRY = "";
    query_.CHECK = 0;
    query_.CHOICE = "";
    PrepareValuePage();
  }

  // The row chosen in page 3's list: an option, or the other field.
  void ValueChosen() {
    const int choice = W().Choice(ValueList);
    if (choice < 1) return;
    // For a comparison of fields the row number goes to other_ and the description to CHOICE; for
    // an option list CHOICE takes the text of the option itself.
    if (query_.COMPARETO == CompareField) {
      if (choice > fields_.Records()) return;
      other_ = choice;
      query_.CHOICE = static_cast<const KQQW_FIELDSQUEUE*>(fields_.RowData(choice))->QWFLDDESC.Raw();
    } else if (choice <= optionRows_.Rows()) {
      query_.CHOICE = optionRows_.Cell(choice, 1).ToText();
    }
  }

  void Lookup() {
    const KQQW_FIELDSQUEUE& f = CurrentField();
    rt::Filter expression;
    // The lookup is an expression that yields the value. If it does not compile or gives an empty
    // result, the entry keeps what the user had.
    if (!expression.Compile(f.QWFLDLOOKUP.Clip())) return;
    const std::string result(rt::Clip(expression.Compute().ToText()));
    if (!result.empty()) {
      query_.ENTRY = result;
      W().Display(ValueEntry, true);
    }
  }

  void ValueEntered() {
    const KQQW_FIELDSQUEUE& f = CurrentField();
    const bool choiceValue = f.QWFLDCONTROL == 3 && (query_.OPCODE == CmpEqual || query_.OPCODE == CmpNotEqual);
    // A constant for a field of data type 1 is cut to the field's length, so the condition holds
    // no more than the field can. Expressions and field names are left whole, as cutting them
    // would change what they mean.
    if (query_.COMPARETO == CompareConstant && f.QWFLDDATATYPE == 1) {
      rt::String<80> cut;
      const std::string value = choiceValue ? query_.CHOICE.Clip() : query_.ENTRY.Clip();
      cut = std::string_view(value).substr(0, rt::CutPoint(value, f.QWFLDLENGTH));
      if (choiceValue) query_.CHOICE = cut.Raw();
      else query_.ENTRY = cut.Raw();
    }
    // A blank value for data type 2 becomes 0, so that the comparison has something on its right
    // side. A comparison with another field is left out, as its value does not come from ENTRY.
    if (f.QWFLDDATATYPE == 2 && query_.COMPARETO != CompareField && query_.ENTRY.IsBlank()) query_.ENTRY = "0";
    // Without another field there is nothing to compare with, so the user stays on the page.
    if (query_.COMPARETO == CompareField && other_ < 1) return;
    StoreCondition();
    ShowPage(PageConditions);
  }

  // Turns the edited values into one entry of the condition list, added at the end or put in place
  // of the changed one. VALUE is what the filter is to use, DESC the line the user reads.
  void StoreCondition() {
    const KQQW_FIELDSQUEUE& f = CurrentField();
    // A check box field never passed the operation page, so the operation may be left over from
    // another field; against a field or an expression it means equality.
    if (f.QWFLDCONTROL == 2 && query_.COMPARETO != CompareConstant) query_.OPCODE = CmpEqual;
    QDAT c;
    // The Get fetches the conjunction that a changed condition must keep, and it also makes this
    // entry the current one for the Put further down.
    if (editMode_ == Changing && changing_ >= 1 && changing_ <= conditions_.Records()) {
      conditions_.Get(changing_);
      c.CONJUNCTION = conditions_->CONJUNCTION.Raw();
    }
    c.FLDQPOINTER = field_;
    c.OPCODE = query_.OPCODE;
    c.MATCHTYPE = query_.MATCHTYPE;
    c.FIELDNAME = f.QWFLDNAME.Raw();
    c.DATATYPE = f.QWFLDDATATYPE;
    c.NORMALFG = ConjunctionColor;
    c.NORMALBG = -1;
    c.SELECTFG = -1;
    c.SELECTBG = -1;
    c.EXPRESSION = 0;
    c.CMPFLDQPOINTER = 0;
    std::string shown;
    switch (query_.COMPARETO) {
      case CompareConstant:
        if (f.QWFLDCONTROL == 2) {
          // The state is expressed twice, by the operation and by "1" or "0" as the value. Change
          // reads the value to set the check box again; shown stays empty because the operation
          // says it all.
          c.OPCODE = static_cast<std::uint8_t>(query_.CHECK != 0 ? CmpChecked : CmpNotChecked);
          c.VALUE = query_.CHECK != 0 ? "1" : "0";
        } else {
          const bool choiceValue = f.QWFLDCONTROL == 3 && (c.OPCODE == CmpEqual || c.OPCODE == CmpNotEqual);
          // Must choose between list and entry by the same test as PrepareValuePage, or the value
          // would be read from a control that was not on the page.
          c.VALUE = choiceValue ? query_.CHOICE.Raw() : query_.ENTRY.Raw();
          shown = ShownValue(c.VALUE.Clip(), f.QWFLDPICTURE.Clip());
        }
        break;
      case CompareField: {
        const auto* other = static_cast<const KQQW_FIELDSQUEUE*>(fields_.RowData(other_));
        shown = other ? other->QWFLDDESC.Clip() : std::string();
        // The filter needs the other field's name, while the user is shown its description.
        c.VALUE = other ? other->QWFLDNAME.Raw() : std::string_view();
        c.CMPFLDQPOINTER = other_;
        break;
      }
      default:
        c.VALUE = query_.ENTRY.Raw();
        shown = query_.ENTRY.Clip();
        c.EXPRESSION = 1;
        break;
    }
    c.DESC = ConditionLine(f.QWFLDDESC.Clip(), c.OPCODE, shown);
    conditions_.Buffer() = c;
    int row;
    if (editMode_ == Adding) {
      // A new condition is the last one, and the last one carries no conjunction.
      conditions_->CONJUNCTION = "";
      conditions_.Add();
      joinPending_ = false;
      row = conditions_.Records();
    } else {
      conditions_.Put();
      row = changing_;
    }
    W().RowsChanged(ConditionList);
    W().SetChoice(ConditionList, 2 * row - 1);
  }

  // ---- page 4

  // The selected line: the condition's number, and whether it is its conjunction line.
  int SelectedCondition(bool& conjunctionLine) {
    const int row = W().Choice(ConditionList);
    conjunctionLine = row % 2 == 0;
    const int n = (row + 1) / 2;
    return row >= 1 && n <= conditions_.Records() ? n : 0;
  }

  void Join(const char* word) {
    if (conditions_.Records() == 0) return;
    // The word goes on the last condition whatever line is selected, because the condition now
    // asked for is added behind it.
    conditions_.Get(conditions_.Records());
    conditions_->CONJUNCTION = word;
    conditions_.Put();
    W().RowsChanged(ConditionList);
    StartAdding();
    // Remembers that the list now ends in an open AND or OR. StoreCondition settles it by adding
    // the condition, Cancel by removing the word.
    joinPending_ = true;
  }

  void StartAdding() {
    editMode_ = Adding;
    query_ = QueryEdit{};
    query_.OPCODE = CmpEqual;
    query_.COMPARETO = CompareConstant;
    other_ = 0;
    W().SetChoice(FieldList, fields_.Records() > 0 ? 1 : 0);
    ShowPage(PageField);
  }

  void Change() {
    if (page_ != PageConditions) return;
    bool conjunctionLine = false;
    const int n = SelectedCondition(conjunctionLine);
    if (n == 0) return;
    conditions_.Get(n);
    // On a conjunction line the change is a simple switch between AND and OR. The blank one of the
    // last condition is left alone, as nothing follows for it to join.
    if (conjunctionLine) {
      const std::string conj = conditions_->CONJUNCTION.Clip();
      if (conj.empty()) return;
      conditions_->CONJUNCTION = conj == "AND" ? "OR" : "AND";
      conditions_.Put();
      W().RowsChanged(ConditionList);
      return;
    }
    // Works on a copy, and fills all three value fields from VALUE, since the control that will
    // show it is chosen later, on page 3.
    const QDAT c = conditions_.Buffer();
    query_ = QueryEdit{};
    query_.ENTRY = c.VALUE.Raw();
    query_.CHECK = static_cast<std::uint8_t>(rt::Value(c.VALUE.Clip()).ToInteger() != 0 ? 1 : 0);
    query_.CHOICE = c.VALUE.Raw();
    query_.OPCODE = c.OPCODE;
    query_.MATCHTYPE = c.MATCHTYPE;
    query_.COMPARETO = CompareConstant;
    other_ = 0;
    // A field number other than 0 marks a comparison of two fields. VALUE then holds a name, so
    // CHOICE is replaced by the description that page 3 searches for.
    if (c.CMPFLDQPOINTER != 0) {
      query_.COMPARETO = CompareField;
      other_ = c.CMPFLDQPOINTER;
      const auto* other = static_cast<const KQQW_FIELDSQUEUE*>(fields_.RowData(c.CMPFLDQPOINTER));
      query_.CHOICE = other ? other->QWFLDDESC.Raw() : std::string_view();
    } else if (c.EXPRESSION == 1) {
      query_.COMPARETO = CompareExpression;
    }
    // The user goes through the pages again from the field on; the stored condition stays as it is
    // until StoreCondition puts the new one in its place.
    editMode_ = Changing;
    changing_ = n;
    W().SetChoice(FieldList, c.FLDQPOINTER >= 1 && c.FLDQPOINTER <= fields_.Records() ? static_cast<int>(c.FLDQPOINTER) : 1);
    ShowPage(PageField);
  }

  void Delete() {
    bool conjunctionLine = false;
    const int n = SelectedCondition(conjunctionLine);
    // A conjunction cannot be deleted by itself, as its two conditions would be left without a
    // word between them.
    if (n == 0 || conjunctionLine) return;
    conditions_.Get(n);
    conditions_.Delete();
    // True when the last condition was deleted. The one before it is now last and must lose its
    // conjunction, or the filter would end in AND or OR.
    if (n > conditions_.Records() && conditions_.Records() > 0) {
      conditions_.Get(conditions_.Records());
      conditions_->CONJUNCTION = "";
      conditions_.Put();
    }
    W().RowsChanged(ConditionList);
    if (conditions_.Records() == 0) {
      StartAdding();
      return;
    }
    W().SetChoice(ConditionList, 2 * std::min(n, conditions_.Records()) - 1);
  }

  // ---- page 5

  void Manual() {
    // The conditions so far become the starting text. If they make too long a text the page does
    // not change; without conditions working_ keeps what it holds.
    if (conditions_.Records() > 0) {
      const std::string text = BuildFilterText(conditions_);
      if (text.size() > MaxQueryLength) {
        ReportQueryTooLong();
        return;
      }
      working_ = text;
    }
    manualHidden_ = true;
    ShowPage(PageManual);
  }

  void InsertFieldName() {
    const int choice = W().Choice(ManualFieldList);
    if (choice < 1 || choice > fields_.Records()) return;
    // The text may hold typing that has not reached working_ yet; inserting into the old content
    // would lose it.
    W().Update(ManualText);
    const std::string name = static_cast<const KQQW_FIELDSQUEUE*>(fields_.RowData(choice))->QWFLDNAME.Clip();
    // The field holds the text blank-padded: a blank typed before the caret is kept.
    std::string text(working_.Raw());
    // The caret position counts from 1 and the string from 0, so position 6 means index 5. The
    // limits keep a missing or too large position inside the text.
    const std::size_t at = std::min<std::size_t>(
        text.size(), static_cast<std::size_t>(std::max<std::int64_t>(1, W().Get(ManualText, rt::Prop::SelStart).ToInteger()) - 1));
    // A text shows without its trailing blanks: a name put right after a word gets a blank of
    // its own, as the user typed one before moving to the list.
    const bool joinsWord = at > 0 && text[at - 1] != ' ' && text[at - 1] != '(' && text[at - 1] != ',';
    text.insert(at, joinsWord ? " " + name : name);
    text = std::string(rt::Clip(text));
    if (text.size() > MaxQueryLength) return;
    working_ = text;
    W().Display(ManualText, true);
    W().Select(ManualText);
    // Puts the caret behind the inserted name. With "A =" and the caret at position 4, index 3,
    // the name "B1" gets a blank in front: the text becomes "A = B1" and the caret goes to 3 + 2 +
    // 2 = 7.
    W().Set(ManualText, rt::Prop::SelStart, static_cast<int>(at + name.size() + (joinsWord ? 2 : 1)));
  }

  // ---- leaving

  void Cancel() {
    // Cancel closes the wizard from the conditions page or when there are no conditions. From
    // another page it gives up just the current step and returns to the conditions.
    if (page_ == PageConditions || conditions_.Records() == 0) {
      W().Close();
      return;
    }
    // The AND or OR that asked for the condition is taken back, also when the user went on from
    // there to type the query by hand: left on the last condition it would end every filter
    // built from the conditions, and no button on their page can remove it.
    if (joinPending_) {
      conditions_.Get(conditions_.Records());
      conditions_->CONJUNCTION = "";
      conditions_.Put();
      W().RowsChanged(ConditionList);
      joinPending_ = false;
    }
    if (page_ == PageManual && options_.hideManual && *options_.hideManual == 0) manualHidden_ = false;
    editMode_ = Adding;
    ShowPage(PageConditions);
  }

  void FinishPressed() {
    std::string text;
    // The filter comes from the page the user is on: built from the conditions on page 4, taken as
    // typed on page 5.
    if (page_ == PageConditions) {
      text = BuildFilterText(conditions_);
    } else {
      W().Update(ManualText);
      text = working_.Clip();
    }
    // A query is applied and kept whole or not at all: a cut filter would mean something else.
    if (text.size() > std::min(MaxQueryLength, query_out_.Capacity())) {
      ReportQueryTooLong();
      return;
    }
    // Finish later copies this to the caller, so it must hold the final text of either page before
    // the window closes.
    working_ = text;
    rt::Filter check;
    // A text that does not compile is refused here, and the window stays open for the user to
    // correct it.
    if (!check.Compile(text)) {
      rt::Message(Clipped(34), Clipped(33), rt::MessageIcon::Information);
      return;
    }
    const int save = rt::Message(Clipped(42), Clipped(41), rt::MessageIcon::Exclamation,
                                 rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel, rt::ButtonNo);
    if (save == rt::ButtonCancel) return;
    if (save == rt::ButtonYes) {
      // A query that was not saved before can only be stored as a new one. For a saved one just
      // the answer Yes replaces it; the preset No stores a new query beside it.
      bool asNew = true;
      if (Saved())
        asNew = rt::Message(Clipped(36), Clipped(35), rt::MessageIcon::Exclamation, rt::ButtonYes | rt::ButtonNo,
                            rt::ButtonNo) != rt::ButtonYes;
      SaveQuery(fields_, conditions_, page_, KQQW_QR.QUERYNO, class_, text, asNew);
      W().RowsChanged(ConditionList);
      // Giving up the saving is not giving up the query: the wizard stays open with its
      // conditions.
      if (QueryResponse == QueryCancelled) return;
    } else {
      // Unsaved changes must not pass under the saved query's number and description, so the
      // record is emptied and Finish reports an unsaved query.
      KQQW_QR = QueryRecord{};
    }
    finished_ = true;
    W().Close();
  }

  // Every way out: the caller's query, description and the result.
  void Finish() {
    // finished_ is set where a query was picked, joined or completed. Other ways out, such as
    // Cancel or a closed window, leave the caller's texts alone and answer 0.
    if (!finished_) {
      KQQW_Response = 0;
      return;
    }
    if (join_ == 1) join_ = 0;
    // The question makes sense only if the caller allows joining and already has a query. A join
    // chosen in the list is not 0 and is not asked about again.
    if (join_ == 0 && Given(options_.allowJoin) && !rt::IsBlank(query_out_.Text())) {
      join_ = ShowCombineDialog();
      // CombineQueries gets its text and description from KQQW_QR, which is empty for an unsaved
      // query, so both are filled in. The number stays 0.
      if (join_ != 0 && !Saved()) {
        KQQW_QR.DESCRIPTION = "<Unsaved Query>";
        KQQW_QR.QUERYSTRING = working_.Raw();
      }
    }
    if (join_ == QueryAndJoin || join_ == QueryOrJoin) {
      if (CombineQueries(KQQW_QR.DESCRIPTION.Clip(), KQQW_QR.QUERYSTRING.Clip(), query_out_,
                         static_cast<std::uint8_t>(join_), description_) == 1) {
        KQQW_Response = WizardJoinedQuery;
        return;
      }
    }
    // Also reached when the joined query did not fit: the new query then takes the place of the
    // caller's. A join from the list never filled working_, so its text comes from the record.
    const std::string text = joinFromList_ ? KQQW_QR.QUERYSTRING.Clip() : working_.Clip();
    if (text.size() > query_out_.Capacity()) {
      ReportQueryTooLong();
      KQQW_Response = 0;
      return;
    }
    query_out_ = text;
    // A saved query answers with its own number, which the caller can pass back later to open it
    // directly.
    KQQW_Response = Saved() ? static_cast<std::int32_t>(KQQW_QR.QUERYNO) : WizardUnsavedQuery;
    // An unsaved query has no description, so its filter text is given instead.
    if (description_) *description_ = Saved() ? KQQW_QR.DESCRIPTION.Clip() : text;
  }

  KQQW_FieldsQueue& fields_;
  std::string class_;
  rt::TextRef& query_out_;
  rt::TextRef* description_;
  Options options_;

  QueryEdit query_;
  rt::String<1024> working_;
  ConditionQueue conditions_;
  rt::QueueRows fieldRows_;
  rt::TextRows operationRows_, optionRows_;
  ConditionRows conditionRows_;
  MouseWheelClass wheel_;

  int page_ = PageField;
  int editMode_ = Adding;
  int field_ = 0;      // the field chosen on page 1 (its position in the field list)
  int other_ = 0;      // the other field chosen on page 3
  int changing_ = 0;   // the condition being changed
  // 0 for no join, 1 for a query picked from the list, else the AND or OR join code.
  int join_ = 0;
  bool joinFromList_ = false;
  bool finished_ = false;
  // Hides the button that leads to the typed query: set by the caller's option, by a typed saved
  // query, or once the user is on that page.
  bool manualHidden_ = false;
  bool joinPending_ = false;  // AND or OR was pressed and its condition is not stored yet
};

}  // namespace

extern "C" void KQ_QWIZARD(KQQW_FieldsQueue* fields, const char* className, rt::TextRef* query,
                           rt::TextRef* description, const std::uint8_t* skipSelection, const std::uint8_t* hideManual,
                           const std::int32_t* queryNo, const std::uint8_t* allowJoin) {
  // The answer is cleared before the arguments are tested, so a call without fields or query
  // cannot leave the result of an earlier one standing.
  KQQW_Response = 0;
  if (!fields || !query) return;
  QueryWizard::Options options;
  if (skipSelection) options.skipSelection = *skipSelection;
  if (hideManual) options.hideManual = *hideManual;
  if (allowJoin) options.allowJoin = *allowJoin;
  if (queryNo) options.queryNo = *queryNo;
  QueryWizard wizard(*fields, className ? std::string(rt::Clip(className)) : std::string(), *query, description,
                     options);
  wizard.Call();
}

}  // namespace tamsel
