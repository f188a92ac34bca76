// UpdateOVPAS: the account form.
#include "accounts/UpdateOVPAS.h"

#include <utility>

#include "accounts/AccountEntrySteps.h"
#include "accounts/SendChoices.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/Calendar.h"
#include "session/Globals.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Decl.h"

namespace {

using namespace accountform;

// Carries no standard action, so a click is left for the form's OnAccepted to carry out.
rt::ControlDecl Lookup(rt::Control c, rt::Rect r) { return rt::button(c, "...", r); }

// The three droplists are tied to the fields of `choices`, not to the account record, so picking a
// key or value changes nothing in the account until an append button is used. `choices` must live
// as long as the window.
rt::WindowDecl Layout(SendTokenChoices& choices) {
  // Positions on the tabs derive from these. The URL entry is 204 - 19 = 185 wide and ends at 269;
  // its button starts at 84 + 204 - 16 = 272 and ends at 288, level with the full-width entries.
  constexpr int L = 12, E = 84, W = 204;  // prompts, entries and their width
  return rt::window("Password", {0, 0, 304, 200})
      .help(procedure::UpdateOVPAS)
      .add(rt::sheet(AccountSheet, {4, 4, 296, 170})
               .add(rt::tab(BasicTab, "Basic")
                        .add(rt::prompt(CategoryPrompt, "&Category:", {L, 26, 70, 10}))
                        .add(AccountFieldEntry(CategoryEntry, "@s30", {E, 25, 120, 11}, "Category",
                                               "Category of account"))
                        .add(Lookup(CategoryLookupButton, {E + 123, 24, 16, 13}))
                        .add(rt::prompt(DescriptionPrompt, "&Description:", {L, 44, 70, 10}))
                        .add(AccountFieldEntry(DescriptionEntry, "@s60", {E, 43, W, 11}, "Description",
                                               "Description of password entry"))
                        .add(rt::prompt(NamePrompt, "&Name:", {L, 62, 70, 10}))
                        .add(AccountFieldEntry(NameEntry, "@s128", {E, 61, W, 11}, "Name",
                                               "Name used on this account (optional)"))
                        .add(rt::prompt(PasswordPrompt, "&Password:", {L, 80, 70, 10}))
                        .add(AccountFieldEntry(PasswordEntry, "@s128", {E, 79, W, 11}, "Password",
                                               "Password used on this account"))
                        .add(rt::button(GenerateButton, "Generate random password", {E, 94, 104, 14}))
                        .add(rt::prompt(UrlPrompt, "&URL/Document:", {L, 118, 70, 10}))
                        .add(AccountFieldEntry(UrlEntry, "@s255", {E, 117, W - 19, 11}, "URL",
                                               "Internet address associated with this account (optional)"))
                        .add(Lookup(UrlLookupButton, {E + W - 16, 116, 16, 13})))
               .add(rt::tab(NotesTab, "Notes/Custom")
                        .add(rt::prompt(Custom1Prompt, "&Custom 1:", {L, 26, 70, 10}))
                        .add(AccountFieldEntry(Custom1Entry, "@s128", {E, 25, W, 11}, "Custom1",
                                               "Custom data field #1"))
                        .add(rt::prompt(Custom2Prompt, "Custom 2:", {L, 44, 70, 10}))
                        .add(AccountFieldEntry(Custom2Entry, "@s128", {E, 43, W, 11}, "Custom2",
                                               "Custom data field #2"))
                        .add(rt::prompt(Custom3Prompt, "Custom 3:", {L, 62, 70, 10}))
                        .add(AccountFieldEntry(Custom3Entry, "@s128", {E, 61, W, 11}, "Custom3",
                                               "Custom data field #3"))
                        .add(rt::prompt(NotesPrompt, "No&tes:", {L, 80, 70, 10}))
                        .add(rt::text(NotesText, {E, 79, W, 86}).use(AccountField("Notes")).vscroll()))
               .add(rt::tab(InteractionTab, "Interaction")
                        .add(rt::prompt(TargetPrompt, "&Target window:", {L, 26, 70, 10}))
                        .add(rt::combo(TargetCombo, "@s128", {E, 24, W, 12})
                                 .use(AccountField("TargetWindow"))
                                 .vscroll()
                                 .tip("Target this window title when sending text or monitoring")
                                 .msg("Target this window title when sending text or monitoring"))
                        .add(rt::prompt(RequiredTextPrompt, "Required te&xt:", {L, 44, 70, 10}))
                        .add(rt::combo(RequiredTextCombo, "@s60", {E, 42, W, 12})
                                 .use(AccountField("TargetWindowText"))
                                 .vscroll()
                                 .tip("Text a window must contain in order to be confirmed as the target")
                                 .msg("Text a window must contain in order to be confirmed as the target"))
                        .add(rt::prompt(SendPrompt, "&Send:", {L, 62, 70, 10}))
                        .add(AccountFieldEntry(SendEntry, "@s255", {E, 61, W, 11}, "Action",
                                               "Text or key presses to send to the target window"))
                        .add(rt::group(ActionGroup, "Action", {L, 78, 276, 46}))
                        .add(rt::group(KeyCodeGroup, "Key Code", {L + 6, 88, 150, 30}))
                        .add(rt::droplist(ModifierList, {L + 12, 100, 54, 12})
                                 .from(SendModifiers)
                                 .vscroll()
                                 .use(rt::Use(choices.modifier, "LOC:Modifier")))
                        .add(rt::droplist(KeyList, {L + 70, 100, 44, 12})
                                 .from(SendKeys)
                                 .vscroll()
                                 .use(rt::Use(choices.key, "LOC:Key")))
                        .add(rt::button(AppendKeyButton, "&Append", {L + 118, 99, 34, 14}))
                        .add(rt::group(ValueGroup, "Value", {L + 162, 88, 108, 30}))
                        .add(rt::droplist(ValueList, {L + 168, 100, 58, 12})
                                 .from(SendValues)
                                 .vscroll()
                                 .use(rt::Use(choices.value, "LOC:Value")))
                        .add(rt::button(AppendValueButton, "A&ppend", {L + 230, 99, 34, 14}))
                        .add(rt::check(WatchCheck, "&Watch", {L, 134, 40, 10})
                                 .use(AccountField("Watch"))
                                 .values("1", "0")
                                 .tip("Watch for the target window and automatically send (true/false)")
                                 .msg("Watch for the target window and automatically send (true/false)"))
                        .add(rt::prompt(WaitPrompt, "- number of seconds to wait before acting:", {L + 44, 134, 150, 10}))
                        .add(rt::spin(WaitSpin, "@n2", {L + 196, 133, 30, 11})
                                 .use(AccountField("Wait"))
                                 .range(0, 99)
                                 .tip("Wait for a period after target window appears before action taken")
                                 .msg("Wait for a period after target window appears before action taken")))
               .add(rt::tab(ExpiryTab, "Expiry")
                        .add(rt::prompt(LastChangedPrompt, "Last changed:", {L, 26, 70, 10}))
                        .add(rt::string(LastChangedDisplay, "@d17", {E, 26, 60, 10}).use(AccountField("LastChange")))
                        .add(rt::prompt(ExpiresPrompt, "&Expires:", {L, 44, 70, 10}))
                        .add(AccountFieldEntry(ExpiresEntry, "@d17b", {E, 43, 60, 11}, "Expires",
                                               "Date the password on this account expires"))
                        .add(Lookup(ExpiresLookupButton, {E + 63, 42, 16, 13}))
                        .add(rt::prompt(IntervalPrompt, "Expiry &interval:", {L, 62, 70, 10}))
                        .add(rt::spin(IntervalSpin, "@n_3b", {E, 61, 40, 11})
                                 .use(AccountField("ExpiryInterval"))
                                 .range(0, 999)
                                 .tip("The password on this account expires every n days")
                                 .msg("The password on this account expires every n days"))
                        .add(rt::string(DaysText, "days", {E + 44, 62, 30, 10}))))
      .add(rt::button(AccountOkButton, "&OK", {164, 180, 42, 14}).isDefault())
      .add(rt::button(AccountCancelButton, "Cancel", {210, 180, 42, 14}))
      .add(rt::button(AccountHelpButton, "Help", {256, 180, 42, 14}).action(rt::StdAction::Help));
}

// The account of the last OK through this form, for the history key; one for the process.
PasswordRecord& History() {
  // Shared by successive forms, so it has to outlive the form that receives its address.
  static PasswordRecord history;
  return history;
}

// Adds the expiry rule, the target-window default and the handling of a declined category to what
// AccountEntryForm and FormWindow do. Init keeps the password the form opened with, and
// OnCompleted compares it with the one being stored. categoryDeclined_ carries the result of a
// category check from one accepted event to the next.
class UpdateOVPASForm : public AccountEntryForm {
 public:
  UpdateOVPASForm()
      : AccountEntryForm(Layout(choices_), procedure::UpdateOVPAS, AccountEntryControlsOf<accountform::Control>(),
                         &History(), {{"All Files", "*.*"}}) {
    SetButtons(AccountOkButton, AccountCancelButton, AccountHelpButton);
    // The second number is the field's position in the history record, not its place on the tabs:
    // the notes are on the second tab but have number 18. The numbers 2 to 18 each occur once, and
    // a wrong one would bring another field's value into the entry.
    const std::pair<rt::Control, int> pairs[] = {
        {CategoryEntry, 2},   {DescriptionEntry, 3},  {NameEntry, 4},      {PasswordEntry, 5},
        {UrlEntry, 6},        {Custom1Entry, 7},      {Custom2Entry, 8},   {Custom3Entry, 9},
        {LastChangedDisplay, 10}, {ExpiresEntry, 11}, {IntervalSpin, 12},  {TargetCombo, 13},
        {RequiredTextCombo, 14},  {SendEntry, 15},    {WatchCheck, 16},    {WaitSpin, 17},
        {NotesText, 18}};
    for (const auto& [control, field] : pairs) AddHistoryField(control, field);
    SetViewModeControls({CategoryEntry, DescriptionEntry, NameEntry, PasswordEntry, UrlEntry, Custom1Entry,
                         Custom2Entry, Custom3Entry, NotesText, TargetCombo, RequiredTextCombo, SendEntry,
                         ModifierList, KeyList, ValueList, WatchCheck, WaitSpin, ExpiresEntry, IntervalSpin,
                         CategoryLookupButton, UrlLookupButton, ExpiresLookupButton});
    // These lists have no empty row, so they start on their first entries. The modifier list does
    // have one, and KeyToken with an empty modifier and "a" gives "[a]". The values are set in the
    // body because members are constructed after the base class that receives the layout.
    choices_.key = "a";
    choices_.value = "NAME";
  }

