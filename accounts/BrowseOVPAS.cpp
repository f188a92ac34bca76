// BrowseOVPAS: the account list.
#include "accounts/BrowseOVPAS.h"

#include <atomic>
#include <cctype>

#include "accounts/UpdateOVPAS.h"
#include "accounts/Wizard_AddPassword.h"
#include "data/ProgramObjects.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/ListInstance.h"
#include "accounts/Send.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Bindings.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"

namespace {

constexpr const char* ThisProcedure = "BrowseOVPAS";
constexpr const char* QueryClassName = "PASSWORDS";

rt::Use Field(const char* name) {
  return rt::UseField(PasswordLayout(), [] { return OVPAS.Buffer(); }, name);
}

rt::ControlDecl Locator(rt::Control tab, const char* tabText, rt::Control prompt, const char* promptText,
                        rt::Control entry, const char* picture, const char* field, const char* tip) {
  return rt::tab(tab, tabText)
      .add(rt::prompt(prompt, promptText, {10, 170, 66, 10}))
      .add(rt::entry(entry, picture, {80, 168, 180, 12}).use(Field(field)).tip(tip).msg(tip));
}

rt::WindowDecl Layout(rt::String<20>& clipboardChoice) {
  using rt::ListColumn;
  return rt::window("Passwords", {0, 0, 468, 236})
      .mdi()
      .help("BrowseOVPAS")
      .icon("winpyr.ico")
      .resizable()
      .maximizeBox()
      .add(rt::list(AccountList, {10, 20, 448, 144})
               .tip("Browsing passwords")
               .vscroll()
               .hscroll()
               .icons({"~GLASSES.ICO", "~GREEN.ICO", "~RED.ICO", "~YELLOW.ICO"})
               .columns({ListColumn(11, "", "@s1").withIcon(),
                         ListColumn(50, "Category", "@s30"),
                         ListColumn(111, "Description", "@s60"),
                         ListColumn(57, "Name", "@s128"),
                         ListColumn(53, "URL", "@s255"),
                         ListColumn(39, "Password", "@s128"),
                         ListColumn(49, "Last Change", "@d17"),
                         ListColumn(49, "Expires", "@d17"),
                         ListColumn(80, "Custom 1", "@s128"),
                         ListColumn(80, "Custom 2", "@s128"),
                         ListColumn(80, "Custom 3", "@s128"),
                         ListColumn(50, "Expiry Interval", "@p<<# daysp"),
                         ListColumn(80, "Target Window", "@s60"),
                         ListColumn(80, "Required text", "@s60"),
                         ListColumn(80, "Action", "@s255"),
                         ListColumn(27, "Watch", "@s1"),
                         ListColumn(20, "Wait", "@n2"),
                         ListColumn(80, "Notes", "@s255"),
                         ListColumn(40, "", "@n_10").hide()}))
      .add(rt::group(ButtonGroup, "", {4, 190, 192, 42}))
      .add(rt::group(ClipboardGroup, "Copy to Clipboard", {200, 190, 132, 42}))
      .add(rt::droplist(ClipboardField, {206, 200, 120, 80})
               .from("Password|Name|URL|Category|Description|Custom 1|Custom 2|Custom 3")
               .use(rt::Use(clipboardChoice, "LOC:ClipboardField")))
      .add(rt::button(PlaceOnClipboardButton, "&Place on Clipboard", {206, 214, 120, 14}))
      .add(rt::button(ViewButton, "&View", {10, 198, 44, 14}))
      .add(rt::button(NewButton, "&New", {56, 198, 44, 14}))
      .add(rt::button(ChangeButton, "&Change", {102, 198, 44, 14}).isDefault())
      .add(rt::button(DeleteButton, "&Delete", {148, 198, 44, 14}))
      .add(rt::button(StartUrlButton, "Start &URL", {10, 214, 44, 14}))
      .add(rt::button(SendButton, "&Send", {56, 214, 44, 14}))
      .add(rt::button(QueryButton, "&Query", {102, 214, 44, 14}))
      .add(rt::button(ResetButton, "&Reset", {148, 214, 44, 14}))
      .add(rt::sheet(SortSheet, {4, 4, 460, 182})
               .add(Locator(CategoryTab, "Category", CategoryPrompt, "Locate Category:", CategoryLocator, "@s30",
                            "Category", "Category of account"))
               .add(Locator(DescriptionTab, "Description", DescriptionPrompt, "Locate Description:", DescriptionLocator,
                            "@s60", "Description", "Description of password entry"))
               .add(Locator(NameTab, "Name", NamePrompt, "Locate Name:", NameLocator, "@s128", "Name",
                            "Name used on this account (optional)"))
               .add(Locator(UrlTab, "URL", UrlPrompt, "Locate URL:", UrlLocator, "@s255", "URL",
                            "Internet address associated with this account (optional)"))
               .add(Locator(LastChangedTab, "Last Changed", LastChangedPrompt, "Locate Date:", LastChangedLocator,
                            "@d17", "LastChange", "Date the password on this account was last changed"))
               .add(Locator(ExpiryTab, "Expiry", ExpiryPrompt, "Locate Date:", ExpiryLocator, "@d17", "Expires",
                            "Date the password on this account expires")))
      .add(rt::button(CloseButton, "Cl&ose", {370, 214, 44, 14}))
      .add(rt::button(HelpButton, "Help", {418, 214, 44, 14}).action(rt::StdAction::Help));
}

// ---- the account form and the new-account wizard

int AccountForm(int request) {
  RequestedAction = request;
  if (request == rt::RequestInsert) {
    Wizard_AddPassword();
  } else {
    UpdateOVPAS();
  }
  return ActionResponse;
}

std::atomic<AccountFormProcedure> formProcedure{&AccountForm};

// ---- the list object

class AccountBrowse : public ListBrowse {
 public:
  BrowseOVPASRow* Q = nullptr;   // the list queue's record
  std::string* queryText = nullptr;
  std::function<void()> buttonStates;

