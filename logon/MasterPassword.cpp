#include "logon/MasterPassword.h"

#include <cmath>

#include "data/MasterVerifier.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "logon/Logon_Image.h"
#include "logon/Logon_ImageByLocation.h"
#include "logon/Logon_Normal.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Run.h"

namespace {

// The settings in force, copied for one check and wiped after it (an earlier version's record
// keeps the password in clear).
struct MasterCopy {
  MasterRecord record = GM_RECORD.Get();
  ~MasterCopy() { rt::WipeBytes(&record, sizeof record); }
};

}  // namespace

int CheckMasterPassword() {
  const MasterCopy master;
  const MasterRecord& m = master.record;
  if (m.Password.IsBlank()) return LogonAllowed;
  if (!LoadLogonTheme()) return LogonRefused;
  const bool clickPositions = m.UseMasterPasswordImage != 0 && ClickPositionBasis(GSD->Basis.Raw());
  const rt::SecretString entry = GetMasterPassword(m.UseMasterPasswordImage, m.Password.Raw(), GSD->Basis.Raw(), "");
  if (entry == CancelledEntry) return LogonRefused;
  if (MasterPasswordMatches(m.Password.Raw(), entry)) {
    SettleMasterPassword(entry, clickPositions);
    return LogonAllowed;
  }
  rt::Message("The password you have entered is incorrect.", "Access Denied");
  return LogonRefused;
}

bool LoadLogonTheme() {
  const MasterRecord master = GM_RECORD.Get();
  if (master.UseMasterPasswordImage == 0) return true;
  OVGSDRelations->Open();
  GSD->GSD_ID = master.GSD_ID;
  const bool found = OVGSDAccess->TryFetch(GSD_K_GSD_ID) == 0;
  if (!found) rt::Message("Invalid theme selected.  Contact Qel for support.", "Error");
  OVGSDRelations->Close();
  return found;
}

bool ClickPositionBasis(std::string_view basis) { return rt::Clip(basis) == "Location"; }

rt::SecretString GetMasterPassword(int useImage, std::string_view storedPassword, std::string_view basis,
                                   std::string_view prompt, std::optional<std::int32_t> theme) {
  if (useImage == 0) return Logon_Normal(prompt);
  if (ClickPositionBasis(basis)) return Logon_ImageByLocation(storedPassword, prompt, theme);
  return Logon_Image(prompt, theme);
}

// The entry moves into the text that UnlockDataFile wipes once it has tried it.
std::string AskDataFilePassword() {
  const rt::SecretString entry = Logon_Normal("Open Data File");
  return std::string(entry.view());
}

void CheckInactivity() {
  const double now = ActivityMoment();
  const MasterRecord master = GM_RECORD.Get();
  if (!LoggedOn.load() || master.MonitorInactivity == 0 || master.InactivityTimeout == 0) {
    LastActivity.store(now);
    return;
  }
  // Counted in whole hundredths of a second, so that exactly the time-out is not yet more than it.
  const long long idle = std::llround((now - LastActivity.load()) * 8640000.0);
  if (idle > static_cast<long long>(master.InactivityTimeout) * 6000) {
    rt::Post(rt::EventAccepted, InactivityLogoffControl.load(), 1);
    LastActivity.store(now);
  }
}
