// Wizard:AddPassword: the new-account wizard.
#include "accounts/Wizard_AddPassword.h"

#include <string>
#include <string_view>

#include "accounts/AccountEntrySteps.h"
#include "accounts/SendChoices.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/WindowList.h"
#include "desktop/WizardClass.h"
#include "session/Globals.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"

namespace {

using namespace add_password;

// The kinds of account and what is sent, as the two option boxes hold them.
constexpr const char* ManualSend = "A";
constexpr const char* AutomaticSend = "B";
constexpr const char* StoreOnly = "C";
constexpr const char* OtherInformation = "D";

// The values the wizard keeps besides the record.
struct Values {
  rt::String<1> accountType;
  rt::String<1> sendType;
  SendTokenChoices send;
};

// Every page starts with its lines of text at the top of the sheet.
constexpr int X = 88;

rt::ControlDecl Text(rt::Control c, const char* text, int y) { return rt::string(c, text, {X, y, 300, 10}); }

// The three lines the Description and Password pages open with.
rt::ControlDecl& Explain(rt::ControlDecl& tab, rt::Control first) {
  return tab.add(Text(first, "You can save different types of information in your new password \"account\". ", 12))
      .add(Text(first + 1, "Enter any information you want to track or share with other applications.", 21))
      .add(Text(first + 2, "If you do not wish to track certain pieces of information, leave them blank.", 30));
}

rt::WindowDecl Layout(Values& v) {
  constexpr int W = 290;  // the width of an entry across the page
  rt::ControlDecl introduction = rt::tab(IntroductionTab, "Introduction");
  introduction.add(Text(IntroLine1, "Qel Orvalis can store password or other information, and", 12))
      .add(Text(IntroLine2, "optionally send it to other applications.", 21))
      .add(Text(IntroLine3, "What do you want to do?", 36))
      .add(rt::option(TypeOption, "Type of Password Account", {X, 50, W + 10, 70})
               .use(rt::Use(v.accountType, "LOC:AccountType"))
               .add(rt::radio(ManualSendRadio, "Store password information that will be sent when you ask it to be",
                              {X + 8, 64, W - 10, 10})
                        .value(ManualSend))
               .add(rt::radio(AutomaticSendRadio, "Store password information that will be sent automatically",
                              {X + 8, 77, W - 10, 10})
                        .value(AutomaticSend))
               .add(rt::radio(StoreOnlyRadio, "Just store information", {X + 8, 90, W - 10, 10}).value(StoreOnly))
               .add(rt::radio(OtherInfoRadio, "Store other information", {X + 8, 103, W - 10, 10})
                        .value(OtherInformation)));

  rt::ControlDecl description = rt::tab(DescriptionTab, "Description");
  Explain(description, DescriptionLine1)
      .add(rt::prompt(CategoryPrompt, "You can assign a &category, such as personal, business, credit card, etc:",
                      {X, 50, W, 10}))
      .add(AccountFieldEntry(CategoryEntry, "@s30", {X, 62, 124, 11}, "Category", "Category of account"))
      .add(rt::button(CategoryLookupButton, "...", {X + 127, 61, 16, 13}))
      .add(rt::prompt(DescriptionPrompt, "You can give this account a &description:", {X, 84, W, 10}))
      .add(AccountFieldEntry(DescriptionEntry, "@s60", {X, 96, W - 20, 11}, "Description",
                             "Description of password entry"));

  rt::ControlDecl password = rt::tab(PasswordTab, "Password");
  Explain(password, PasswordLine1)
      .add(rt::prompt(NamePrompt, "If there is a &name associated with this account, enter it here:", {X, 50, W, 10}))
      .add(AccountFieldEntry(NameEntry, "@s128", {X, 62, W - 20, 11}, "Name", "Name used on this account (optional)"))
      .add(rt::prompt(PasswordPrompt, "Enter the &password or sensitive information you want to track:",
                      {X, 84, W, 10}))
      .add(AccountFieldEntry(PasswordEntry, "@s128", {X, 96, W - 20, 11}, "Password", "Password used on this account"))
      .add(rt::button(GenerateButton, "Generate random password", {X, 114, 104, 14}));

  std::string startUrlLine(1, '"');
  startUrlLine += "Start URL\" button on the list of passwords.  If you would like to do this,";
  rt::ControlDecl url = rt::tab(UrlTab, "URL");
  url.add(Text(UrlLine1, "You can start a document, or internet location automatically be using the", 12))
      .add(Text(UrlLine2, startUrlLine.c_str(), 21))
      .add(Text(UrlLine3, "enter the name of the URL or document here:", 30))
      .add(AccountFieldEntry(UrlEntry, "@s255", {X, 46, W - 19, 11}, "URL",
                             "Internet address associated with this account (optional)"))
      .add(rt::button(UrlLookupButton, "...", {X + W - 16, 45, 16, 13}))
      .add(rt::button(StartUrlButton, "Start this URL or document now", {X, 64, 120, 14}));

  rt::ControlDecl target = rt::tab(TargetTab, "Target");
  target.add(Text(TargetLine1, "Click on the application you would like information sent to, then click back", 12))
      .add(Text(TargetLine2, "to the Qel Orvalis and press NEXT.", 21))
      .add(Text(TargetLine3, "You will be given an opportunity to change your selection.", 36))
      .add(Text(TargetLine4, "You may also press NEXT to select from a list of active applications, or", 51))
      .add(Text(TargetLine5, "to simply enter the name of the application you wish to send to.", 60));

  rt::ControlDecl interaction = rt::tab(InteractionTab, "Interaction");
  interaction.add(Text(InteractionLine1, "You may modify, or specify more details for the target application.", 12))
      .add(Text(InteractionLine2, "Wildcards may be used in the window title.  For example, you may", 21))
      .add(Text(InteractionLine3, "wish to have Qel Orvalis look for any window that:", 30))
      .add(Text(InteractionLine4, "- contains the word \"bank\":  *Bank*", 39))
      .add(Text(InteractionLine5, "- ends with the word \"bank\":  *Bank", 48))
      .add(Text(InteractionLine6, "- starts with the word \"bank\":  Bank*", 57))
      .add(rt::prompt(TargetPrompt, "What is the title of the window in the target application?", {X, 72, W, 10}))
      .add(rt::combo(TargetCombo, "@s128", {X, 84, W, 12})
               .use(AccountField("TargetWindow"))
               .vscroll()
               .tip("Target this window title when sending text or monitoring")
               .msg("Target this window title when sending text or monitoring"))
      .add(rt::panel(TipPanel, {X, 102, W + 10, 40}))
      .add(rt::string(TipText, "Tip:", {X + 6, 108, 20, 10}))
      .add(rt::prompt(RequiredTextPrompt, "The window must contain the following text (optional):",
                      {X + 28, 108, W - 34, 10}))
      .add(rt::combo(RequiredTextCombo, "@s60", {X + 28, 121, W - 34, 12})
               .use(AccountField("TargetWindowText"))
               .vscroll()
               .tip("Text a window must contain in order to be confirmed as the target")
               .msg("Text a window must contain in order to be confirmed as the target"));

  rt::ControlDecl send = rt::tab(SendTab, "Send");
  send.add(rt::option(SendOption, "Send", {X, 8, W + 10, 28})
               .use(rt::Use(v.sendType, "LOC:SendType"))
               .add(rt::radio(PasswordSendRadio, "Password", {X + 8, 20, 50, 10}).value("A"))
               .add(rt::radio(NameAndPasswordSendRadio, "Name and Password", {X + 64, 20, 84, 10}).value("B"))
               .add(rt::radio(NameSendRadio, "Name", {X + 154, 20, 44, 10}).value("C"))
               .add(rt::radio(OtherSendRadio, "Other", {X + 204, 20, 44, 10}).value("D")))
      .add(rt::prompt(SendPrompt, "What should be sent to the target application?", {X, 44, W, 10}))
      .add(AccountFieldEntry(SendEntry, "@s255", {X, 56, W + 10, 11}, "Action",
                             "Text or key presses to send to the target window"))
      .add(rt::group(KeyGroup, "Append a key press", {X, 76, 160, 34}))
      .add(rt::droplist(ModifierList, {X + 6, 90, 56, 12})
               .from(SendModifiers)
               .vscroll()
               .use(rt::Use(v.send.modifier, "LOC:Modifier")))
      .add(rt::droplist(KeyList, {X + 66, 90, 48, 12}).from(SendKeys).vscroll().use(rt::Use(v.send.key, "LOC:Key")))
      .add(rt::button(AppendKeyButton, "&Append", {X + 118, 89, 36, 14}))
      .add(rt::group(ValueGroup, "Append a preset value", {X + 166, 76, 134, 34}))
      .add(rt::droplist(ValueList, {X + 172, 90, 76, 12})
               .from(SendValues)
               .vscroll()
               .use(rt::Use(v.send.value, "LOC:Value")))
      .add(rt::button(AppendValueButton, "A&ppend", {X + 252, 89, 40, 14}));

  rt::ControlDecl other = rt::tab(OtherTab, "Other");
  other.add(Text(OtherLine, "You may wish to enter some of the following information:", 12))
      .add(rt::prompt(Custom1Prompt, "Custom 1:", {X, 31, 56, 10}))
      .add(AccountFieldEntry(Custom1Entry, "@s128", {X + 60, 30, W - 50, 11}, "Custom1", "Custom data field #1"))
      .add(rt::prompt(Custom2Prompt, "Custom 2:", {X, 47, 56, 10}))
      .add(AccountFieldEntry(Custom2Entry, "@s128", {X + 60, 46, W - 50, 11}, "Custom2", "Custom data field #2"))
      .add(rt::prompt(Custom3Prompt, "Custom 3:", {X, 63, 56, 10}))
      .add(AccountFieldEntry(Custom3Entry, "@s128", {X + 60, 62, W - 50, 11}, "Custom3", "Custom data field #3"))
      .add(rt::prompt(NotesPrompt, "No&tes:", {X, 79, 56, 10}))
      .add(rt::text(NotesText, {X + 60, 78, W - 50, 74}).use(AccountField("Notes")).vscroll());

  return rt::window("Password", {0, 0, 400, 194})
      .help(procedure::UpdateOVPAS)
      .add(rt::sheet(Sheet, {80, 4, 316, 160})
               .wizard()
               .add(std::move(introduction))
               .add(std::move(description))
               .add(std::move(password))
               .add(std::move(url))
               .add(std::move(target))
               .add(std::move(interaction))
               .add(std::move(send))
               .add(std::move(other)))
      .add(rt::image(Picture, "newpa.gif", {6, 6, 70, 158}))
      .add(rt::button(BackButton, "&Back", {196, 174, 48, 14}))
      .add(rt::button(NextButton, "&Next", {246, 174, 48, 14}).isDefault())
      .add(rt::button(FinishButton, "&Finish", {246, 174, 48, 14}))
      .add(rt::button(CancelButton, "Cancel", {298, 174, 48, 14}))
      .add(rt::button(HelpButton, "Help", {348, 174, 48, 14}).action(rt::StdAction::Help));
}

// The account of the last Finish, for the history key; one for the process.
PasswordRecord& History() {
  static PasswordRecord history;
  return history;
}

// Text that names a web address: the clipboard's or a window title's is offered as the URL.
bool LooksLikeWebAddress(std::string_view text) {
  const std::string upper = rt::Upper(text);
  return upper.find("HTTP") != std::string::npos || upper.find("WWW") != std::string::npos ||
         upper.find(".COM") != std::string::npos;
}

class AddPasswordWindow;

// The wizard's stepper: every page the account's kind leaves shown, in order.
class AddPasswordWizardSteps : public WizardClass {
 public:
  explicit AddPasswordWizardSteps(AddPasswordWindow& form) : form_(form) {}
  void Reset() override;
  void OnBack() override {}
  void OnNext() override;
  int ValidateTab() override;

