#include "desktop/FormWindow.h"

#include "data/ProgramObjects.h"
#include "desktop/ReplaceAll.h"
#include "desktop/ShowMessage.h"
#include "desktop/WindowList.h"
#include "session/Globals.h"
#include "desktop/ListInstance.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"

namespace {

rt::Control FirstPrompt(const std::vector<rt::ControlDecl>& controls) {
  for (const rt::ControlDecl& c : controls) {
    if (c.kind == rt::ControlKind::Prompt) return c.number;
    if (rt::Control inner = FirstPrompt(c.children); inner != 0) return inner;
  }
  return 0;
}

}  // namespace

FormWindow::FormWindow(rt::WindowDecl decl, std::string procedure)
    : FormController(std::move(decl)), procedure_(std::move(procedure)) {}

FormWindow::~FormWindow() {
  if (!killed_) FormWindow::Kill();
}

// ---------------------------------------------------------------------------------------------
// The form's values

void FormWindow::SetTitles(std::string insertTitle, std::string changeTitle) {
  insertTitle_ = std::move(insertTitle);
  changeTitle_ = std::move(changeTitle);
}

void FormWindow::SetButtons(rt::Control ok, rt::Control cancel, rt::Control help) {
  SetOkControl(ok);
  SetCancelControl(cancel);
  help_ = help;
}

void FormWindow::SetTables(rt::TableAccess& updated, rt::TableRelations& primary, rt::TableRelations& opener) {
  updated_ = &updated;
  primary_ = &primary;
  opener_ = &opener;
}

void FormWindow::SetViewModeControls(std::initializer_list<rt::Control> controls) {
  viewModeControls_.assign(controls.begin(), controls.end());
}

void FormWindow::SetExactTextControls(std::initializer_list<rt::Control> controls) {
  exactTextControls_.assign(controls.begin(), controls.end());
}

// ---------------------------------------------------------------------------------------------
// Start and end

int FormWindow::Init() {
  // A select request or a View button shows the record read-only, as a change.
  int request = RequestedAction;
  if (request == rt::RequestSelect || ViewOnlyDepth != 0) {
    viewMode_ = true;
    request = rt::RequestChange;
  }
  deleteMode_ = request == rt::RequestDelete;
  GlobalErrorReporter.PushProcedure(procedure_);
  pushed_ = true;

  SetRequest(request);
  if (int level = FormController::Init(); level != rt::LevelBenign) return level;
  SetErrorReporter(&GlobalErrorReporter);
  // The first prompt of the window is where the focus starts (and where "Save Record"'s Cancel
  // returns to).
  if (rt::Control first = FirstPrompt(Declaration().controls); first != 0) SetFirstControl(first);
  // The windows this form opens in turn start without a request of their own.
  RequestedAction = 0;
  ActionResponse = 0;

  if (viewMode_) {
    SetAskOnClose(false);  // closing a form that cannot change anything asks nothing
    // Nothing can be typed: the focus starts on Close, and the first tab stays in front.
    if (CancelControl() != 0) SetFirstControl(CancelControl());
  }

  if (!OpenTables()) return rt::LevelNotify;
  if (updated_) {
    tableRecord_ = std::make_unique<rt::TableFormRecord>(*updated_, primary_);
    SetRecord(tableRecord_.get());
  }
  BeforePrepare();
  if (PrepareRecord() != rt::LevelBenign) return rt::LevelNotify;  // a delete ends here

  if (!OpenWindow()) return rt::LevelNotify;
  SetupWindow();

  Resizer.Init(*this, rt::ResizeStrategy::Spread);
  Resizer.Reset();
  if (keepsPosition_) GlobalIniStore.RestoreWindow(procedure_, W());
  Resizer.Resize();
  Toolbar.Init(*this);
  Toolbar.AddTarget(this);
  Toolbar.SetHelpButton(help_);
  Reset(true);
  return rt::LevelBenign;
}

bool FormWindow::OpenTables() {
  if (!opener_) return true;
  if (opener_->Open() != 0) {
    // The open has said why; whatever it opened is given back.
    opener_->Close();
    return false;
  }
  tablesOpened_ = true;
  return true;
}

