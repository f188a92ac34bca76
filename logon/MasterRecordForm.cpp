/*
 * Primes, checks and stores the one master record for the windows that edit it. A new password
 * goes through KeepNewMasterPassword, which puts its kept form in the MAS buffer and the typed one
 * in password_; SaveRecord then writes the buffer, hands it to GM_RECORD and last uses and clears
 * password_. A failed write returns before those steps, so the pending password stays for another
 * try.
 */
#include "logon/MasterRecordForm.h"

#include "data/DataFileKey.h"
#include "data/MasterVerifier.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"

void MasterRecordForm::PrimeNewMasterRecord() {
  *MAS = MasterRecord{};
  MAS->MAS_ID = 1;
  MAS->MonitorInactivity = 1;
  MAS->InactivityTimeout = 10;
  MAS->Custom1 = "&Custom:";
  MAS->Custom2 = "C&redit Card:";
  MAS->Custom3 = "O&ther:";
}

std::string MasterRecordForm::ReadTheme(std::int32_t theme) {
  GSD->GSD_ID = theme;
  // Without the clearing, a failed fetch would hand back the basis of whatever theme the buffer
  // held before.
  if (OVGSDAccess->TryFetch(GSD_K_GSD_ID) != 0) *GSD = ThemeRecord{};
  return std::string(rt::Clip(GSD->Basis.Raw()));
}

bool MasterRecordForm::StoresWhole(std::string_view entry) {
  if (rt::Clip(entry).size() <= sizeof(MasterRecord::Password)) return true;
  rt::Message("The new master password is longer than 128 characters, which cannot be kept.  Enter a shorter one.",
              "Error");
  return false;
}

bool MasterRecordForm::KeepNewMasterPassword(std::string_view password, bool clickPositions) {
  const std::optional<std::string> kept = MasterPasswordToKeep(password, clickPositions);
  if (!kept) {
    // After a driver error the detail is in the file error text; other errors have their own text.
    const std::string why = rt::ErrorCode() == rt::DriverError ? rt::FileErrorText() : rt::ErrorText();
    rt::Message("The new master password could not be kept: " + why + ".", "Error");
    return false;
  }
  MAS->Password = *kept;
  password_ = rt::Clip(password);
  newPassword_ = true;
  return true;
}

int MasterRecordForm::SaveRecord() {
  if (Request() == rt::RequestChange) {
    MasterRecord stored;
    if (OVMAS.ReadStored(stored)) KeepStoredFields(stored);
  }
  if (const int failed = FormWindow::SaveRecord(); failed != 0) return failed;
  GM_RECORD.Set(*MAS);
  if (newPassword_) {
    newPassword_ = false;
    // The record is written first: a change cut short here leaves the key wrapped under the
    // password before, and the next log-on wraps it under the stored one.
    KeepDataFileKey(password_);
    password_.clear();
  }
  return 0;
}
