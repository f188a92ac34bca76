// Main: the application frame.
#include "frame/Main.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/BrowseOVCAT.h"
#include "accounts/BrowseOVPAS.h"
#include "accounts/Wizard_AddPassword.h"
#include "accounts/Wizard_GeneratePassword.h"
#include "data/ProgramBeside.h"
#include "data/ProgramObjects.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/DesktopEvents.h"
#include "desktop/HotKeys.h"
#include "desktop/LookupKeyClass.h"
#include "desktop/MouseWheelClass.h"
#include "desktop/SessionEnd.h"
#include "desktop/TrayIcon.h"
#include "desktop/TrayWindowProc.h"
#include "desktop/WindowList.h"
#include "desktop/WindowRuntimeLink.h"
#include "session/CloseWindows.h"
#include "session/Globals.h"
#include "frame/Watch.h"
#include "logon/BrowseOVGSD.h"
#include "logon/MasterPassword.h"
#include "logon/SampleThemes.h"
#include "logon/Wizard_ChangeMasterPassword.h"
#include "logon/Wizard_Setup.h"
#include "platform/classlib/PopupMenu.h"
#include "platform/classlib/Requests.h"
#include "platform/classlib/ToolbarRouter.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Clock.h"
#include "platform/core/Picture.h"
#include "platform/core/Secret.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "utilities/About.h"
#include "utilities/ExportPasswords.h"
#include "utilities/ExportThemes.h"
#include "utilities/ImportPasswords.h"
#include "utilities/ImportThemes.h"
#include "utilities/Repair.h"
#include "utilities/Wizard_DecryptFile.h"
#include "utilities/Wizard_EncryptFile.h"