  void PrimeRow() override {
    // The row shows a masked password unless the passwords are revealed; the record itself is
    // left as it was read (the list machinery puts the buffer back once the row is made).
    const MasterRecord master = GM_RECORD.Get();
    if (master.RevealPasswords == 0) {
      std::string password = PAS->Password.Clip();
      std::size_t characters = 0;
      for (unsigned char c : password) characters += (c & 0xC0) != 0x80 ? 1 : 0;
      PAS->Password = std::string(characters, '*');
    }
    Q->Icon = AccountStatus(PAS->Expires, rt::Today(), PAS->Watch == 1);
  }

  void SetButtonStates() override {
    ListBrowse::SetButtonStates();
    if (buttonStates) buttonStates();
  }

 protected:
  void SetViewFilter() override {
    // The query wizard's query is one more filter, joined to the others with AND.
    SetFilter("6 Query", queryText ? AccountViewQuery(*queryText) : std::string());
  }
};

// ---- the window

class BrowseOVPASWindow : public ListWindow {
 public:
  BrowseOVPASWindow() : ListWindow(Layout(clipboardChoice_), ThisProcedure, AccountList) {
    UseListObjects(browse_, kit_object_);
    browse_.Q = &queue_.Buffer();
    browse_.queryText = &queryText_;
    browse_.buttonStates = [this] { SetAccountButtons(); };
  }