 protected:
  // A new account targets the window that was in front before the program's.
  void PrimeDefaults() override {
    // The base primes the record first; in the other order its defaults could overwrite the title
    // set below.
    FormWindow::PrimeDefaults();
    // Read once into a local, since the shared handle can change between the test for 0 and the
    // reading of the caption.
    const auto window = LastForegroundWindow.load();
    if (window == 0) return;
    const std::string title = rt::os::CurrentDesktop().WindowCaption(window, 1023);
    // The title later serves as a pattern in TitleMatches, so a "*" or "?" in it acts as a
    // wildcard. A blank caption leaves the field as it was primed, because a blank pattern has a
    // meaning of its own: send to the last foreground window.
    if (!rt::IsBlank(title)) PAS->TargetWindow = title;
  }

  void SetupWindow() override {
    ShowMasterSettings();
    StartEntryClasses();
    // Copies the Disable state of the Expires entry, so it has to come after any step that may
    // change that state.
    FollowExpiresEntry();
    FillTargetWindowList();
  }

  // The form's own steps stand on both sides of the base call: the list refill and the token
  // append come before it, the lookup buttons after it. The base's level is returned unchanged,
  // except where the event is dropped early.
  int OnAccepted() override {
    RecordActivity();
    if (!Opened()) return rt::LevelBenign;
    // A click on OK that took the focus off a category the user then declined to pick is not
    // carried out: the focus is back on the category, where the declined list left it.
    const bool declined = std::exchange(categoryDeclined_, false);
    // The focus is tested as well: if it has left the category since the decline, OK is carried
    // out as usual.
    if (Field() == AccountOkButton && declined && W().Focus() == CategoryEntry) return rt::LevelBenign;
    if (Field() == TargetCombo) FillTargetWindowList();
    AppendChosenToken(choices_);
    const int level = FormWindow::OnAccepted();
    // The base may have closed the window, for instance on OK; the steps below work on its
    // controls and must not run then.
    if (!Opened() || W().Closing()) return level;
    // The calendar button is handled here because it belongs to this form; any other control is
    // passed on to TakeEntryButton.
    if (Field() == ExpiresLookupButton) ChooseExpiry();
    else TakeEntryButton();
    FollowExpiresEntry();
    return level;
  }