 private:
  AddPasswordWindow& form_;
};

class AddPasswordWindow : public AccountEntryForm {
 public:
  AddPasswordWindow()
      : AccountEntryForm(Layout(values_), procedure::Wizard_AddPassword,
                         AccountEntryControlsOf<add_password::Control>(), &History(),
                         // The URL's "..." offers documents first (the account form: any file).
                         {{"Documents", "*.doc"}, {"All Files", "*.*"}}),
        steps_(*this) {
    SetButtons(FinishButton, CancelButton, HelpButton);
    const std::pair<rt::Control, int> pairs[] = {
        {CategoryEntry, 2}, {DescriptionEntry, 3}, {NameEntry, 4},        {PasswordEntry, 5},
        {UrlEntry, 6},      {Custom1Entry, 7},     {Custom2Entry, 8},     {Custom3Entry, 9},
        {TargetCombo, 13},  {RequiredTextCombo, 14}, {SendEntry, 15},     {NotesText, 18}};
    for (const auto& [control, field] : pairs) AddHistoryField(control, field);
    SetViewModeControls({TypeOption, ManualSendRadio, AutomaticSendRadio, StoreOnlyRadio, OtherInfoRadio,
                         CategoryEntry, CategoryLookupButton, DescriptionEntry, NameEntry, PasswordEntry, UrlEntry,
                         UrlLookupButton, TargetCombo, RequiredTextCombo, SendOption, PasswordSendRadio,
                         NameAndPasswordSendRadio, NameSendRadio, OtherSendRadio, SendEntry, ModifierList, KeyList,
                         ValueList, Custom1Entry, Custom2Entry, Custom3Entry, NotesText});
    values_.accountType = ManualSend;
    values_.sendType = "A";
    values_.send.key = "a";
    values_.send.value = "NAME";
  }