  int Init() override {
    if (int level = StartList(); level != rt::LevelBenign) return level;
    if (Registered) {
      // The frame's Send menu, tray and hot key reach this window through these.
      AccountListThread = rt::ThisThread();
      AccountListSendControl = SendButton;
      AccountListUrlControl = StartUrlButton;
      AccountListQueryControl = QueryButton;
    }
    StartKit(queue_, CloseButton);
    BuildQueryFieldList();
    if (OVCATRelations->Open() != 0) return rt::LevelNotify;
    TablesOpened = true;
    browse_.Init(AccountList, queue_, *OVPASAccess, *this);
    SetFirstControl(AccountList);
    OpenWindow();
    // The names a filter of the list may use.
    rt::BindRecord(PasswordLayout(), OVPAS.Buffer());
    rt::BindRecord(CategoryLayout(), OVCAT.Buffer());
    StartDesktopClasses();
    browse_.SetFileLoaded(true);
    RegisterSortOrders();
    StartPosition();
    browse_.SetButtons(NewButton, ChangeButton, DeleteButton);
    browse_.VIEWCONTROL = ViewButton;
    browse_.SetUpdateForm(1);
    SetSortSheet(SortSheet);
    StartToolbar(HelpButton);
    SetKeyAlerts();
    return rt::LevelBenign;
  }

  void Reset(bool force) override {
    if (Opened() && W().AcceptingAll()) return;
    ListWindow::Reset(force);
    SetAccountButtons();
  }

  int OnAccepted() override {
    RecordActivity();
    if (Field() == StartUrlButton && !StartUrl()) return rt::LevelBenign;
    const int level = ListWindow::OnAccepted();
    if (!Opened() || W().Closing()) return level;
    switch (Field()) {
      case PlaceOnClipboardButton: PlaceOnClipboard(); break;
      case SendButton: Send(); break;
      case QueryButton: RunQueryWizard(); break;
      case ResetButton: ResetQuery(); break;
      default: break;
    }
    return level;
  }

  // A new-account wizard started by the frame has added an account: the rows are loaded again
  // with it selected (the newest account has the highest number).
  int OnEvent() override {
    if (Opened() && !W().Closing() && Event() == AccountAddedEvent && Field() == 0) {
      rt::Table& accounts = OVPAS.Handle();
      if (accounts.SetKeyOrder(PAS_K_PAS_ID) == 0 && accounts.Previous() == 0)
        browse_.OnRequestDone(rt::RequestInsert, rt::RequestCompleted);
      return rt::LevelBenign;
    }
    return ListWindow::OnEvent();
  }

  int OrderForTab() override {
    switch (Opened() ? W().Choice(SortSheet) : 1) {
      case 2: return descriptionOrder_;
      case 3: return nameOrder_;
      case 4: return urlOrder_;
      case 5: return lastChangeOrder_;
      case 6: return expiryOrder_;
      default: return categoryOrder_;
    }
  }

 protected:
  void AddKitColumns() override {
    static const char* const fields[] = {"",         "PAS:Category", "PAS:Description", "PAS:Name",
                                         "PAS:URL",  "PAS:Password", "PAS:LastChange",  "PAS:Expires",
                                         "PAS:Custom1", "PAS:Custom2", "PAS:Custom3",   "PAS:ExpiryInterval",
                                         "PAS:TargetWindow", "PAS:TargetWindowText", "PAS:Action", "PAS:Watch",
                                         "PAS:Wait", "PAS:Notes", "PAS:PAS_ID"};
    for (int c = 1; c <= 19; ++c) kit_object_.AddColumn(c, fields[c - 1], c);
  }

  void BeforeEventLoop() override {
    if (!queryReady_) {
      W().Disable(ResetButton);
      W().Disable(QueryButton);
    } else if (rt::IsBlank(queryText_)) {
      W().Disable(ResetButton);
    }
  }

  void CloseTables() override { OVCATRelations->Close(); }

  void ReleaseGlobals() override {
    AccountListThread = 0;
    AccountListSendControl = 0;
    AccountListUrlControl = 0;
    AccountListQueryControl = 0;
  }

  bool ReloadsOnFocus() const override { return true; }
  void AfterTabChange() override { W().Display(0, true); }

  void SetResizeRules() override {
    using rt::PositionRule;
    using rt::SizeRule;
    for (rt::Control c : {rt::Control{SortSheet}, rt::Control{AccountList}})
      Resizer.SetStrategy(c, PositionRule::FixLeft, PositionRule::FixTop, SizeRule::Constant, SizeRule::Constant);
  }

