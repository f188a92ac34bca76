#include "session/Globals.h"

#include <mutex>

#include "data/TableObjects.h"
#include "data/Tables.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/ui/Run.h"

std::atomic<bool> LoggedOn{false};
std::atomic<double> LastActivity{0.0};
std::atomic<rt::os::WindowHandle> LastForegroundWindow{0};
std::atomic<rt::os::WindowHandle> FrameWindowHandle{0};
std::atomic<rt::os::WindowHandle> DesktopWindowHandle{0};
std::atomic<int> InactivityLogoffControl{0};
std::atomic<int> AccountListThread{0};
std::atomic<int> AccountListSendControl{0};
std::atomic<int> AccountListUrlControl{0};
Shared<rt::String<128>> FileEncryptionPassword;

double ActivityMoment() {
  const rt::LocalTime now = rt::CurrentClock().Now();
  return now.date + now.time / 8640000.0;
}

void RecordActivity() { LastActivity.store(ActivityMoment()); }

void PostAccountsAdded() {
  rt::Post(AccountsChangedEvent, 0, 1);
  const int list = AccountListThread.load();
  if (list != 0 && list != rt::ThisThread()) rt::Post(AccountAddedEvent, 0, list);
}

std::string NewFileEncryptionStamp() {
  static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string stamp;
  for (int i = 0; i < 32; ++i) {
    stamp += Alphabet[static_cast<std::size_t>(rt::Random(0, static_cast<int>(Alphabet.size()) - 1))];
  }
  return stamp;
}

namespace {

// Serialises the first stamp of an installation: two threads asking at once store one stamp.
std::mutex stampMutex;

// The stamp kept in the stored master record `id`: its own when another caller has stored one
// since, else a new one that is stored now. Without a stored master record (or a table to store
// it in) the new stamp serves this run only. GM:RECORD follows the stored record.
std::string KeptFileEncryptionStamp(std::int32_t id) {
  std::lock_guard lock(stampMutex);
  if (OVMASAccess == nullptr) return NewFileEncryptionStamp();
  const std::string saved = OVMASAccess->SaveBuffer();
  std::string stamp;
  if (OVMASAccess->Open() == 0) {
    MAS->MAS_ID = id;
    if (OVMASAccess->TryFetch(MAS_K_MAS_ID) == 0) {
      if (MAS->EncPassword.IsBlank()) {
        MAS->EncPassword = NewFileEncryptionStamp();
        OVMASAccess->TryUpdate();
      }
      stamp = MAS->EncPassword.Clip();
    }
    OVMASAccess->Close();
  }
  OVMASAccess->RestoreBuffer(saved);
  if (stamp.empty()) return NewFileEncryptionStamp();
  MasterRecord copy = GM_RECORD.Get();
  if (copy.MAS_ID == id && copy.EncPassword.IsBlank()) {
    copy.EncPassword = stamp;
    GM_RECORD.Set(copy);
  }
  return stamp;
}

}  // namespace

// Never the master password: every encrypted file store carries the stamp, and no store may carry
// anything that the master password could be learnt from.
std::string FileEncryptionPasswordOf(const MasterRecord& master) {
  if (!rt::IsBlank(master.EncPassword.Raw())) return std::string(master.EncPassword.Clip());
  return KeptFileEncryptionStamp(master.MAS_ID);
}