namespace {

using rt::Control;
using rt::os::WindowHandle;

// The numbers matter as well as the names: LogOn and LogOff switch the whole range from -1 to
// ChangeSettingsItem (-34) in one call. The Window and Help menus start at -35, outside that
// range, and so stay usable while logged off. An item that needs a log-on belongs inside the
// range. The entries set from Frame constants get their numbers elsewhere, so a new item must not
// reuse one of those.
enum : Control {
  FileMenu = -1,
  PreferencesItem = -2,
  PrintSetupItem = -3,
  BackupItem = -5,
  DatabaseToolsMenu = -6,
  PasswordsTransferMenu = -7,
  ImportPasswordsItem = -8,
  ExportPasswordsItem = -9,
  ThemesTransferMenu = -10,
  ImportThemesItem = -11,
  ExportThemesItem = -12,
  RepairItem = -13,
  ExitItem = FrameExitItem,
  EditMenu = -16,
  CutItem = -17,
  CopyItem = -18,
  PasteItem = -19,
  ListsMenu = -20,
  PasswordsItem = FramePasswordsItem,
  CategoriesItem = -23,
  ThemesItem = -24,
  ActionsMenu = -25,
  LogonItem = FrameLogonItem,
  LogoffItem = FrameLogoffItem,
  AddPasswordItem = -28,
  GeneratePasswordItem = -29,
  EncryptFileItem = -30,
  DecryptFileItem = -31,
  SendItem = FrameSendItem,
  ChangeMasterPasswordItem = -33,
  ChangeSettingsItem = -34,
  WindowMenu = -35,
  TileItem = -36,
  CascadeItem = -37,
  ArrangeIconsItem = -38,
  HelpMenu = -39,
  ContentsItem = -40,
  SearchHelpItem = -41,
  HowToUseHelpItem = -42,
  AboutItem = -45,
  FrameToolbar = -50,
  LogonButton = -55,
  LogoffButton = -56,
};

// Names the frame to the error reporter and is also the key under which the window position is
// saved and restored; with another name the stored position would no longer be found.
constexpr const char* Procedure = "Main";
// How long the frame waits at its end for the windows of the other threads to close.
constexpr int OtherThreadsTimeoutMs = 30000;
constexpr int TimerInterval = 100;   // hundredths of a second

// Seven day names of nine characters, Sunday first.
constexpr std::string_view DayNameTable = "Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ";

// A key of 0 leaves the item without a shortcut. The declaration is returned by value, so the
// caller can go on chaining, as with action.
rt::ControlDecl MenuItem(Control c, std::string text, std::string message, int key = 0) {
  rt::ControlDecl d = rt::item(c, std::move(text)).msg(std::move(message));
  if (key != 0) d.key(key);
  return d;
}

rt::ControlDecl ToolButton(Control c, std::string tip, std::string icon) {
  return rt::button(c, "", {0, 0, 16, 14}).icon(std::move(icon)).tip(std::move(tip)).flat();
}

// Declares the window as data only. Items with a standard action carry it here and have no case in
// MenuAction; the others arrive in FrameAccepted by their control number. The status bar has four
// parts: ShowDefaultTarget fills part 2, ShowClock parts 3 and 4.
rt::WindowDecl FrameLayout() {
  using rt::CtrlKey;
  using rt::KeyOf;
  using rt::StdAction;
  return rt::window("Qel Orvalis", {0, 0, 500, 320})
      .frame()
      .resizable()
      .maximizeBox()
      .icon("0Orvalis.ico")
      .help("Main")
      .timer(TimerInterval)
      .status({-1, 170, 110, 50})
      .add(rt::menu(FileMenu, "&File")
               .add(MenuItem(PreferencesItem, "&Preferences", "Configure this program", rt::F10Key))
               .add(MenuItem(PrintSetupItem, "&Print Setup ...", "Setup printer").action(StdAction::PrintSetup))
               .add(rt::separator())
               .add(MenuItem(BackupItem, "&Backup / Restore", "Backup or restore using a standard ZIP archive",
                             CtrlKey | KeyOf('U')))
               .add(rt::menu(DatabaseToolsMenu, "&Database Tools")
                        .add(rt::menu(PasswordsTransferMenu, "&Passwords")
                                 .add(MenuItem(ImportPasswordsItem, "&Import", "Import passwords"))
                                 .add(MenuItem(ExportPasswordsItem, "&Export", "Export passwords")))
                        .add(rt::menu(ThemesTransferMenu, "&Themes")
                                 .add(MenuItem(ImportThemesItem, "&Import", "Import Themes"))
                                 .add(MenuItem(ExportThemesItem, "&Export", "Export Themes")))
                        .add(MenuItem(RepairItem, "&Repair", "Support utilities")))
               .add(rt::separator())
               .add(MenuItem(ExitItem, "E&xit", "Exit this application")))
      .add(rt::menu(EditMenu, "&Edit")
               .add(MenuItem(CutItem, "Cu&t", "Remove item to Windows Clipboard").action(StdAction::Cut))
               .add(MenuItem(CopyItem, "&Copy", "Copy item to Windows Clipboard").action(StdAction::Copy))
               .add(MenuItem(PasteItem, "&Paste", "Paste contents of Windows Clipboard").action(StdAction::Paste)))
      .add(rt::menu(ListsMenu, "&Lists")
               .add(MenuItem(PasswordsItem, "&Passwords", "Browse Passwords", CtrlKey | KeyOf('P')))
               .add(MenuItem(CategoriesItem, "&Categories", "Browse Categories"))
               .add(MenuItem(ThemesItem, "&Themes", "Browse Themes")))
      .add(rt::menu(ActionsMenu, "&Actions")
               .msg("Operate on databases")
               .add(MenuItem(LogonItem, "&Logon", "Enter master password to allow access to other operations",
                             CtrlKey | KeyOf('L')))
               .add(MenuItem(LogoffItem, "Log&off", "Disallow access to other operations", CtrlKey | KeyOf('O')))
               .add(rt::separator())
               .add(MenuItem(AddPasswordItem, "&Add New Password Account", "Add a password account"))
               .add(MenuItem(GeneratePasswordItem, "&Generate Password", "Generate a password", CtrlKey | KeyOf('G')))
               .add(MenuItem(EncryptFileItem, "&Encrypt File", "Encrypt a file for safekeeping", CtrlKey | KeyOf('E')))
               .add(MenuItem(DecryptFileItem, "&Decrypt File", "Decrypt a file encrypted by Orvalis",
                             CtrlKey | KeyOf('D')))
               .add(MenuItem(SendItem, "&Send", "Send current account action", CtrlKey | KeyOf('S')))
               .add(rt::separator())
               .add(MenuItem(ChangeMasterPasswordItem, "Change &Master Password", "Change master password"))
               .add(MenuItem(ChangeSettingsItem, "Change Settings...", "Change preferences")))
      .add(rt::menu(WindowMenu, "&Window")
               .msg("Create and Arrange windows")
               .add(MenuItem(TileItem, "T&ile", "Make all open windows visible").action(StdAction::TileWindow))
               .add(MenuItem(CascadeItem, "&Cascade", "Stack all open windows").action(StdAction::CascadeWindow))
               .add(MenuItem(ArrangeIconsItem, "&Arrange Icons", "Align all window icons").action(StdAction::ArrangeIcons)))
      .add(rt::menu(HelpMenu, "&Help")
               .msg("Windows Help")
               .add(MenuItem(ContentsItem, "&Contents", "View the contents of the help file").action(StdAction::HelpIndex))
               .add(MenuItem(SearchHelpItem, "&Search for Help On...", "Search for help on a subject")
                        .action(StdAction::HelpSearch))
               .add(MenuItem(HowToUseHelpItem, "&How to Use Help", "How to use Windows Help").action(StdAction::HelpOnHelp))
               .add(rt::separator())
               .add(MenuItem(AboutItem, "&About", "About this program")))
      .add(rt::toolbar(FrameToolbar)
               .add(ToolButton(LogonButton, "Log on", "LOGON.ICO"))
               .add(ToolButton(LogoffButton, "Log off", "LOGOFF.ICO"))
               .add(ToolButton(rt::ToolbarInsert, "Add New Password Account", "INSERT.ICO"))
               .add(ToolButton(rt::ToolbarChange, "Change Password Account", "CHANGE.ICO"))
               .add(ToolButton(rt::ToolbarDelete, "Delete Password Account", "DELETE.ICO"))
               .add(rt::separator())
               .add(ToolButton(rt::ToolbarBottom, "Bottom", "BOTTOM.ICO"))
               .add(ToolButton(rt::ToolbarTop, "Top", "TOP.ICO"))
               .add(ToolButton(rt::ToolbarPageDown, "Page down", "PAGEDOWN.ICO"))
               .add(ToolButton(rt::ToolbarPageUp, "Page up", "PAGEUP.ICO"))
               .add(ToolButton(rt::ToolbarDown, "Down one", "DOWN.ICO"))
               .add(ToolButton(rt::ToolbarUp, "Up one", "UP.ICO"))
               .add(ToolButton(rt::ToolbarLocate, "Locate", "LOCATE.ICO"))
               .add(ToolButton(rt::ToolbarCopyField, "Copy field", "COPYFLD.ICO"))
               .add(ToolButton(rt::ToolbarHelp, "Help", "HELP.ICO")));
}

// The windows the menus start, each on a thread of its own with its stack. A window whose issue
// has not been built yet has no procedure here and its item starts nothing.
struct StartedWindow {
  // StartWindowOf takes the first row that matches, so a second row for the same item would have
  // no effect.
  Control item;
  const char* procedure;
  std::size_t stack;
  // May be null: the item then counts as found, but no thread is started.
  void (*run)();
};

// Lists get twice the stack of the other windows; StartSettings uses the smaller size too.
constexpr std::size_t ListStack = 50000;
constexpr std::size_t WindowStack = 25000;

// A new window needs a row here, a control in the enum and an item in FrameLayout. MenuAction
// looks here only for controls that have no case of their own, so a row for one of those would not
// be reached.
const StartedWindow StartedWindows[] = {
    {PasswordsItem, "BrowseOVPAS", ListStack, &BrowseOVPAS},
    {CategoriesItem, "BrowseOVCAT", ListStack, &BrowseOVCAT},
    {ThemesItem, "BrowseOVGSD", ListStack, &BrowseOVGSD},
    {AddPasswordItem, "Wizard:AddPassword", WindowStack, &Wizard_AddPassword},
    {GeneratePasswordItem, "Wizard:GeneratePassword", WindowStack, &Wizard_GeneratePassword},
    {EncryptFileItem, "Wizard:EncryptFile", WindowStack, &Wizard_EncryptFile},
    {DecryptFileItem, "Wizard:DecryptFile", WindowStack, &Wizard_DecryptFile},
    {RepairItem, "Repair", WindowStack, &Repair},
    {ImportPasswordsItem, "ImportPasswords", WindowStack, &ImportPasswords},
    {ExportPasswordsItem, "ExportPasswords", WindowStack, &ExportPasswords},
    {ImportThemesItem, "ImportThemes", WindowStack, &ImportThemes},
    {ExportThemesItem, "ExportThemes", WindowStack, &ExportThemes},
    {AboutItem, "About", WindowStack, &About},
};

// True when the item has a row, even one with nothing to run. Each call starts a new thread;
// whether the same window is already open is not checked here. Controls without a row, such as
// LogonButton, fall through to false, which MenuAction ignores.
bool StartWindowOf(Control item) {
  for (const StartedWindow& s : StartedWindows) {
    if (s.item != item) continue;
    if (s.run) rt::Start(s.run, s.stack);
    return true;
  }
  return false;
}

// The frame's work on the word list: when the first word (in file order) has the identifier 0, the
// words are numbered 1, 2, 3 ... in file order. The numbers are first moved above every number in
// use, so no step ever gives two words the same number; the renumbering commits as a whole.
void RenumberWordList() {
  // Once the table is open, every path below runs on to the Close at the end, whether or not
  // anything was renumbered.
  if (OVWRDAccess->Open() != 0) return;
  rt::Table& words = OVWRD.Handle();
  std::vector<rt::Position> order;
  long long highest = 0;
  bool startsAtZero = false;
  if (words.SetFileOrder() == 0) {
    while (words.Next() == 0) {
      // Only the first record decides, while order is still empty: identifiers 0, 5, 9 are
      // renumbered, 5, 0, 9 are left alone. An empty table leaves the flag false.
      if (order.empty()) startsAtZero = WRD->WRD_ID == 0;
      order.push_back(words.CurrentPosition());
      highest = std::max<long long>(highest, WRD->WRD_ID);
    }
  }
  const long long count = static_cast<long long>(order.size());
  // The sum is taken in 64 bits, so the test itself cannot overflow; it makes sure that the
  // highest temporary number, highest + count, still fits the 32-bit identifier.
  if (startsAtZero && highest + count <= INT_MAX && rt::BeginTransaction({&words}, 2) == 0) {
    // Gives the words first, first + 1 and so on in the collected order. It stops at the first
    // record that cannot be read or written, and the rollback below then undoes both passes.
    auto numberFrom = [&](long long first) {
      for (long long i = 0; i < count; ++i) {
        if (words.Reget(order[static_cast<std::size_t>(i)]) != 0) return false;
        WRD->WRD_ID = static_cast<std::int32_t>(first + i);
        if (words.Put() != 0) return false;
      }
      return true;
    };
    // The upward pass must be finished before the downward one begins. With words 0 and 1, going
    // straight to 1 would give the first word the second one's number; instead they become 2 and
    // 3, and then 1 and 2.
    if (numberFrom(highest + 1) && numberFrom(1)) {
      rt::CommitTransaction();
    } else {
      rt::RollbackTransaction();
    }
  }
  OVWRDAccess->Close();
}

class MainFrame;
// Set once the window is open and cleared in FrameKill. While it is null, EnterLoggedOn and
// EnterLoggedOff do nothing.
MainFrame* runningFrame = nullptr;   // the frame's thread only

// Passes the presses on the notification-area icon to the frame; a single click is ignored. The
// two handlers that call the frame are defined after MainFrame, because they need its complete
// type.
class FrameTrayIconClass : public TrayIconClass {
 public:
  explicit FrameTrayIconClass(MainFrame& frame) : frame_(frame) {}
  void OnClick() override {}
  void OnDoubleClick() override;
  void OnRightClick() override;