  int RunListForm(int number, int request) override {
    (void)number;
    const int response = formProcedure.load()(request);
    // The frame rebuilds its watch list from the accounts as they are now (a new account's wizard
    // tells it itself).
    if (response == rt::RequestCompleted && request != rt::RequestInsert) rt::Post(AccountsChangedEvent, 0, 1);
    return response;
  }

 private:
  void RegisterSortOrders() {
    auto add = [this](int key, rt::LocatorKind kind, rt::Control entry, bool text) {
      int order = browse_.AddSortOrder(key);
      browse_.AddLocator(order, kind, entry);
      if (text) browse_.SetStep(order, std::make_unique<rt::StepStringClass>());
      else browse_.SetStep(order, std::make_unique<rt::StepLongClass>());
      return order;
    };
    descriptionOrder_ = add(PAS_K_Description, rt::LocatorKind::Incremental, DescriptionLocator, true);
    nameOrder_ = add(PAS_K_Name, rt::LocatorKind::Incremental, NameLocator, true);
    urlOrder_ = add(PAS_K_URL, rt::LocatorKind::Incremental, UrlLocator, true);
    lastChangeOrder_ = add(PAS_K_LastChangeDate, rt::LocatorKind::Entry, LastChangedLocator, false);
    expiryOrder_ = add(PAS_K_Expiry, rt::LocatorKind::Entry, ExpiryLocator, false);
    categoryOrder_ = add(PAS_K_Category, rt::LocatorKind::Incremental, CategoryLocator, true);
    browse_.RowSource().IconField(1, 20);
    // Record fields into the row; the masked password and the cut notes are not copied back.
    const int fields[][2] = {{2, 2},   {3, 3},   {4, 4},   {6, 5},   {10, 7},  {11, 8},  {7, 9},   {8, 10},
                             {9, 11},  {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16}, {17, 17}, {1, 19}};
    for (const auto& f : fields) browse_.AddField(f[0], f[1]);
    browse_.AddField(5, 6, false);
    browse_.AddField(18, 18, false);
  }

  void BuildQueryFieldList() { queryReady_ = BuildQueryFields(queryFields_, AccountQueryFieldBlock()); }

  void SetAccountButtons() {
    if (!Opened()) return;
    const bool rows = browse_.Rows() > 0;
    for (rt::Control c : {StartUrlButton, SendButton, PlaceOnClipboardButton}) W().Set(c, rt::Prop::Disable, rows ? 0 : 1);
  }

  // The selected account read from the table by its identifier; false (after the message) when
  // there is none.
  bool FetchSelected(bool refresh) {
    if (refresh) Update();
    W().Select(AccountList);
    browse_.CopyBackRow();
    if (OVPASAccess->TryFetch(PAS_K_PAS_ID) == 0) return true;
    rt::Message("No entry has been selected.", "Error", rt::MessageIcon::None, rt::ButtonOk);
    return false;
  }

  bool StartUrl() {
    if (!LoggedOn) return false;
    if (!FetchSelected(false)) return false;
    const std::string url = PAS->URL.Clip();
    if (!url.empty()) rt::os::CurrentDesktop().ShellOpen(url);
    return true;
  }

  void PlaceOnClipboard() {
    if (!FetchSelected(true)) return;
    const std::string choice = clipboardChoice_.Clip();
    const rt::RecordLayout& layout = PasswordLayout();
    static const struct {
      const char* choice;
      const char* field;
    } fields[] = {{"Password", "Password"}, {"Name", "Name"},       {"URL", "URL"},
                  {"Category", "Category"}, {"Description", "Description"},
                  {"Custom 1", "Custom1"},  {"Custom 2", "Custom2"}, {"Custom 3", "Custom3"}};
    for (const auto& f : fields) {
      if (choice != f.choice) continue;
      // Read in place: an account's field is copied only onto the clipboard.
      const rt::FieldDecl& field = layout.Field(layout.Find(f.field));
      rt::PlaceSecretOnClipboard(
          rt::Clip(std::string_view(static_cast<const char*>(OVPAS.Buffer()) + field.offset, field.size)));
      return;
    }
  }