  // Whatever the caller asked for, this wizard adds an account.
  int Init() override {
    RequestedAction = rt::RequestInsert;
    return FormWindow::Init();
  }

  // A completed wizard tells the frame, which rebuilds its watch list; the account list that
  // opened the wizard leaves this to it, so the frame hears once of each new account. Started by
  // the frame, it also tells an open account list, which shows the new account.
  int Kill() override {
    if (!posted_ && Response() == rt::RequestCompleted) {
      posted_ = true;
      PostAccountsAdded();
    }
    return FormWindow::Kill();
  }

  AddPasswordWizardSteps& Steps() { return steps_; }

  // The required-text line (with its tip) on the Interaction page.
  void ShowRequiredTextLine(bool show) {
    for (rt::Control c : {TipPanel, TipText, RequiredTextPrompt, RequiredTextCombo}) W().Set(c, rt::Prop::Hide, show ? 0 : 1);
  }

  bool TargetBlank() const { return PAS->TargetWindow.IsBlank(); }

  // View mode again after the stepper has shown its buttons (it would show Finish on the last page).
  void ReapplyViewMode() {
    if (ViewMode()) ApplyViewMode();
  }

 protected:
  // The window opens on the kind of account, not on the first prompt (which lies on a later page).
  void BeforePrepare() override {
    if (!ViewMode()) SetFirstControl(TypeOption);
  }

