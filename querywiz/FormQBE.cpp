// FormQBE: the description form of a saved query. It numbers and adds a new query record at
// once, changes an existing one, or deletes one (after the user confirmed, without a window).
#include <cstring>
#include <optional>

#include "platform/classlib/WindowController.h"
#include "platform/core/Bindings.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/store/Table.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "querywiz/DisplayTexts.h"
#include "querywiz/Library.h"
#include "querywiz/QueryFiles.h"
#include "querywiz/QueryWindows.h"
#include "querywiz/SavedQueries.h"
#include "querywiz/TableSupport.h"
#include "querywiz/WindowControls.h"
#include "querywiz/WizardFonts.h"

namespace tamsel {

namespace {

using namespace form;

// The entry is bound to the global record itself, so W().Update() brings the typed text into
// KQQW_QR, from where it is written or compared.
rt::Use DescriptionField() {
  return rt::UseField(QueryRecord::Layout(), [] { return static_cast<void*>(&KQQW_QR); }, "DESCRIPTION");
}

rt::WindowDecl Layout() {
  return rt::window("", {0, 0, 262, 76})
      .centered()
      .add(rt::string(PromptLine, "", {8, 6, 246, 20}))
      .add(rt::prompt(DescriptionPrompt, "", {8, 32, 62, 10}))
      .add(rt::entry(DescriptionEntry, "@s60", {72, 31, 182, 12}).use(DescriptionField()))
      .add(rt::button(OkButton, "", {146, 54, 52, 14}).isDefault())
      .add(rt::button(CancelButton, "", {202, 54, 52, 14}));
}

// Numbers the prepared record (highest number + 1) and adds it; false when that failed and the
// user gave up (or the table could not be read).
bool NumberAndAdd(QueryRecord& copy) {
  rt::Table& q = KQQW_Queries();
  // Reading the highest number overwrites KQQW_QR, so the prepared contents are kept here and put
  // back before each Add and on each failure.
  const QueryRecord prepared = KQQW_QR;
  for (;;) {
    // Another user may take the same number between the read and the Add. Each attempt therefore
    // reads the highest number anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
      // In an empty table Previous gives NoRecord and this stays 0, so the first query becomes
      // number 1; with 41 as the highest, the new one is 42.
      std::int32_t highest = 0;
      int rc = q.SetKeyOrder(KQQW_QR_BYQUERYNO);
      if (rc == 0) rc = q.Previous();
      if (rc == 0) highest = KQQW_QR.QUERYNO;
      else if (rc != rt::NoRecord) {
        KQQW_QR = prepared;
        TableWarningWithText(WarnRetrieval, "KQQW_Queries");
        return false;
      }
      KQQW_QR = prepared;
      KQQW_QR.QUERYNO = highest + 1;
      // The caller's copy includes the new number, which Kill needs to find the record again and
      // TryClose needs for its comparison.
      copy = KQQW_QR;
      if (q.Add() == 0) return true;
    }
    // After three failed attempts the user decides: Retry starts three more, any other answer
    // restores the prepared record and gives up.
    if (TableWarningNoText(WarnAutoIncrement) != rt::ButtonRetry) {
      KQQW_QR = prepared;
      return false;
    }
  }
}

class FormQBEWindow : public rt::WindowController {
 public:
  FormQBEWindow() : WindowController(Layout()) {}

  int Init() override {
    // The request is taken over and cleared at once, so it cannot act on a later window. The
    // response stays 0 until Kill sets it.
    request_ = QueryRequest;
    QueryRequest = 0;
    QueryResponse = 0;
    BuildQueryFileNames(1);
    use_.emplace(KQQW_Queries());
    if (!*use_) return rt::LevelNotify;
    copy_ = KQQW_QR;
    if (request_ == QueryAdd) {
      // The record is added before the window opens, so its number is reserved while the user
      // types. From then on `added_` makes Kill responsible for removing it if the form is not
      // completed.
      if (!NumberAndAdd(copy_)) return rt::LevelNotify;
      added_ = true;
    } else if (request_ == QueryDelete) {
      Delete();
      return rt::LevelNotify;
    }
    SetFirstControl(DescriptionEntry);
    if (!OpenWindow()) return rt::LevelNotify;
    SetTexts();
    rt::BindRecord(QueryRecord::Layout(), &KQQW_QR);
    return rt::LevelBenign;
  }