 private:
  // The icon is itself a member of this frame, so the reference stays valid for as long as the
  // icon exists.
  MainFrame& frame_;
};

// The program's main window. The controller's hooks lead to the Frame methods: FrameInit sets
// everything up, the event methods turn presses, tray clicks and hot keys into commands, and
// FrameKill takes everything down. Whether the user is logged on is kept in the global LoggedOn,
// which other code can read; LogOn and LogOff change it together with the menus, the toolbar and
// the tray menu, so that these agree. Work in other windows runs on threads of their own and is
// reached by posted events.
class MainFrame : public rt::WindowController {
 public:
  // The icon receives the frame before the frame is fully built; its constructor only stores the
  // reference and must not call through it.
  MainFrame() : WindowController(FrameLayout()), FrameTrayIcon(*this) {}

  int Init() override { return FrameInit(); }
  void Ask() override { FrameAsk(); }
  int Kill() override { return FrameKill(); }
  int OnAccepted() override { return FrameAccepted(); }
  int OnEvent() override { return FrameEvent(); }
  int OnFieldEvent() override { return FrameFieldEvent(); }
  int OnWindowEvent() override { return FrameWindowEvent(); }

  void LogOn();
  void LogOff();
  void TrayDoubleClick();
  void TrayRightClick();

 private:
  int FrameInit();
  void FrameAsk();
  int FrameKill();
  int FrameAccepted();
  int FrameEvent();
  int FrameFieldEvent();
  int FrameWindowEvent();