  void SetupWindow() override {
    ShowMasterSettings();
    // The stepper before the desktop classes: the tab colours leave a wizard's pages alone.
    steps_.Init(W(), Sheet, BackButton, NextButton, FinishButton, CancelButton, 1, 1, 0, 1);
    StartEntryClasses();
    GuessDefaults();
    ApplyAccountType();
    ApplySendType();
  }

  int OnAccepted() override {
    RecordActivity();
    if (!Opened()) return rt::LevelBenign;
    if (Field() == TypeOption) ApplyAccountType();
    else if (Field() == TargetCombo) TargetAccepted();
    AppendChosenToken(values_.send);
    const int level = FormWindow::OnAccepted();
    if (!Opened() || W().Closing()) return level;
    TakeEntryButton();
    switch (Field()) {
      // After a generated password the keyboard goes on to Next.
      case GenerateButton: W().Select(NextButton); break;
      case StartUrlButton: StartUrl(); break;
      case SendOption: ApplySendType(); break;
      case BackButton:
      case NextButton:
        steps_.OnAccepted(Field());
        FocusPage();
        break;
      default: break;
    }
    return level;
  }

  // Finish has taken every entry into the record: the account is new today.
  int OnCompleted() override {
    if (!ViewMode()) PAS->LastChange = rt::Today();
    return FormWindow::OnCompleted();
  }