  // A pick clears the flag. While the window is accepting all its entries a missing pick doesn't
  // set it, so only a decline from an entry's own check can stop the next OK.
  void CategoryChecked(bool picked) override { categoryDeclined_ = !picked && !W().AcceptingAll(); }

  // OK has taken every entry into the record: the expiry rule, then the class library stores it.
  int OnCompleted() override {
    // Viewing and deleting leave both dates alone. LastChange is set on any stored insert or
    // change, even when the password stayed the same.
    if (!ViewMode() && (Request() == rt::RequestInsert || Request() == rt::RequestChange)) {
      // Read once, so that LastChange and the new expiry rest on the same day even if midnight
      // passes in between.
      const int today = rt::Today();
      PAS->LastChange = today;
      // The expiry moves only when the password differs from the one at opening, an interval is
      // set and the present date falls short of today plus the interval. With today 80000 and an
      // interval of 30, an expiry of 80010 becomes 80030 and one of 80100 stays. An account that
      // never expires has 0, which is below 80030, so it gets a date too.
      if (!(PAS->Password == startPassword_.Raw()) && PAS->ExpiryInterval != 0 &&
          PAS->Expires < today + PAS->ExpiryInterval)
        PAS->Expires = today + PAS->ExpiryInterval;
    }
    return FormWindow::OnCompleted();
  }