void FormWindow::SetupWindow() { StartDesktopClasses(); }

void FormWindow::StartDesktopClasses() {
  RequiredFields.Init(W(), 0, "Missing Information", "@PROMPT must be entered.");
  LookupKeys.Init(W(), rt::F5Key, 0);
  // Tabs in front keep their standard look, tabs behind turn grey; wizard pages are left alone.
  TabColors.Init(W(), rt::ColorNone, rt::ColorNone, 0xA3A3A3, rt::ColorNone, 0, 1, 0);
  TabColors.Reset();
  MouseWheel.Init(W());
}

int FormWindow::Kill() {
  if (killed_) return rt::LevelNotify;
  killed_ = true;
  RequiredFields.Kill();
  TabColors.Kill();
  // The window's place is taken while the window still exists.
  const bool opened = Opened() && W().Get(0, rt::Prop::Opened).IsTrue();
  if (opened && keepsPosition_) SaveWindowPosition(GlobalIniStore, W(), procedure_);
  Toolbar.Kill();
  Resizer.Kill();
  const int level = FormController::Kill();
  if (level == rt::LevelBenign) {
    if (tablesOpened_ && opener_) opener_->Close();
    tablesOpened_ = false;
    MouseWheel.Kill();
    LookupKeys.Kill();
    if (AutoComplete) AutoComplete->Kill();
  }
  SetRecord(nullptr);
  if (pushed_) GlobalErrorReporter.PopProcedure();
  pushed_ = false;
  return level;
}

// ---------------------------------------------------------------------------------------------
// Title, reset and view mode

void FormWindow::Ask() {
  switch (Request()) {
    case rt::RequestInsert: windowTitle_ = insertTitle_; break;
    case rt::RequestChange: windowTitle_ = changeTitle_; break;
    default: windowTitle_ = ""; break;
  }
  if (Opened()) {
    std::string title = windowTitle_.Clip();
    if (viewMode_) {
      // "Change Password Account" reads "View Password Account".
      const auto blank = title.find(' ');
      std::string view = "View";
      if (blank != std::string::npos) view += std::string_view(title).substr(blank);
      title = std::move(view);
    }
    W().SetText(0, title);
  }
  FormController::Ask();
}

void FormWindow::Reset(bool force) {
  if (Opened() && W().AcceptingAll()) return;  // the pass shows nothing again until it is done
  FormController::Reset(force);
  if (viewMode_ || deleteMode_) ApplyViewMode();
  if (Opened())
    for (rt::Control c : exactTextControls_) ShowTyped(c);
}

