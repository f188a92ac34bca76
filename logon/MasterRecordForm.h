#pragma once
// MasterRecordForm: what the two windows that write the master record share, the setup wizard
// (Wizard:Setup) and the change of master password (Wizard:ChangeMasterPassword). Both edit the one
// record of OVMAS in the calling thread's buffer through the form machinery; this class adds:
//
// - the priming of a new master record (the settings of a new installation);
// - the one place where the record is stored: the settings in force (GM:RECORD) follow the
//   record only once it was written, so a failed write leaves them as they were; a record that
//   carries a new master password (as its verifier, data/MasterVerifier.h) also re-wraps the data
//   file's key under it;
// - the theme a master-password dialog is shown on, read into this thread's OVGSD buffer.

#include <cstdint>
#include <string>
#include <string_view>

#include "data/Records.h"
#include "desktop/FormWindow.h"
#include "platform/core/Secret.h"

class MasterRecordForm : public FormWindow {
 public:
  using FormWindow::FormWindow;

 protected:
  // Fills this thread's OVMAS buffer with a new master record: identifier 1, a time-out of 10
  // minutes with the inactivity log-off on, the three labels "&Custom:", "C&redit Card:" and
  // "O&ther:"; passwords hidden, the typed master password (no image theme), no master password
  // and no file-encryption password yet.
  static void PrimeNewMasterRecord();

  // Reads the theme `theme` into this thread's OVGSD buffer without a message; the buffer is
  // cleared when there is no such theme. The theme's basis ("Location" for click positions).
  static std::string ReadTheme(std::int32_t theme);

  // True when the record can keep a new master password whole. A longer entry (the picture
  // dialogs take up to 254 characters) would be stored cut, and no entry would ever match it
  // again: it is refused with a message.
  static bool StoresWhole(std::string_view entry);

  // A new master password, entered twice in a dialog of the kind given (click positions or not):
  // the record's buffer takes what the record keeps for it (MasterPasswordToKeep: a verifier, the
  // click codes, or blank), and the next successful store wraps the data file's key under it. The
  // password itself is kept only until then. False (after a message) when no verifier could be
  // made; the buffer is then left as it was.
  bool KeepNewMasterPassword(std::string_view password, bool clickPositions);
  bool NewMasterPasswordEntered() const { return newPassword_; }

  // Stores the record for the form's request (an insert or an update, with the table objects'
  // messages on failure). Only once it is written does GM:RECORD take it, and a new master
  // password re-wrap the data file's key. 0 when stored.
  //
  // The two windows run side by side (the wizard on a thread of its own): an update first reads
  // the master record as it is stored now and lets the window keep from it what the window did
  // not change, so that storing one window's edits never silently undoes what the other stored
  // meanwhile.
  int SaveRecord() override;

  // Called before an update with the master record as stored now; the buffer holds this window's
  // edits. The window takes from `stored` what it must not overwrite.
  virtual void KeepStoredFields(const MasterRecord& stored) = 0;

 private:
  bool newPassword_ = false;
  rt::SecretString password_;
};