  int Kill() override {
    // A new record that was numbered for a form that did not complete goes again.
    if (added_ && answer_ != QueryCompleted) {
      // Get reads the stored record into KQQW_QR, so the current contents are saved around the
      // deletion and restored afterwards.
      const QueryRecord kept = KQQW_QR;
      KQQW_QR.QUERYNO = copy_.QUERYNO;
      if (KQQW_Queries().Get(KQQW_QR_BYQUERYNO) == 0) KQQW_Queries().Delete();
      KQQW_QR = kept;
    }
    const int level = WindowController::Kill();
    // The table is released only here, because the deletion above still needs it.
    use_.reset();
    QueryResponse = answer_;
    return level;
  }

  int OnAccepted() override {
    if (Field() == OkButton) {
      // Typed text must reach the record before Ok writes it.
      W().Update();
      Ok();
      return rt::LevelBenign;
    }
    if (Field() == CancelButton) {
      answer_ = QueryCancelled;
      TryClose();
      return rt::LevelBenign;
    }
    return WindowController::OnAccepted();
  }

  int OnWindowEvent() override {
    // Both close events go through TryClose and do not reach the base class, so the question about
    // unsaved changes cannot be skipped.
    if (Event() == rt::EventCloseWindow || Event() == rt::EventCloseDown) {
      TryClose();
      return rt::LevelNotify;
    }
    return WindowController::OnWindowEvent();
  }

 private:
  void SetTexts() {
    const bool adding = request_ == QueryAdd;
    W().SetText(0, rt::Clip(DisplayText(adding ? 235 : 233)));
    W().SetText(PromptLine, rt::Clip(DisplayText(adding ? 232 : 231)));
    W().SetText(DescriptionPrompt, rt::Clip(DisplayText(236)));
    SetButtonTexts(W(), CancelButton, 237);
    SetButtonTexts(W(), OkButton, 240);
    if (!DisplayText(230).empty() && !rt::IsBlank(DisplayText(230))) W().Set(0, rt::Prop::Help, rt::Clip(DisplayText(230)));
    ApplyFontPair(W(), 243, 244);
  }

  void Ok() {
    // Init has already added the record, so completing a new query means writing it again with
    // Put, not Add. On failure the form stays open with the focus on the description.
    if (request_ == QueryAdd) {
      const int rc = KQQW_Queries().Put();
      if (rc == 0) {
        answer_ = QueryCompleted;
        W().Close();
        return;
      }
      if (rc == rt::DuplicateKey) TableWarningWithText(WarnDuplicateKey, "By Query Number");
      else TableWarningNoText(WarnInsert);
      W().Select(DescriptionEntry);
      return;
    }
    // Yes tries the update again, No closes the form as cancelled, and any other answer leaves it
    // open for more editing.
    for (;;) {
      int rc;
      {
        // The inner block ends the busy cursor before a warning can appear.
        rt::BusyCursor busy;
        rc = UpdateSavedQuery();
      }
      if (rc == 0) {
        answer_ = QueryCompleted;
        W().Close();
        return;
      }
      const int button = TableWarningNoText(WarnUpdateRetry);
      if (button == rt::ButtonYes) continue;
      if (button == rt::ButtonNo) {
        answer_ = QueryCancelled;
        W().Close();
      }
      return;
    }
  }

  void Delete() {
    // `answer_` is already QueryCancelled, so leaving here or after a refused retry reports a
    // cancelled deletion.
    if (TableWarningNoText(WarnConfirmDelete) != rt::ButtonOk) return;
    for (;;) {
      int rc;
      {
        rt::BusyCursor busy;
        rc = DeleteSavedQuery();
      }
      if (rc == 0) {
        answer_ = QueryCompleted;
        return;
      }
      if (TableWarningNoText(WarnDeleteRetry) != rt::ButtonYes) return;
    }
  }

  // Closing without completing: a changed record asks first.
  void TryClose() {
    // After completion there is nothing to ask. Otherwise the typed text is fetched first, then
    // the record is compared byte for byte with its state at the start; No keeps the form open.
    if (answer_ != QueryCompleted) {
      W().Update();
      const bool changed = std::memcmp(&copy_, &KQQW_QR, sizeof copy_) != 0;
      if (changed && TableWarningNoText(WarnCancelUpdate) == rt::ButtonNo) return;
    }
    W().Close();
  }

  int request_ = 0;
  // Starting as cancelled means that only a successful write or deletion has to set another answer
  // before Kill passes it on.
  int answer_ = QueryCancelled;
  bool added_ = false;
  QueryRecord copy_;
  std::optional<TableUse> use_;
};

}  // namespace

void FormQBE() {
  FormQBEWindow form;
  form.Run();
}

}  // namespace tamsel
