// ReportNameForm: adds, renames or deletes one report definition.
#include <string>

#include "platform/classlib/Requests.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "reportwiz/ReportControls.h"
#include "reportwiz/ReportFile.h"
#include "reportwiz/ReportGlobals.h"
#include "reportwiz/TableSupport.h"

std::atomic<int> ReportRequest{0};
std::atomic<int> ReportResponse{0};

namespace {

using namespace nameform;


// The name lies in two fields of the record, so the entry works through a pair of functions that
// join and split it.
rt::Use DescriptionUse() {
  return rt::UseFunctions(
      "RW:DESCRIPTION", rt::FieldType::String, [] { return rt::Value(RW().Description()); },
      [](const rt::Value& v) { RW().SetDescription(v.ToText()); });
}

rt::WindowDecl Layout() {
  // The line above the entry takes two rows: the rename prompt does not fit one. The entry is as
  // high as a line of its font needs, so a name's descenders are not cut.
  return rt::window("Update the UserView File", {0, 0, 224, 76})
      .centered()
      .add(rt::string(PromptLine, "", {8, 6, 208, 18}))
      .add(rt::prompt(ReportPrompt, "Report:", {8, 31, 30, 10}))
      .add(rt::entry(DescriptionEntry, "@s40", {42, 30, 174, 12}).use(DescriptionUse()))
      .add(rt::button(OkButton, "OK", {114, 54, 48, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {168, 54, 48, 14}));
}

std::string RecordBytes() { return std::string(reinterpret_cast<const char*>(&RW()), sizeof(ReportRecord)); }

// Init takes the request and opens the file; a delete is then done without a window, while an
// insert adds its record before the window opens. Save or Leave settles answer_, and Kill takes
// back an unconfirmed insert and hands the answer to the caller.
class NameForm : public rt::WindowController {
 public:
  NameForm() : WindowController(Layout()) {}

  int Init() override {
    // Read and cleared in one step, so the same request is not taken twice.
    request_ = ReportRequest.exchange(0);
    ReportResponse = 0;
    answer_ = rt::RequestCancelled;
    if (!OpenReportFile()) return rt::LevelNotify;
    fileOpen_ = true;
    if (request_ == rt::RequestDelete) {
      Delete();
      return rt::LevelNotify;
    }
    if (request_ == rt::RequestInsert && !Number()) return rt::LevelNotify;
    // Taken after Number, so that the new number and a "Copy of" name do not count as the user's
    // changes in Leave.
    original_ = RecordBytes();
    SetFirstControl(DescriptionEntry);
    if (!OpenWindow()) return rt::LevelNotify;
    if (request_ == rt::RequestInsert) {
      W().SetText(0, "New Report");
      W().SetText(PromptLine, "Enter a Name for the New Report");
    } else {
      W().SetText(0, "Rename Report");
      W().SetText(PromptLine, "Enter a new Name for the Report or press OK to accept the current Name.");
    }
    return rt::LevelBenign;
  }

  int Kill() override {
    // This must come before the file is closed, since it deletes through the open table.
    if (added_ && answer_ != rt::RequestCompleted) RemoveAdded();
    WindowController::Kill();
    if (fileOpen_) CloseReportFile();
    fileOpen_ = false;
    ReportResponse = answer_;
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    if (Field() == OkButton) {
      // Brings the typed name into the record before Save writes it.
      W().Update();
      Save();
    } else if (Field() == CancelButton) {
      Leave();
    }
    return rt::LevelBenign;
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventCloseWindow || Event() == rt::EventCloseDown) {
      Leave();
      return rt::LevelNotify;
    }
    return WindowController::OnWindowEvent();
  }

 private:
  // Gives the new record its number and adds it at once, so that two programs adding at the
  // same time never take the same number.
  bool Number() {
    rt::Table& table = ReportTable();
    // A buffer that already holds a name is a copy: "Sales" becomes "Copy of Sales". The prefix
    // takes 8 of the 40 characters, so a name longer than 32 loses its end.
    if (!rt::IsBlank(RW().Description())) RW().SetDescription("Copy of " + std::string(rt::Clip(RW().Description())));
    for (;;) {
      // Another program can take the number between the read and the Add; the unique key then
      // refuses the record, and the next attempt reads the highest number again. After three
      // failures the user decides whether to go on.
      for (int attempt = 0; attempt < 3; ++attempt) {
        // Previous reads into the same buffer, so the new definition is set aside and put back
        // once the highest number is known.
        const ReportRecord keep = RW();
        table.SetKeyOrder(RW_K__);
        const int rc = table.Previous();
        const int highest = RW().SYSID;
        RW() = keep;
        if (rc != 0 && rc != rt::NoRecord) {
          TableWarningWithText(35, "RWReport");
          return false;
        }
        // With 7 as the highest number the new record gets 8; an empty table starts at 1.
        RW().SYSID = rc == rt::NoRecord ? 1 : highest + 1;
        if (table.Add() == 0) {
          added_ = true;
          addedAt_ = table.CurrentPosition();
          return true;
        }
        SaveTableError();
      }
      if (TableWarningNoText(25) != rt::ButtonRetry) return false;
    }
  }

  void RemoveAdded() {
    rt::Table& table = ReportTable();
    const ReportRecord keep = RW();
    // The record is found by its saved position, whatever the form has since put in the buffer.
    if (table.Reget(addedAt_) == 0) table.Delete();
    RW() = keep;
    added_ = false;
  }

  void Delete() {
    if (TableWarningNoText(32) != rt::ButtonOk) return;
    for (;;) {
      rt::BusyCursor busy;
      if (DeleteReportRecord() == 0) {
        answer_ = rt::RequestCompleted;
        return;
      }
      if (TableWarningNoText(18) != rt::ButtonYes) return;
    }
  }

  void Save() {
    rt::Table& table = ReportTable();
    // The record has been in the table since Number, so OK rewrites it with Put. On failure the
    // window stays open for another try.
    if (request_ == rt::RequestInsert) {
      const int rc = table.Put();
      if (rc == 0) {
        Done();
      } else {
        SaveTableError();
        if (rc == rt::DuplicateKey) TableWarningWithText(24, "System Ident Key");
        else TableWarningNoText(14);
        W().Select(DescriptionEntry);
      }
      return;
    }
    for (;;) {
      int rc;
      {
        rt::BusyCursor busy;
        rc = UpdateReportRecord();
      }
      if (rc == 0) {
        Done();
        return;
      }
      if (rc == 2) {
        // Changed by another program: the form shows that program's record.
        original_ = RecordBytes();
        W().Display(0, true);
        return;
      }
      const int button = TableWarningNoText(16);
      if (button == rt::ButtonYes) continue;
      // No closes the window with answer_ still at cancelled; a button other than Yes or No
      // returns to the form.
      if (button == rt::ButtonNo) W().Close();
      return;
    }
  }

  void Done() {
    answer_ = rt::RequestCompleted;
    W().Close();
  }

  // Cancel or close: a changed name is given up only when the user confirms.
  void Leave() {
    // Without this a name still being typed would be missed by the comparison below.
    W().Update();
    if ((request_ == rt::RequestInsert || request_ == rt::RequestChange) && RecordBytes() != original_ &&
        TableWarningNoText(23) != rt::ButtonYes) {
      W().Select(DescriptionEntry);
      return;
    }
    answer_ = rt::RequestCancelled;
    W().Close();
  }

  int request_ = 0;
  int answer_ = rt::RequestCancelled;
  bool fileOpen_ = false;
  bool added_ = false;
  rt::Position addedAt_;
  std::string original_;
};

}  // namespace

void ReportNameForm() {
  NameForm form;
  form.Run();
}
