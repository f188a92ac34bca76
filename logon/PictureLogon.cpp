/*
 * Runs the part of a picture log-on that does not depend on how clicks become characters.
 * OpenPictureWindow reads the theme and opens the window; the dialog then adds each click with
 * AddToEntry and calls ShowEntry, which at log-on also tests the entry. A clear password is
 * compared on the spot, a verifier on EntryCheck's thread, which answers with an event. Both ways
 * end in a posted press of OK, so OnAccepted is the one place that accepts an entry. generation_
 * ties an answer to the entry it was made for.
 */
#include "logon/PictureLogon.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "data/MasterVerifier.h"
#include "data/ProgramObjects.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/WindowList.h"
#include "logon/Logon_Image.h"
#include "logon/MasterPassword.h"
#include "platform/core/Text.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "session/Globals.h"

namespace {

// With two characters a click, as in the click-position dialog, this is room for 127 clicks.
constexpr std::size_t MaxEntry = 254;

}  // namespace

// Checks entries against a verifier on a thread of its own, the newest entry first: an entry
// offered while another is being checked waits, and a third takes its place. Each copy of an
// entry is wiped once it is checked.
class PictureLogonWindow::EntryCheck {
 public:
  EntryCheck(rt::Window& window, std::string verifier) : window_(window), verifier_(std::move(verifier)) {}
  // The flag is set under the lock so that the thread cannot miss it between testing its condition
  // and going to sleep. The join can last as long as a derivation already under way, and it must
  // end before the members the thread uses are destroyed.
  ~EntryCheck() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      pending_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Offer(std::string_view entry, unsigned generation) {
    std::lock_guard lock(mutex_);
    pending_ = entry;
    pendingGeneration_ = generation;
    hasPending_ = true;
    // The thread starts with the first entry offered, so a dialog without a verifier to check has
    // none. It blocks on the mutex until this method returns and then finds the entry pending.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
  }

  // Whether the entry of this generation matched.
  bool Matched(unsigned generation) {
    std::lock_guard lock(mutex_);
    return matched_ && matchedGeneration_ == generation;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || hasPending_; });
      if (stop_) return;
      rt::SecretString entry(std::move(pending_));
      // A moved-from string may still hold text, so it is emptied explicitly.
      pending_.clear();
      hasPending_ = false;
      const unsigned generation = pendingGeneration_;
      // The slow derivation runs without the lock; otherwise the next click's Offer would wait for
      // it. verifier_ is const and needs no lock.
      lock.unlock();
      const bool match = MasterPasswordMatches(verifier_, entry);
      entry.clear();
      lock.lock();
      // Once stop_ is set nothing more is posted, for the window is about to go.
      if (match && !stop_) {
        matched_ = true;
        matchedGeneration_ = generation;
        window_.Post(EntryMatchedEvent);
      }
    }
  }

  rt::Window& window_;
  const std::string verifier_;
  std::mutex mutex_;
  std::condition_variable wake_;
  rt::SecretString pending_;
  unsigned pendingGeneration_ = 0, matchedGeneration_ = 0;
  bool hasPending_ = false, matched_ = false, stop_ = false;
  std::thread thread_;
};

rt::WindowDecl PictureLogonLayout(const char* procedure, rt::ControlDecl pictureFrame, rt::Control entryText,
                                  rt::Control reset, std::vector<rt::ControlDecl> beforeButtons) {
  rt::WindowDecl layout = rt::window("Enter Master Password", {0, 0, 204, 188}).centered().resizable().help(procedure);
  layout.add(std::move(pictureFrame)).add(rt::string(entryText, "Password:", {4, 158, 196, 10}));
  for (rt::ControlDecl& c : beforeButtons) layout.add(std::move(c));
  return layout.add(rt::button(reset, "&Reset", {57, 170, 45, 14}))
      .add(rt::button(PictureLogonWindow::OkButton, "&OK", {106, 170, 45, 14}).isDefault())
      .add(rt::button(PictureLogonWindow::CancelButton, "Cancel", {155, 170, 45, 14}));
}

PictureLogonWindow::PictureLogonWindow(rt::WindowDecl layout, const char* procedure, Controls controls,
                                       std::string_view prompt, std::int32_t theme)
    : WindowController(std::move(layout)), controls_(controls), procedure_(procedure), prompt_(prompt), theme_(theme) {}

PictureLogonWindow::~PictureLogonWindow() { StopChecking(); }

rt::SecretString PictureLogonWindow::Result() const {
  return accepted_ ? entry_ : rt::SecretString(CancelledEntry);
}

int PictureLogonWindow::OpenPictureWindow() {
  GlobalErrorReporter.PushProcedure(procedure_);
  int level = WindowController::Init();
  if (level != rt::LevelBenign) return level;
  // The theme is read before the window opens, so a missing one ends the start with its message
  // and no empty dialog appears.
  if (!ReadTheme()) return rt::LevelNotify;
  SetFirstControl(OkButton);
  if (!OpenWindow()) return rt::LevelNotify;
  if (!rt::IsBlank(prompt_)) W().SetText(0, rt::Clip(prompt_));
  // The smallest size is in dialog units; the dialogs count in pixels once they are open.
  W().Set(0, rt::Prop::MinWidth, 150);
  W().Set(0, rt::Prop::MinHeight, 50);
  return rt::LevelBenign;
}