void FormWindow::ApplyViewMode() {
  if (!Opened()) return;
  rt::Window& w = W();
  if (!promptsStripped_) {
    // Each prompt loses its "&", so its letter no longer moves the focus to the entry.
    promptsStripped_ = true;
    for (rt::Control c : w.Controls()) {
      if (w.KindOf(c) != rt::ControlKind::Prompt) continue;
      const std::string text = w.Text(c);
      const auto amp = text.find('&');
      if (amp == std::string::npos) continue;
      w.SetText(c, text.substr(0, amp) + std::string(rt::Clip(text.substr(amp + 1))));
    }
  }
  for (rt::Control c : viewModeControls_) w.Disable(c);
  if (!deleteMode_) {
    if (OkControl() != 0) {
      w.Hide(OkControl());
      w.Disable(OkControl());
    }
    if (CancelControl() != 0) {
      w.SetText(CancelControl(), "Cl&ose");
      w.Set(CancelControl(), rt::Prop::Icon, "~close.ico");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Events

int FormWindow::RunForm(int number, int request) {
  FormController::RunForm(number, request);
  RequestedAction = request;
  RunLookup(number);
  return ActionResponse;
}

int FormWindow::OnAccepted() {
  RecordActivity();
  if (!Opened()) return rt::LevelBenign;
  const rt::Control field = Field();
  if (field != 0 && field == OkControl() && !viewMode_) {
    if (RequiredFields.ValidateAll(0) != 0) return rt::LevelBenign;  // the form stays as it is
  }
  if (field != 0 && field == CancelControl() && viewMode_) {
    W().Post(rt::EventCloseDown);
    return rt::LevelBenign;
  }
  for (rt::Control c : exactTextControls_)
    if (c == field && !CheckExactText(c)) return rt::LevelBenign;
  return FormController::OnAccepted();
}

// A blank-padded field cannot keep blanks at the end of a text, so a text that ends in blanks
// would be stored as something else than what was typed. While the user moves on, the entry
// keeps showing what was typed (also across resets); the accept-all pass of OK (or of "Save
// Record") says so and keeps the form open.
bool FormWindow::CheckExactText(rt::Control c) {
  rt::Window& w = W();
  const std::string typed = w.Text(c);
  if (typed.empty() || typed.back() != ' ' || rt::IsBlank(typed)) {
    typedWithBlanks_.erase(c);
    return true;
  }
  typedWithBlanks_[c] = typed;
  ShowTyped(c);
  if (!w.AcceptingAll()) return true;
  std::string text(1, '"');
  text += PromptOf(c);
  text += "\" ends in blanks, which cannot be stored.|Remove them, or add a character after them.";
  ShowMessage("Blanks at the End", text);
  w.Select(c);  // ends the pass: nothing is stored
  ShowTyped(c);
  return false;
}

// The field holds the text without its blanks; the entry goes on showing them.
void FormWindow::ShowTyped(rt::Control c) {
  auto it = typedWithBlanks_.find(c);
  if (it == typedWithBlanks_.end()) return;
  rt::Window& w = W();
  if (!rt::SameText(w.Get(c, rt::Prop::UseValue).ToText(), it->second)) {
    typedWithBlanks_.erase(it);  // the field has changed since (a history key, a lookup)
    return;
  }
  w.Display(c);
  w.SetText(c, it->second);
}

int FormWindow::OnEvent() {
  if (AutoComplete && Opened()) AutoComplete->OnEvent();
  return FormController::OnEvent();
}

int FormWindow::OnFieldEvent() {
  const int level = FormController::OnFieldEvent();
  if (Opened() && !W().Closing()) LookupKeys.OnEvent(W());
  return level;
}

int FormWindow::OnNewSelection() {
  const int level = FormController::OnNewSelection();
  if (Opened() && Field() != 0 && W().KindOf(Field()) == rt::ControlKind::Sheet) {
    // A new tab: a read-only form keeps the focus where nothing can be typed.
    if (viewMode_ && CancelControl() != 0) W().Select(CancelControl());
    TabColors.Reset();
  }
  return level;
}

int FormWindow::OnWindowEvent() {
  const int event = Event();
  const int level = FormController::OnWindowEvent();
  if (!Opened() || W().Closing()) return level;
  rt::Window& w = W();
  switch (event) {
    case rt::EventGainFocus: FillWindowQueue(); break;
    case rt::EventMoved:
    case rt::EventSized:
      if (!w.Get(0, rt::Prop::Maximize).IsTrue()) {
        if (w.Get(0, rt::Prop::Xpos).ToInteger() < 0) w.Set(0, rt::Prop::Xpos, 1);
        if (w.Get(0, rt::Prop::Ypos).ToInteger() < 0) w.Set(0, rt::Prop::Ypos, 1);
      }
      if (keepsPosition_ && w.Get(0, rt::Prop::Opened).IsTrue()) SaveWindowPosition(GlobalIniStore, w, procedure_);
      break;
    default: break;
  }
  return level;
}

// ---------------------------------------------------------------------------------------------
// Helpers

std::string FormWindow::PromptOf(rt::Control c) const {
  std::string prompt;
  for (rt::Control x : W().Controls()) {
    if (x == c) break;
    if (W().KindOf(x) == rt::ControlKind::Prompt) prompt = W().Text(x);
  }
  rt::String<80> text(prompt);
  ReplaceAllNoCase(text, "&", "");
  ReplaceAllNoCase(text, ":", "");
  return text.Clip();
}