  int OnSelected() override {
    // Both combos refill when selected, since windows may have opened or closed while the form was
    // up.
    if (Opened() && (Field() == TargetCombo || Field() == RequiredTextCombo)) FillTargetWindowList();
    return FormWindow::OnSelected();
  }

  int Init() override {
    const int level = FormWindow::Init();
    // Copied after the base's Init, so whatever that put into the record counts as the starting
    // value and not as a change by the user. Taken any earlier, it could make OnCompleted see a
    // new password where none was typed.
    startPassword_ = PAS->Password;
    return level;
  }

 private:
  void ChooseExpiry() {
    PAS->Expires = Calendar(PAS->Expires, "Select Date");
    // The calendar's result goes straight into the record, so the entry must be redrawn to show
    // it.
    W().Display(ExpiresEntry);
  }

  // The Expires "..." button is usable exactly when its entry is.
  void FollowExpiresEntry() {
    // Called from SetupWindow and after accepted events; without an open window there are no
    // controls to read or set.
    if (!Opened()) return;
    W().Set(ExpiresLookupButton, rt::Prop::Disable, W().Get(ExpiresEntry, rt::Prop::Disable).IsTrue() ? 1 : 0);
  }

  SendTokenChoices choices_;
  rt::String<128> startPassword_;
  bool categoryDeclined_ = false;  // the last accepted control was the category, and no pick came
};

}  // namespace

void UpdateOVPAS() {
  // The window's lists refer to members of this object, so it must exist until Run has returned.
  UpdateOVPASForm form;
  ActionResponse = form.Run();
}
