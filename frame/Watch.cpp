#include "frame/Watch.h"

#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/HandleField.h"
#include "desktop/WindowList.h"
#include "frame/Globals.h"
#include "frame/Send.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"

rt::Queue<WatchRow> QW;
rt::Queue<ServedRow> QD;

const rt::RecordLayout& WatchRow::Layout() {
  static const rt::RecordLayout layout("QW",
                                       {RT_FIELD_NAMED(WatchRow, PAS_PAS_ID, "PAS:PAS_ID"),
                                        RT_FIELD_NAMED(WatchRow, PAS_TARGETWINDOW, "PAS:TARGETWINDOW"),
                                        RT_FIELD_NAMED(WatchRow, PAS_TARGETWINDOWTEXT, "PAS:TARGETWINDOWTEXT")},
                                       sizeof(WatchRow));
  return layout;
}

const rt::RecordLayout& ServedRow::Layout() {
  static const rt::RecordLayout layout = [] {
    std::vector<rt::FieldDecl> fields;
    AddHandleFields(fields, "WIN:HANDLE", offsetof(ServedRow, WIN_HANDLE));
    fields.push_back(RT_FIELD_NAMED(ServedRow, WIN_TITLE, "WIN:TITLE"));
    fields.push_back(RT_FIELD_NAMED(ServedRow, CWIN_TITLE, "CWIN:TITLE"));
    fields.push_back(RT_FIELD_NAMED(ServedRow, STILLACTIVE, "STILLACTIVE"));
    return rt::RecordLayout("QD", std::move(fields), sizeof(ServedRow));
  }();
  return layout;
}

namespace {

// A title as QD records it: upper-cased and cut to the 254 bytes the row holds, so that a longer
// title is still recognised by its first 254.
std::string RecordedTitle(std::string_view title) {
  rt::CString<255> recorded;
  recorded = rt::Upper(rt::Clip(title));
  return std::string(recorded.View());
}

// The QD row of a window, made current; false when it has none.
bool FindServed(rt::os::WindowHandle window) {
  for (int i = 1; i <= QD.Records(); ++i) {
    QD.Get(i);
    if (QD.Buffer().WIN_HANDLE == window) return true;
  }
  return false;
}

void RecordServed(const WindowRow& window, std::string_view childTitle) {
  ServedRow& row = QD.Buffer();
  row.WIN_HANDLE = window.HANDLE;
  row.WIN_TITLE = RecordedTitle(window.TITLE.View());
  row.CWIN_TITLE = RecordedTitle(childTitle);
  row.STILLACTIVE = 1;
  QD.Add();
}

}  // namespace

void RebuildWatchList() {
  QW.Free();
  if (!LoggedOn.load()) return;
  rt::Table& accounts = OVPAS.Handle();
  if (accounts.SetKeyOrder(PAS_K_Watch) != 0) {
    rt::Message("Unable to set to OVPAS list - " + rt::ErrorText(), "Error");
    return;
  }
  while (accounts.Next() == 0) {
    if (PAS->TargetWindow.IsBlank()) continue;
    QW.Buffer().PAS_PAS_ID = PAS->PAS_ID;
    QW.Buffer().PAS_TARGETWINDOW = PAS->TargetWindow.Raw();
    QW.Buffer().PAS_TARGETWINDOWTEXT = PAS->TargetWindowText.Raw();
    QW.AddSorted("+PAS:PAS_ID");
  }
}

void WatchTargetWindows() {
  if (!LoggedOn.load()) return;
  FillWindowQueue();
  for (int i = 1; i <= QD.Records(); ++i) {
    QD.Get(i);
    QD.Buffer().STILLACTIVE = 0;
    QD.Put();
  }
  // Windows served before this pass that are still open with the title they had are left out of
  // this pass's window list.
  for (int i = Q_WIN->Records(); i >= 1; --i) {
    Q_WIN->Get(i);
    const WindowRow& window = Q_WIN->Buffer();
    if (!FindServed(window.HANDLE)) continue;
    if (!TitleMatches(RecordedTitle(window.TITLE.View()), QD.Buffer().WIN_TITLE.View())) continue;
    QD.Buffer().STILLACTIVE = 1;
    QD.Put();
    Q_WIN->Delete();
  }
  // Windows that closed or changed their title can be served again.
  for (int i = QD.Records(); i >= 1; --i) {
    QD.Get(i);
    if (QD.Buffer().STILLACTIVE == 0) QD.Delete();
  }
  for (int i = 1; i <= QW.Records(); ++i) {
    QW.Get(i);
    SendToWatchedWindow();
    if (!LoggedOn.load()) return;
  }
}

void SendToWatchedWindow() {
  const WatchRow watch = QW.Buffer();
  int found = 0;
  for (int i = 1; i <= Q_WIN->Records() && found == 0; ++i) {
    Q_WIN->Get(i);
    const WindowRow& window = Q_WIN->Buffer();
    if (TitleMatches(window.TITLE.View(), watch.PAS_TARGETWINDOW.Raw()) && IsSendTarget(window.HANDLE)) found = i;
  }
  if (found == 0) return;
  FillChildWindowQueue();
  if (!watch.PAS_TARGETWINDOWTEXT.IsBlank() && !ChildWindowShows(watch.PAS_TARGETWINDOWTEXT.Raw())) return;
  const WindowRow window = Q_WIN->Buffer();
  const std::string childTitle(Q_CWIN->Buffer().TITLE.View());

  PAS->PAS_ID = watch.PAS_PAS_ID;
  if (OVPASAccess->TryFetch(PAS_K_PAS_ID) == 0) {
    // A manual Send that is running keeps its turn; this window is looked at again next tick.
    SendTurn turn(SendTurn::TryOnce);
    if (!turn.Held()) return;
    auto& desktop = rt::os::CurrentDesktop();
    desktop.SetFocus(window.HANDLE);
    rt::WaitMilliseconds(0);
    desktop.SetForeground(window.HANDLE);
    const std::vector<SendPart> parts = ExpandActionTokens(*PAS, rt::Today());
    if (PAS->Wait != 0) rt::WaitMilliseconds(PAS->Wait * 1000);
    GlobalSendKeys.SendParts(parts, window.HANDLE);
  }
  RecordServed(window, childTitle);
}