  void Send() {
    if (!LoggedOn) return;
    if (!FetchSelected(true)) return;
    SendToTargetWindow();
  }

  void RunQueryWizard() {
    Update();
    rt::String<1024> query(queryText_);
    rt::TextRef ref(query);
    const std::uint8_t no = 0;
    KQ_QWIZARD(&queryFields_, QueryClassName, &ref, nullptr, &no, &no, nullptr, &no);
    if (KQQW_Response == 0) return;
    // A filter the list cannot use is said so, and the list stays as it was.
    const std::string before = queryText_;
    queryText_ = query.Clip();
    if (!browse_.ApplyFilter()) {
      rt::Message("The query cannot be applied to the accounts: " + queryText_, "Query Error",
                  rt::MessageIcon::Exclamation);
      queryText_ = before;
      browse_.ApplyFilter();
      Reset(true);
      return;
    }
    W().Enable(ResetButton);
    Reset(true);
  }

  void ResetQuery() {
    Update();
    W().Disable(ResetButton);
    queryText_.clear();
    Reset(true);
  }

  rt::Queue<BrowseOVPASRow> queue_;
  AccountBrowse browse_;
  ListKit kit_object_;
  rt::String<20> clipboardChoice_{"Password"};
  std::string queryText_;      // the query wizard's filter, at most 1,024 characters
  KQQW_FieldsQueue queryFields_;
  bool queryReady_ = false;
  int descriptionOrder_ = 0, nameOrder_ = 0, urlOrder_ = 0, lastChangeOrder_ = 0, expiryOrder_ = 0,
      categoryOrder_ = 0;
};

}  // namespace

void BrowseOVPAS() {
  BrowseOVPASWindow window;
  ActionResponse = window.Run();
}

void SetAccountFormProcedure(AccountFormProcedure procedure) { formProcedure = procedure ? procedure : &AccountForm; }

int AccountStatus(int expires, int today, bool watched) {
  if (expires > 0 && expires <= today) return IconExpired;
  if (expires > today && expires < today + 7) return IconExpiring;
  if (watched && (expires == 0 || expires > today + 7)) return IconWatched;
  return IconNormal;
}

const rt::RecordLayout& BrowseOVPASRow::Layout() {
  static const rt::RecordLayout layout(
      "BRW",
      {RT_FIELD(BrowseOVPASRow, IconText), RT_FIELD(BrowseOVPASRow, Category), RT_FIELD(BrowseOVPASRow, Description),
       RT_FIELD(BrowseOVPASRow, Name), RT_FIELD(BrowseOVPASRow, URL), RT_FIELD(BrowseOVPASRow, Password),
       RT_FIELD(BrowseOVPASRow, LastChange), RT_FIELD(BrowseOVPASRow, Expires), RT_FIELD(BrowseOVPASRow, Custom1),
       RT_FIELD(BrowseOVPASRow, Custom2), RT_FIELD(BrowseOVPASRow, Custom3),
       RT_FIELD(BrowseOVPASRow, ExpiryInterval), RT_FIELD(BrowseOVPASRow, TargetWindow),
       RT_FIELD(BrowseOVPASRow, TargetWindowText), RT_FIELD(BrowseOVPASRow, Action), RT_FIELD(BrowseOVPASRow, Watch),
       RT_FIELD(BrowseOVPASRow, Wait), RT_FIELD(BrowseOVPASRow, Notes), RT_FIELD(BrowseOVPASRow, PAS_ID),
       RT_FIELD(BrowseOVPASRow, Icon)},
      sizeof(BrowseOVPASRow));
  return layout;
}