  // The sheet shows another page than the stepper's when a control on it took the focus (a
  // field that Finish refused, "Save Record" returning to the first control): the stepper follows,
  // so Back, Next and Finish fit the page in front.
  int OnNewSelection() override {
    const int level = FormWindow::OnNewSelection();
    if (Opened() && !W().Closing() && Field() == Sheet && steps_.WIZARDACTIVE) {
      const int shown = W().Choice(Sheet);
      if (shown >= 1 && shown != steps_.CURTABNUM) {
        steps_.CURTABNUM = shown;
        steps_.Reset();
      }
    }
    return level;
  }

  int OnSelected() override {
    if (Opened()) {
      if (Field() == TargetCombo) {
        FillTargetWindowList();
        TakeLastWindowInFront();
      } else if (Field() == RequiredTextCombo) {
        FillTargetWindowList();
      }
    }
    return FormWindow::OnSelected();
  }

 private:
  // ---- the defaults at the start

  void GuessDefaults() {
    if (PAS->Name.IsBlank()) PAS->Name = GetNetworkUserName();
    // The first category in the file's order; none when there is none.
    CAT->Category = "";
    rt::Table& categories = OVCAT.Handle();
    if (categories.SetFileOrder() == 0) categories.Next();
    PAS->Category = CAT->Category;
    // A web address the user copied, or one a window shows in its title (a browser's), is only a
    // suggestion: it stands in the entry, and nothing is opened unless the user asks.
    const std::string clipboard = rt::Clipboard();
    if (LooksLikeWebAddress(clipboard)) {
      const auto start = clipboard.find_first_not_of(' ');
      PAS->URL = start == std::string::npos ? std::string() : clipboard.substr(start);
    }
    FillTargetWindowList();
    WindowQueue& q = *Q_WIN;
    for (int i = 1; i <= q.Records(); ++i) {
      q.Get(i);
      const std::string_view title = rt::Clip(q.Buffer().TITLE.View());
      if (!LooksLikeWebAddress(title)) continue;
      PAS->URL = title;
      break;
    }
  }

  // ---- the kind of account and what is sent

  void ApplyAccountType() {
    rt::Window& w = W();
    const std::string type = values_.accountType.Clip();
    struct Kind {
      const char* type;
      bool password, url, sending, other;
      int watch, wait;
      const char* title;
    };
    static const Kind kinds[] = {
        {ManualSend, true, true, true, false, 0, 1, "New Password Account - Store/Manual Send"},
        {AutomaticSend, true, true, true, false, 1, 3, "New Password Account - Store/Automatic Send"},
        {StoreOnly, true, true, false, true, 0, 1, "New Password Account - Store Password"},
        {OtherInformation, false, false, false, true, 0, 1, "New Password Account - Store General"},
    };
    for (const Kind& k : kinds) {
      if (type != k.type) continue;
      w.Set(PasswordTab, rt::Prop::Hide, k.password ? 0 : 1);
      w.Set(UrlTab, rt::Prop::Hide, k.url ? 0 : 1);
      for (rt::Control tab : {TargetTab, InteractionTab, SendTab}) w.Set(tab, rt::Prop::Hide, k.sending ? 0 : 1);
      w.Set(OtherTab, rt::Prop::Hide, k.other ? 0 : 1);
      PAS->Watch = static_cast<std::uint8_t>(k.watch);
      PAS->Wait = static_cast<std::uint8_t>(k.wait);
      w.SetText(0, k.title);
      steps_.Reset();
      return;
    }
    w.SetText(0, "New Password Account");
    w.Select(TypeOption);
  }

  void ApplySendType() {
    rt::Window& w = W();
    const std::string type = values_.sendType.Clip();
    if (type == "A") PAS->Action = "[password][enter]";
    else if (type == "B") PAS->Action = "[name][tab][password][enter]";
    else if (type == "C") PAS->Action = "[name][tab]";
    const bool other = type == "D";
    w.Set(SendEntry, rt::Prop::Disable, other ? 0 : 1);
    w.Set(KeyGroup, rt::Prop::Hide, other ? 0 : 1);
    w.Set(ValueGroup, rt::Prop::Hide, other ? 0 : 1);
    for (rt::Control c = ModifierList; c <= AppendKeyButton; ++c) w.Set(c, rt::Prop::Hide, other ? 0 : 1);
    for (rt::Control c = ValueList; c <= AppendValueButton; ++c) w.Set(c, rt::Prop::Hide, other ? 0 : 1);
    w.Unhide(SendEntry);
    w.Display(SendEntry);
    ReapplyViewMode();
  }