  void BuildTrayMenu();
  void KeepLowestMasterRecord();
  void ReadMasterRecord();
  bool MasterRecordStored();
  void MenuAction(Control c);
  void PostToAccountList(int control);
  void TakeHotKey();
  void ShowClock();
  void ShowDefaultTarget();
  void KeepPosition();
  bool Hidden();

  FrameTrayIconClass FrameTrayIcon;
  HotKeyClass FrameHotKeys;
  SessionEndClass FrameSessionEnd;
  LookupKeyClass lookupKeys_;
  MouseWheelClass mouseWheel_;
  rt::PopupMenu trayMenu_;
  rt::ToolbarRouter toolbar_;
  // Set on the ways out through the Exit item, in the menu or the tray. While it is false, a
  // request to close only hides the frame.
  bool exit_ = false;
  // Lets FrameKill close the tables only when FrameInit got as far as opening them, and only once.
  bool tablesOpened_ = false;
  // The record as read at start, with the master password wiped afterwards; it is not refreshed
  // when the stored record changes.
  MasterRecord startMaster_{};
};

void FrameTrayIconClass::OnDoubleClick() { frame_.TrayDoubleClick(); }
void FrameTrayIconClass::OnRightClick() { frame_.TrayRightClick(); }

// Goes from what stands alone to what depends on it: the controller, the tables, the window, then
// all that needs the window's handle, and last the master record. It can stop early at the
// controller or at the window; FrameKill then tells from tablesOpened_, Opened and the stored
// handle what there is to undo.
int MainFrame::FrameInit() {
  GlobalErrorReporter.PushProcedure(Procedure);
  SetRequest(RequestedAction.load());
  if (int level = WindowController::Init(); level != rt::LevelBenign) return level;
  toolbar_.Init(*this);
  // SetRequest has already taken the value, so it is cleared here and cannot be mistaken for a
  // request to a window started later.
  RequestedAction = 0;
  ActionResponse = 0;

  OVMASRelations->Open();
  OVPASRelations->Open();
  tablesOpened_ = true;

  if (!OpenWindow()) return rt::LevelNotify;
  // Must come before ReadMasterRecord, which switches the logged-on state through EnterLoggedOn or
  // EnterLoggedOff; with the pointer still null, those calls would do nothing and the menus would
  // keep their declared state.
  runningFrame = this;
  auto& desktop = rt::os::CurrentDesktop();
  FrameWindowHandle = CurrentWindowRuntime().CurrentWindow();
  DesktopWindowHandle = desktop.DesktopWindow();
  lookupKeys_.Init(W(), rt::F5Key, 0);

  FrameTrayIcon.Init(101, false, false, "0Orvalis_ico", "Orvalis");
  InstallTrayWindowProc(FrameWindowHandle.load(), rt::ThisThread());
  CurrentWindowRuntime().ImmediateMoveSize(FrameWindowHandle.load());
  FrameHotKeys.Init();
  // TakeHotKey recognises a press by parsing the same two names again, so a change here must be
  // made there too.
  FrameHotKeys.AddKey("WinS");
  FrameHotKeys.AddKey("WinP");
  FrameHotKeys.Enable();
  mouseWheel_.Init(W());
  FrameSessionEnd.Init(1, 1);
  GlobalIniStore.RestoreWindow(Procedure, W());
  // The tray menu has to exist before ReadMasterRecord, because LogOn and LogOff enable and
  // disable its items.
  BuildTrayMenu();
  InactivityLogoffControl = LogoffItem;

  // Reduced to one record before it is read. Both steps go by MAS_K_MAS_ID, so the record kept is
  // also the one read.
  KeepLowestMasterRecord();
  ReadMasterRecord();
  RenumberWordList();
  FileEncryptionPassword.Set([&] {
    rt::String<128> stamp;
    stamp = FileEncryptionPasswordOf(startMaster_);
    return stamp;
  }());
  SetKeyAlerts();
  return rt::LevelBenign;
}

// The second text of each item is its name, by which SetItemEnabled finds it and TrayRightClick
// compares the choice. Items with an event carry the accepted event of the matching menu item, so
// the tray and the menu bar share the code in MenuAction. Restore, URL and Help have no event and
// are handled in TrayRightClick alone. A renamed item must be changed in all these places.
void MainFrame::BuildTrayMenu() {
  trayMenu_.Init();
  trayMenu_.AddItem("&Restore", "Restore", "restore.ico");
  trayMenu_.AddItem("-", "Separator3", "blank.ico");
  trayMenu_.AddItem("&Logon", "Logon", "_circhk.ico");
  trayMenu_.AddItemEvent("Logon", rt::EventAccepted, LogonItem);
  trayMenu_.AddItem("Logoff", "Logoff", "_cirx.ico");
  trayMenu_.AddItemEvent("Logoff", rt::EventAccepted, LogoffItem);
  trayMenu_.AddItem("Change Master Password", "ChangeMasterPassword", "_KEYS.ICO");
  trayMenu_.AddItemEvent("ChangeMasterPassword", rt::EventAccepted, ChangeMasterPasswordItem);
  trayMenu_.AddItem("-", "Separator0", "blank.ico");
  trayMenu_.AddItem("&Send", "Send", "_PLAY.ICO");
  trayMenu_.AddItemEvent("Send", rt::EventAccepted, SendItem);
  trayMenu_.AddItem("Start URL or Document", "URL", "_jobexec.ico");
  trayMenu_.AddItem("-", "Separator1", "blank.ico");
  trayMenu_.AddItem("Help", "Help", "_HELPBK.ICO");
  trayMenu_.AddItem("About", "About", "_FOURSTR.ICO");
  trayMenu_.AddItemEvent("About", rt::EventAccepted, AboutItem);
  trayMenu_.AddItem("-", "SeparatorLast", "blank.ico");
  trayMenu_.AddItem("E&xit", "Exit", "_exit.ico");
  trayMenu_.AddItemEvent("Exit", rt::EventAccepted, ExitItem);
}

// The master table keeps one record: the one with the lowest identifier.
void MainFrame::KeepLowestMasterRecord() {
  rt::Table& masters = OVMAS.Handle();
  if (masters.Records() <= 1) return;
  // In key order the first record has the lowest identifier. If it cannot be read, nothing is
  // deleted, since it would not be known which record to keep.
  if (masters.SetKeyOrder(MAS_K_MAS_ID) != 0 || masters.Next() != 0) return;
  const rt::Position kept = masters.CurrentPosition();
  std::vector<rt::Position> others;
  // All positions are gathered before the first delete, so that deleting cannot disturb the pass
  // through the file.
  masters.SetFileOrder();
  while (masters.Next() == 0) {
    if (masters.CurrentPosition() != kept) others.push_back(masters.CurrentPosition());
  }
  for (const rt::Position& p : others) {
    // A record that can no longer be read is passed over, so DeleteRecord works only on a record
    // that was just loaded.
    if (masters.Reget(p) == 0) OVMASAccess->DeleteRecord();
  }
}

// Whether the master table holds a record (read on the frame's thread, whose buffer is kept).
bool MainFrame::MasterRecordStored() {
  // The table is asked at each call rather than startMaster_, because the setup can store the
  // first record after the frame has started.
  const std::string saved = OVMASAccess->SaveBuffer();
  rt::Table& masters = OVMAS.Handle();
  const bool found = masters.SetKeyOrder(MAS_K_MAS_ID) == 0 && masters.Next() == 0;
  OVMASAccess->RestoreBuffer(saved);
  return found;
}

// Leaves the frame in one of three states. Without a record it is logged off and the setup starts;
// with a blank master password it is logged on at once; with a password it stays logged off until
// CheckMasterPassword allows the log-on.
void MainFrame::ReadMasterRecord() {
  rt::Table& masters = OVMAS.Handle();
  const bool found = masters.SetKeyOrder(MAS_K_MAS_ID) == 0 && masters.Next() == 0;
  if (!found) {
    // A new user: the themes that ship with the program are there to choose from in the setup.
    AddSampleThemes();
    // Puts the menus into their logged-off state before the setup starts on its own thread; this
    // method does not wait for the setup to finish.
    EnterLoggedOff();
    StartSettings();
    return;
  }
  startMaster_ = *MAS;
  // Shared before the wipe below, which clears the password only in the frame's own copy.
  GM_RECORD.Set(startMaster_);
  // Tested before the wipe, which destroys what this test reads.
  const bool blank = startMaster_.Password.IsBlank();
  // The frame keeps the record for its settings only (a record of an earlier version keeps the
  // master password in clear).
  rt::WipeBytes(startMaster_.Password.data(), sizeof startMaster_.Password);
  if (blank) {
    EnterLoggedOn();
  } else {
    EnterLoggedOff();
  }
  // The tray icon hides the frame on its iconized event. The window itself is not iconized: once
  // hidden in the notification area it is no longer iconic, and a window that still counted as
  // iconized would never have its position saved again.
  rt::Post(rt::EventIconized);
}

// Brings the timer into its range before the event loop starts, and shows the clock once so that
// the status bar does not stay empty until the first tick.
void MainFrame::FrameAsk() {
  const int interval = static_cast<int>(W().Get(0, rt::Prop::Timer).ToInteger());
  if (FrameTimerInterval(interval) != interval) W().Set(0, rt::Prop::Timer, FrameTimerInterval(interval));
  ShowClock();
  WindowController::Ask();
}

int MainFrame::FrameKill() {
  // The program releases its tables and shared objects once the frame has returned: the windows
  // of the other threads close first.
  if (Opened()) EndOtherThreads(OtherThreadsTimeoutMs);
  if (tablesOpened_) {
    OVMASRelations->Close();
    OVPASRelations->Close();
    tablesOpened_ = false;
  }
  // These were set up around the open window, so they are taken down before WindowController::Kill
  // ends it. The tray procedure needs the stored handle, which is therefore reset to 0 only
  // further down.
  FrameSessionEnd.Kill();
  mouseWheel_.Kill();
  FrameHotKeys.Kill();
  if (FrameWindowHandle.load() != 0) RemoveTrayWindowProc(FrameWindowHandle.load());
  FrameTrayIcon.Kill();
  trayMenu_.Kill();
  // Saved while the window is still there to be measured.
  if (Opened() && W().Get(0, rt::Prop::Opened).IsTrue()) SaveWindowPosition(GlobalIniStore, W(), Procedure);
  toolbar_.Kill();
  lookupKeys_.Kill();
  // The level is held back, so that the pointer, the handle and the error reporter's procedure
  // entry are cleared before returning.
  const int level = WindowController::Kill();
  if (runningFrame == this) runningFrame = nullptr;
  FrameWindowHandle = 0;
  GlobalErrorReporter.PopProcedure();
  return level;
}

// Each accepted control counts as activity. The log-on, log-off and insert buttons are translated
// into the event of their menu item and posted, so the item comes through here again as an event
// of its own. The button then still passes through MenuAction, where it has neither a case nor a
// row and does nothing.
int MainFrame::FrameAccepted() {
  RecordActivity();
  const Control c = Field();
  if (c == LogonButton) rt::Post(rt::EventAccepted, LogonItem);
  if (c == LogoffButton) rt::Post(rt::EventAccepted, LogoffItem);
  if (c == rt::ToolbarInsert) rt::Post(rt::EventAccepted, AddPasswordItem);
  // Relies on the toolbar's numbers running upwards from ToolbarInsert to ToolbarHelp. Insert
  // itself is left out, as it was turned into AddPasswordItem above.
  if (c > rt::ToolbarInsert && c <= rt::ToolbarHelp) {
    // The record buttons belong to the window the user works in; never back to the frame's own
    // thread, which would hand them to itself again.
    const int thread = rt::ActiveThread();
    // With no active thread (0) the press is dropped. In either case the return below keeps the
    // button from the base class.
    if (thread != 0 && thread != rt::ThisThread()) rt::Post(rt::EventAccepted, c, thread);
    return rt::LevelBenign;
  }
  MenuAction(c);
  return WindowController::OnAccepted();
}

// Commands with a case run on the frame's thread, the rest are looked up in StartedWindows.
// CheckMasterPassword and Wizard_ChangeMasterPassword are called directly, so this method goes on
// only after they return, while StartSettings returns at once and leaves the setup on its own
// thread.
void MainFrame::MenuAction(Control c) {
  switch (c) {
    case PreferencesItem:
    case ChangeSettingsItem: StartSettings(); return;
    case BackupItem:
      // By its full path beside the program: never a program of that name found elsewhere.
      StartProgramBeside(BackupProgramName, "Orvalis.TPS", "The backup program", "Backup / Restore");
      Reset();
      return;
    case ExitItem:
      // Set before the close event is handled; otherwise FrameWindowEvent would hide the frame
      // instead of letting it close.
      exit_ = true;
      rt::Post(rt::EventCloseWindow);
      return;
    case LogonItem:
      // Log-on events are posted from the button, the tray, the hot key and a second start of the
      // program, so one can still be waiting when the log-on has already happened. Such a late one
      // does nothing.
      if (LoggedOn.load()) return;
      // Without a master record there is no password to ask for: the setup makes one first.
      if (!MasterRecordStored()) {
        StartSettings();
        return;
      }
      // Any result other than LogonAllowed leaves the frame logged off.
      if (CheckMasterPassword() == LogonAllowed) EnterLoggedOn();
      return;
    case LogoffItem: EnterLoggedOff(); return;
    case SendItem: PostToAccountList(AccountListSendControl.load()); return;
    case ChangeMasterPasswordItem: Wizard_ChangeMasterPassword(); return;
    default: StartWindowOf(c); return;
  }
}

// The account list's Send and Start-URL buttons, reached only while logged on and while the list
// is open.
void MainFrame::PostToAccountList(int control) {
  // Read once, so that the test and the post use the same thread even if the list closes in
  // between. A control of 0 means that there is no button to press.
  const int thread = AccountListThread.load();
  if (!LoggedOn.load() || thread == 0 || control == 0) return;
  rt::Post(rt::EventAccepted, control, thread);
}

// The base class sees the event first. An AccountsChangedEvent that belongs to no control then
// discards QD and rebuilds the watch list; LogOn posts one for this purpose.
int MainFrame::FrameEvent() {
  const int level = WindowController::OnEvent();
  if (Event() == AccountsChangedEvent && Field() == 0) {
    QD.clear();
    RebuildWatchList();
  }
  return level;
}

int MainFrame::FrameFieldEvent() {
  // Set before the base class handles the event, so that a close resulting from it is not turned
  // into hiding.
  if (Field() == ExitItem) exit_ = true;
  const int level = WindowController::OnFieldEvent();
  if (Opened()) lookupKeys_.OnEvent(W());
  return level;
}

// The frame's own reaction comes before the base class, the display after it. A close without
// exit_ returns before the base class is reached, which is what keeps the window from closing.
int MainFrame::FrameWindowEvent() {
  switch (Event()) {
    case TrayClickEvent: FrameTrayIcon.OnClick(); break;
    case TrayDoubleClickEvent: FrameTrayIcon.OnDoubleClick(); break;
    case TrayRightClickEvent: FrameTrayIcon.OnRightClick(); break;
    case TrayRightDoubleClickEvent: break;
    // Windows announces a newly created taskbar, for instance after Explorer has restarted. The
    // icons of the old one are gone by then, so this one is added again with its current picture
    // and tip.
    case TaskbarCreatedEvent: FrameTrayIcon.AddIcon(FrameTrayIcon.GetIcon(), FrameTrayIcon.GetTip()); break;
    case HotKeyEvent: TakeHotKey(); break;
    case SecondCopyEvent:
      // The program was started again: the running copy comes forward as on a double click.
      TrayDoubleClick();
      break;
    case QueryEndSessionEvent:
      // Windows ends the session: nothing of the accounts stays open while it does.
      if (LoggedOn.load()) EnterLoggedOff();
      break;
    case rt::EventCloseWindow:
      if (!exit_) {
        // Hidden in the notification area by the tray icon (see ReadMasterRecord).
        rt::Post(rt::EventIconize);
        return rt::LevelNotify;
      }
      break;
    case rt::EventLoseFocus:
    case rt::EventGainFocus: TrackForegroundWindow(); break;
    case rt::EventTimer:
      TrackForegroundWindow();
      CheckInactivity();
      WatchTargetWindows();
      break;
    default: break;
  }
  const int level = WindowController::OnWindowEvent();
  if (Event() == rt::EventTimer) {
    ShowDefaultTarget();
    ShowClock();
  }
  if (Event() == rt::EventMoved || Event() == rt::EventSized) KeepPosition();
  return level;
}

// WinS brings the frame forward and, when logged off, also asks for the log-on. WinP sends for the
// account list without showing the frame; while logged off or without an open list,
// PostToAccountList drops it.
void MainFrame::TakeHotKey() {
  HotKeyClass::KeyRow key;
  if (!FrameHotKeys.TakePressedKey(key)) return;
  const int code = key.ID;
  const bool showKey = code == FrameHotKeys.ParseKey("WinS");
  if (showKey) {
    FrameTrayIcon.RestoreWindow();
  } else if (code == FrameHotKeys.ParseKey("WinP")) {
    PostToAccountList(AccountListSendControl.load());
  }
  if (showKey && !LoggedOn.load()) rt::Post(rt::EventAccepted, LogonItem);
}

void MainFrame::ShowClock() {
  const int today = rt::Today();
  // Each name fills exactly nine characters, so the remainder times nine is where it starts: a
  // remainder of 3 gives position 27, Wednesday. Day numbers divisible by 7 must be Sundays for
  // this. Clip removes the padding of the shorter names.
  const std::string_view day = rt::Clip(DayNameTable.substr(static_cast<std::size_t>(today % 7) * 9, 9));
  W().SetStatus(3, std::string(day) + ", " + rt::Format(rt::Value(today), "@d17"));
  W().SetStatus(4, rt::Format(rt::Value(rt::ClockTime()), "@t7"));
}

// Fills the window queue anew, because windows come and go between ticks, and looks for the
// remembered handle in it; the queue counts from 1. Without a match, part 2 of the status bar
// keeps its text.
void MainFrame::ShowDefaultTarget() {
  FillWindowQueue();
  const WindowHandle target = LastForegroundWindow.load();
  for (int i = 1; i <= Q_WIN->Records(); ++i) {
    Q_WIN->Get(i);
    if (Q_WIN->Buffer().HANDLE == target) {
      W().SetStatus(2, "Default target: " + std::string(Q_WIN->Buffer().TITLE.View()));
      return;
    }
  }
}

void MainFrame::KeepPosition() {
  // A negative position is moved to 1, so -8 becomes 1, before it is saved. A maximized window is
  // left alone, since Windows normally places its borders slightly outside the screen.
  if (!W().Get(0, rt::Prop::Maximize).IsTrue()) {
    if (W().Get(0, rt::Prop::Xpos).ToInteger() < 0) W().Set(0, rt::Prop::Xpos, 1);
    if (W().Get(0, rt::Prop::Ypos).ToInteger() < 0) W().Set(0, rt::Prop::Ypos, 1);
  }
  if (W().Get(0, rt::Prop::Opened).IsTrue()) SaveWindowPosition(GlobalIniStore, W(), Procedure);
}

// Asks the desktop instead of keeping a flag, as the tray icon hides and restores the window
// without telling the frame.
bool MainFrame::Hidden() { return !rt::os::CurrentDesktop().IsVisible(FrameWindowHandle.load()); }

void MainFrame::LogOn() {
  // Enables the whole range from the File menu to Change Settings; the lines below then take out
  // what makes no sense while logged on.
  W().Enable(-1, ChangeSettingsItem);
  trayMenu_.SetItemEnabled("Logon", false);
  trayMenu_.SetItemEnabled("Logoff", true);
  W().Disable(LogonItem);
  W().Disable(LogonButton);
  W().Enable(rt::ToolbarInsert);
  W().Enable(LogoffButton);
  W().Enable(LogoffItem);
  // Set before the two posts, since the account list and the watch list they lead to are meant for
  // the logged-on state. The first post opens the list through MenuAction, the second reaches
  // FrameEvent; both are handled after this method has returned.
  LoggedOn = true;
  rt::Post(rt::EventAccepted, PasswordsItem);
  rt::Post(AccountsChangedEvent);
}

// Takes the other threads' windows away first and changes the state afterwards. It also runs at
// start, when nobody has logged on yet, to put the menus and the tray into the logged-off state.
void MainFrame::LogOff() {
  const int self = rt::ThisThread();
  for (int thread = 2; thread <= rt::MaxThreads; ++thread) {
    if (thread != self) WithdrawWindowsOf(thread);
  }
  LoggedOn = false;
  // Disables the same range that LogOn enables, then gives back Exit and Logon. Their menus, File
  // and Actions, were in the range too and must be enabled again, or the two items could not be
  // reached.
  W().Disable(-1, ChangeSettingsItem);
  W().Enable(ExitItem);
  W().Enable(LogonItem);
  W().Enable(LogonButton);
  W().Disable(rt::ToolbarInsert);
  W().Disable(LogoffButton);
  W().Disable(LogoffItem);
  W().Enable(FileMenu);
  W().Enable(ActionsMenu);
  QW.Free();
  QD.clear();
  trayMenu_.SetItemEnabled("Logon", true);
  trayMenu_.SetItemEnabled("Logoff", false);
}

// Also used when the program is started a second time. The frame is restored before the log-on is
// posted, so that the password is asked for with the frame in view.
void MainFrame::TrayDoubleClick() {
  FrameTrayIcon.RestoreWindow();
  if (!LoggedOn.load()) rt::Post(rt::EventAccepted, LogonItem);
}

void MainFrame::TrayRightClick() {
  // Worked out each time just before the menu opens, because the list can open or close on its own
  // thread. Logon and Logoff need no update here, as LogOn and LogOff keep them.
  const bool listOpen = LoggedOn.load() && AccountListThread.load() != 0;
  trayMenu_.SetItemEnabled("URL", listOpen);
  trayMenu_.SetItemEnabled("Send", listOpen);
  trayMenu_.SetItemEnabled("ChangeMasterPassword", LoggedOn.load());
  trayMenu_.SetItemEnabled("Restore", Hidden());
  // Names not handled below, such as Logoff and Send, need nothing more, since their own event
  // does the work. For Logon, About and ChangeMasterPassword the frame is only brought back into
  // view.
  const std::string chosen = trayMenu_.Ask();
  if (chosen == "Restore") {
    FrameTrayIcon.RestoreWindow();
    if (!LoggedOn.load()) rt::Post(rt::EventAccepted, LogonItem);
  } else if (chosen == "Help") {
    rt::ShowHelp("WelcomeTo", "ORVALIS.HLP");
  } else if (chosen == "Logon" || chosen == "About" || chosen == "ChangeMasterPassword") {
    FrameTrayIcon.RestoreWindow();
  } else if (chosen == "URL") {
    PostToAccountList(AccountListUrlControl.load());
  } else if (chosen == "Exit") {
    // The item's own event also leads to MenuAction, which posts the close; with the flag set
    // here, a close is taken as an exit from this point on.
    exit_ = true;
  }
}

}  // namespace