bool BuildQueryFields(KQQW_FieldsQueue& fields, const std::string& block) {
  fields.Free();
  fields.ClearBuffer();
  std::int32_t err = 0;
  KQ_ADDFIELDSQUEUEDATA(&fields, &err, block.c_str());
  if (err != 0) {
    // Not registered: the registry would take the missing fields for removed ones and mark every
    // saved query invalid.
    rt::Message("An error has prevented the Query Wizard from initializing.", "Query Wizard Error# " + std::to_string(err),
                rt::MessageIcon::Exclamation);
    return false;
  }
  KQ_INITFIELDSQUEUE(&fields, QueryClassName);
  return true;
}

std::string AccountViewQuery(std::string_view query) {
  // The list reads accounts only: an account's category (CAT:Category) is the name it holds in
  // PAS:Category, so the list's filter reads it there. Quoted constants are left as they are.
  static constexpr std::string_view joined = "CAT:CATEGORY";
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < query.size();) {
    const char c = query[i];
    if (c == '\'') quoted = !quoted;
    const bool startsName = i == 0 || !(std::isalnum(static_cast<unsigned char>(query[i - 1])) || query[i - 1] == '_' ||
                                        query[i - 1] == ':');
    if (!quoted && startsName && query.size() - i >= joined.size() &&
        rt::SameNoCase(query.substr(i, joined.size()), joined) &&
        (query.size() - i == joined.size() || !(std::isalnum(static_cast<unsigned char>(query[i + joined.size()])) ||
                                                query[i + joined.size()] == '_' || query[i + joined.size()] == ':'))) {
      out += "PAS:Category";
      i += joined.size();
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::string AccountQueryFieldBlock() {
  struct FieldRow {
    const char *description, *name, *picture;
    int length, dataType, control;
    const char* options;
  };
  static const FieldRow rows[] = {
      {"Category", "CAT:Category", "@s30", 30, 1, 1, ""},
      {"Category of account", "PAS:Category", "@s30", 30, 1, 1, ""},
      {"Description of account", "PAS:Description", "@s60", 60, 1, 1, ""},
      {"Name used on this account (optional)", "PAS:Name", "@s128", 128, 1, 1, ""},
      {"Password used on this account", "PAS:Password", "@s128", 128, 1, 1, ""},
      {"Internet address associated with this account (optional)", "PAS:URL", "@s255", 255, 1, 1, ""},
      {"Custom data field #1", "PAS:Custom1", "@s128", 128, 1, 1, ""},
      {"Custom data field #2", "PAS:Custom2", "@s128", 128, 1, 1, ""},
      {"Custom data field #3", "PAS:Custom3", "@s128", 128, 1, 1, ""},
      {"Date the password on this account was last changed", "PAS:LastChange", "@d17", 4, 2, 1, ""},
      {"Date the password on this account expires", "PAS:Expires", "@d17b", 4, 2, 1, ""},
      {"The password on this account expires every n days", "PAS:ExpiryInterval", "@n_3b", 4, 2, 1, ""},
      {"Target this window title when sending text or monitoring", "PAS:TargetWindow", "@s128", 128, 1, 1, ""},
      {"Text a window must contain in order to be confirmed as the target", "PAS:TargetWindowText", "@s60", 60, 1,
       1, ""},
      {"Text or key presses to send to the target window", "PAS:Action", "@s255", 255, 1, 1, ""},
      {"Watch for the target window and automatically send (true/false)", "PAS:Watch", "@n3", 1, 2, 2, "&Watch"},
      {"Wait for a period after target window appears before action taken", "PAS:Wait", "@n2", 1, 2, 1, ""},
      {"Notes", "PAS:Notes", "@s255", 4096, 1, 1, ""},
  };
  const std::string end(1, '\xA6');
  std::string block;
  for (const FieldRow& r : rows) {
    // Description, field type, name, picture, length, data type, control, lookup, options.
    for (const std::string& text : {std::string(r.description), std::string("0"), std::string(r.name),
                                    std::string(r.picture), std::to_string(r.length), std::to_string(r.dataType),
                                    std::to_string(r.control), std::string(), std::string(r.options)})
      block += text + end;
    block += '\xAB';
  }
  return block;
}
