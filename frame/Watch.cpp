#include "frame/Watch.h"

#include <algorithm>

#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/ShowMessage.h"
#include "desktop/WindowList.h"
#include "session/Globals.h"
#include "accounts/Send.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/ui/Run.h"

rt::Queue<WatchRow> QW;
std::vector<ServedRow> QD;

const rt::RecordLayout& WatchRow::Layout() {
  static const rt::RecordLayout layout("QW",
                                       {RT_FIELD_NAMED(WatchRow, PAS_PAS_ID, "PAS:PAS_ID"),
                                        RT_FIELD_NAMED(WatchRow, PAS_TARGETWINDOW, "PAS:TARGETWINDOW"),
                                        RT_FIELD_NAMED(WatchRow, PAS_TARGETWINDOWTEXT, "PAS:TARGETWINDOWTEXT")},
                                       sizeof(WatchRow));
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

// The QD row of a window; nullptr when it has none.
ServedRow* FindServed(rt::os::WindowHandle window) {
  auto it = std::lower_bound(QD.begin(), QD.end(), window,
                             [](const ServedRow& r, rt::os::WindowHandle h) { return r.WIN_HANDLE < h; });
  return it != QD.end() && it->WIN_HANDLE == window ? &*it : nullptr;
}

void RecordServed(const WindowRow& window, std::string_view childTitle) {
  ServedRow row;
  row.WIN_HANDLE = window.HANDLE;
  row.WIN_TITLE = RecordedTitle(window.TITLE.View());
  row.CWIN_TITLE = RecordedTitle(childTitle);
  row.STILLACTIVE = true;
  auto at = std::upper_bound(QD.begin(), QD.end(), row.WIN_HANDLE,
                             [](rt::os::WindowHandle h, const ServedRow& r) { return h < r.WIN_HANDLE; });
  QD.insert(at, row);
}

}  // namespace

void RebuildWatchList() {
  QW.Free();
  if (!LoggedOn.load()) return;
  rt::Table& accounts = OVPAS.Handle();
  if (accounts.SetKeyOrder(PAS_K_Watch) != 0) {
    ShowMessage("Error", "Unable to set to OVPAS list - " + rt::ErrorText());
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
  for (ServedRow& row : QD) row.STILLACTIVE = false;
  // Windows served before this pass that are still open with the title they had are left out of
  // this pass's window list.
  for (int i = Q_WIN->Records(); i >= 1; --i) {
    Q_WIN->Get(i);
    const WindowRow& window = Q_WIN->Buffer();
    ServedRow* served = FindServed(window.HANDLE);
    if (!served || !TitleMatches(RecordedTitle(window.TITLE.View()), served->WIN_TITLE.View())) continue;
    served->STILLACTIVE = true;
    Q_WIN->Delete();
  }
  // Windows that closed or changed their title can be served again.
  std::erase_if(QD, [](const ServedRow& row) { return !row.STILLACTIVE; });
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
  if (OVPASAccess->TryFetch(PAS_K_PAS_ID) != 0) {
    // The account has gone: the window counts as served, nothing is typed.
    RecordServed(window, childTitle);
    return;
  }
  // A manual Send that is running keeps its turn; this window is looked at again next tick.
  SendTurn turn(SendTurn::TryOnce);
  if (!turn.Held()) return;
  auto& desktop = rt::os::CurrentDesktop();
  desktop.SetFocus(window.HANDLE);
  rt::WaitMilliseconds(0);
  desktop.SetForeground(window.HANDLE);
  const std::vector<SendPart> parts = ExpandActionTokens(*PAS, rt::Today());
  if (PAS->Wait != 0) rt::WaitMilliseconds(PAS->Wait * 1000);
  // Typed only while the window is in front. One that another window kept from the front got
  // nothing and is tried again on the next passes; one that lost the front half-way counts as
  // served, so that it is never typed twice, and the user is told.
  bool typedAny = false;
  const bool typed = GlobalSendKeys.SendParts(parts, window.HANDLE, &typedAny);
  if (!typed && !typedAny) return;
  RecordServed(window, childTitle);
  if (!typed) TellCannotSend(NoFocusMessage);
}