  // ---- the target window

  void TargetAccepted() {
    FillTargetWindowList();
    const bool offered = !W().Get(RequiredTextCombo, rt::Prop::Hide).IsTrue();
    OfferRequiredText();
    // The Tab that left the target showed the required-text line only after it had chosen the
    // next control (then Back): the line is what comes next, so the keyboard goes there.
    if (!offered && !W().Get(RequiredTextCombo, rt::Prop::Hide).IsTrue() && rt::KeyCode() == rt::TabKey &&
        W().Focus() != TargetCombo)
      W().Select(RequiredTextCombo);
  }

  // The required-text line is offered for a target, except for a pattern that names a file
  // manager or an old browser, which is matched on its title alone.
  void OfferRequiredText() {
    const std::string upper = rt::Upper(PAS->TargetWindow.Clip());
    ShowRequiredTextLine(!(rt::IsBlank(upper) || upper.find("EXPLORER") != std::string::npos ||
                           upper.find("NETSCAPE") != std::string::npos));
  }

  // The window the user clicked before coming back to the wizard becomes the target, when the
  // target is still blank.
  void TakeLastWindowInFront() {
    const auto window = LastForegroundWindow.load();
    if (window == 0 || !TargetBlank()) return;
    const std::string title = rt::os::CurrentDesktop().WindowCaption(window, 1023);
    if (title.empty()) return;
    PAS->TargetWindow = title;
    W().Display(TargetCombo);
    OfferRequiredText();
  }

  // ---- buttons

  // Opened only here, when the user asks; what the shell makes of it is not examined.
  void StartUrl() {
    W().Update();
    const std::string url(PAS->URL.Clip());
    if (!rt::IsBlank(url)) rt::os::CurrentDesktop().ShellOpen(url);
  }

  // After a step the keyboard is on the page in front: on its first control that takes input, or
  // on the way forward when it has none.
  void FocusPage() {
    rt::Window& w = W();
    const rt::Control tab = w.TabOf(Sheet, steps_.CURTABNUM);
    for (rt::Control c : w.Controls()) {
      rt::Control parent = w.ParentOf(c);
      while (parent != 0 && parent != tab) parent = w.ParentOf(parent);
      if (parent != tab) continue;
      switch (w.KindOf(c)) {
        case rt::ControlKind::Entry:
        case rt::ControlKind::Text:
        case rt::ControlKind::Option:
        case rt::ControlKind::Combo:
        case rt::ControlKind::DropList:
        case rt::ControlKind::Spin:
        case rt::ControlKind::Check:
          if (w.IsVisible(c) && w.IsEnabled(c)) {
            w.Select(c);
            return;
          }
          break;
        default: break;
      }
    }
    const rt::Control forward = steps_.GetForwardButton();
    if (w.IsVisible(forward) && w.IsEnabled(forward)) w.Select(forward);
    else w.Select(CancelButton);
  }

  Values values_;
  AddPasswordWizardSteps steps_;
  bool posted_ = false;
};

void AddPasswordWizardSteps::Reset() {
  SetButtonStates();
  form_.ReapplyViewMode();
}

// The required-text line is offered once there is a target to look into.
void AddPasswordWizardSteps::OnNext() { form_.ShowRequiredTextLine(!form_.TargetBlank()); }

// Only while the category can be seen: a category the table refuses keeps the wizard on its page.
int AddPasswordWizardSteps::ValidateTab() {
  if (!W().IsVisible(add_password::CategoryEntry)) return 0;
  return OVPASAccess->ValidateField(2) != 0 ? 5 : 0;
}

}  // namespace

void Wizard_AddPassword() {
  AddPasswordWindow wizard;
  ActionResponse = wizard.Run();
}