// To be called on the frame's thread: runningFrame is read without a lock, and LogOn changes the
// frame's controls directly.
void EnterLoggedOn() {
  if (runningFrame) runningFrame->LogOn();
}

void EnterLoggedOff() {
  if (runningFrame) runningFrame->LogOff();
}

void StartSettings() { rt::Start(&Wizard_Setup, WindowStack); }

// Remembers the window the user last worked in outside this program. It runs at each timer tick
// and focus change of the frame. When the window in front is ruled out, the earlier value stays,
// so the target survives a click into the frame or its forms.
void TrackForegroundWindow() {
  auto& desktop = rt::os::CurrentDesktop();
  const WindowHandle foreground = desktop.Foreground();
  const WindowHandle frame = FrameWindowHandle.load();
  if (foreground == 0 || foreground == frame || foreground == DesktopWindowHandle.load()) return;
  // The handle is 0 before the frame is open and after it has ended. The parent test is skipped
  // then, as a window without a parent could otherwise match the 0.
  if (frame != 0 && (desktop.Parent(foreground) == frame || desktop.TopChild(frame) == foreground)) return;
  // The program's own windows (its forms and dialogs) are never a target either, nor the shell's
  // (a click on the notification-area icon puts the taskbar in front).
  if (desktop.IsOwnWindow(foreground) || desktop.IsShellWindow(foreground)) return;
  LastForegroundWindow = foreground;
}

// Accepts 1 to 100 hundredths of a second and turns everything else into 100: 50 stays 50, while 0
// and 250 both become 100. The frame's regular checks thus come at least once a second as far as
// the timer setting goes.
int FrameTimerInterval(int declared) { return declared >= 1 && declared <= 100 ? declared : 100; }

// The frame lives exactly as long as this call, and its result is handed on through
// ActionResponse.
void Main() {
  MainFrame frame;
  ActionResponse = frame.Run();
}