void PictureLogonWindow::SetResizeRules() {
  rt::WindowResizer& resizer = Resizer();
  resizer.Init(*this);
  // Constant lets a size follow the window and Lock holds it: the picture grows both ways, the
  // entry line in width only, the reset button not at all.
  resizer.SetStrategy(controls_.picture, rt::PositionRule::FixLeft, rt::PositionRule::FixTop, rt::SizeRule::Constant,
                      rt::SizeRule::Constant);
  resizer.SetStrategy(controls_.entryText, rt::PositionRule::FixLeft, rt::PositionRule::FixBottom,
                      rt::SizeRule::Constant, rt::SizeRule::Lock);
  resizer.SetStrategy(controls_.reset, rt::PositionRule::FixRight, rt::PositionRule::FixBottom, rt::SizeRule::Lock,
                      rt::SizeRule::Lock);
}

int PictureLogonWindow::Kill() {
  // The checker goes first because its thread posts to the window that is closed further down.
  StopChecking();
  // ReadTheme has already closed the table when the theme was missing; the flag prevents a second
  // close.
  if (themeOpen_) OVGSDRelations->Close();
  themeOpen_ = false;
  if (Opened()) SaveWindowPosition(GlobalIniStore, W(), procedure_);
  Resizer().Kill();
  int level = WindowController::Kill();
  GlobalErrorReporter.PopProcedure();
  return level;
}

int PictureLogonWindow::OnAccepted() {
  RecordActivity();
  const rt::Control c = Field();
  if (c == controls_.reset) {
    // The entry is emptied before OnReset, and ShowEntry then raises the generation, so a match
    // still being worked out for the old entry is ignored.
    entry_.clear();
    OnReset();
    ShowEntry(0);
    return rt::LevelBenign;
  }
  if (c == OkButton) {
    W().Update();
    // This is the only place that sets accepted_; a window closed by any other route makes Result
    // return CancelledEntry.
    accepted_ = true;
    W().Close();
    return rt::LevelBenign;
  }
  if (c == CancelButton) {
    entry_ = CancelledEntry;
    W().Close();
    return rt::LevelBenign;
  }
  return WindowController::OnAccepted();
}

int PictureLogonWindow::OnEvent() {
  if (Event() == EntryMatchedEvent && Field() == 0) {
    // The event may arrive late: if entry 5 matched but another click has since made the
    // generation 6, Matched(6) is false and the dialog stays open.
    if (check_ && check_->Matched(generation_)) W().Post(rt::EventAccepted, OkButton);
    return rt::LevelBenign;
  }
  return WindowController::OnEvent();
}

int PictureLogonWindow::OnWindowEvent() {
  if (Event() == rt::EventGainFocus) FillWindowQueue();
  return WindowController::OnWindowEvent();
}

void PictureLogonWindow::AddToEntry(std::string_view characters) {
  entry_ += characters;
  if (entry_.size() > MaxEntry) entry_.resize(MaxEntry);
}

void PictureLogonWindow::ShowEntry(std::size_t units) {
  // Raised on each call, before any return, so that an answer about the previous entry no longer
  // counts.
  ++generation_;
  W().SetText(controls_.entryText, ImageEntryText(units));
  // At log-on the click that completes the master password is as good as OK; a change of
  // password (with a prompt) waits for OK.
  if (!rt::IsBlank(prompt_)) return;
  MasterRecord master = GM_RECORD.Get();
  const rt::SecretString stored(rt::Clip(master.Password.Raw()));
  // The record copy may hold the password in clear, so it is wiped as soon as the one field needed
  // is in a SecretString.
  rt::WipeBytes(&master, sizeof master);
  if (!IsMasterPasswordVerifier(stored)) {
    // Kept in clear (click codes, or an earlier version's record): compared at once.
    if (MasterPasswordMatches(stored, entry_)) W().Post(rt::EventAccepted, OkButton);
    return;
  }
  // Made once and kept until the dialog ends; later clicks only offer it new entries.
  if (!check_) check_ = std::make_unique<EntryCheck>(W(), std::string(stored.view()));
  check_->Offer(entry_, generation_);
}

bool PictureLogonWindow::ReadTheme() {
  OVGSDRelations->Open();
  themeOpen_ = true;
  GSD->GSD_ID = theme_;
  if (OVGSDAccess->TryFetch(GSD_K_GSD_ID) == 0) return true;
  rt::Message("Invalid theme selected.  Contact Qel for support.", "Error");
  OVGSDRelations->Close();
  themeOpen_ = false;
  return false;
}

// Destroying the checker stops and joins its thread. A second call, from the destructor after
// Kill, finds nothing left to do.
void PictureLogonWindow::StopChecking() { check_.reset(); }
