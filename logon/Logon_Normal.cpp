// Logon:Normal: the typed master password.
#include "logon/Logon_Normal.h"

#include "data/ProgramObjects.h"
#include "desktop/WindowList.h"
#include "session/Globals.h"
#include "logon/MasterPassword.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Text.h"

namespace {

// Numbering starts at 1 because 0 addresses the window itself, as in the SetText call for the
// title.
enum : rt::Control { EntryPrompt = 1, PasswordEntry, OkButton, CancelButton };

constexpr const char* Procedure = "Logon:Normal";

// The entry control is bound to the caller's buffer by reference, so that buffer must outlive the
// window.
rt::WindowDecl Layout(rt::String<128>& entry) {
  return rt::window("Enter Master Password", {0, 0, 180, 62})
      .centered()
      .help("Logon:Normal")
      .add(rt::string(EntryPrompt, "Enter your master password:", {8, 8, 164, 10}))
      .add(rt::entry(PasswordEntry, "@s128", {8, 20, 164, 12}).password().use(rt::Use(entry, "Entry")))
      .add(rt::button(OkButton, "&OK", {70, 42, 48, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {124, 42, 48, 14}));
}

// The typed text reaches entry_ through Update, and accepted_ decides whether Result hands it out
// or the cancelled mark.
class LogonNormalWindow : public rt::WindowController {
 public:
  LogonNormalWindow(std::string_view prompt) : WindowController(Layout(entry_)), prompt_(prompt) {}
  // The password's bytes are overwritten before the memory is released, so Result must be called
  // while the window object still exists.
  ~LogonNormalWindow() override { rt::WipeBytes(entry_.data(), sizeof entry_); }

  int Init() override {
    GlobalErrorReporter.PushProcedure(Procedure);
    SetFirstControl(PasswordEntry);
    if (!OpenWindow()) return rt::LevelNotify;
    if (!rt::IsBlank(prompt_)) W().SetText(0, rt::Clip(prompt_));
    GlobalIniStore.RestoreWindow(Procedure, W());
    return rt::LevelBenign;
  }

  int Kill() override {
    // The position can be read only while the window is open, so it is saved before the base
    // class's Kill, and not at all when opening failed.
    if (Opened()) SaveWindowPosition(GlobalIniStore, W(), Procedure);
    int level = WindowController::Kill();
    // Balances the PushProcedure in Init, and comes after the base Kill so that errors raised
    // there still fall under this procedure.
    GlobalErrorReporter.PopProcedure();
    return level;
  }

  int OnAccepted() override {
    RecordActivity();
    if (Field() == OkButton) {
      // Brings the typed text into entry_ before the window closes; Result reads only that buffer.
      W().Update(PasswordEntry);
      accepted_ = true;
      W().Close();
      return rt::LevelBenign;
    }
    // accepted_ stays false, so Result gives the cancelled mark whatever was typed.
    if (Field() == CancelButton) {
      W().Update(PasswordEntry);
      W().Close();
      return rt::LevelBenign;
    }
    return WindowController::OnAccepted();
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventGainFocus) FillWindowQueue();
    return WindowController::OnWindowEvent();
  }

  // The entry, or the cancelled mark when OK did not close the window.
  rt::SecretString Result() const { return rt::SecretString(accepted_ ? entry_.Raw() : CancelledEntry); }

 private:
  rt::String<128> entry_;
  std::string prompt_;
  bool accepted_ = false;
};

}  // namespace

rt::SecretString Logon_Normal(std::string_view prompt) {
  LogonNormalWindow window(prompt);
  window.Run();
  // The result is built before the window's destructor wipes the entry.
  return window.Result();
}
