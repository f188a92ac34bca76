#pragma once
// Watched windows: an account whose watch flag is set and which names a target-window pattern is
// typed, by itself, into every window whose title matches, once per appearance of the window.
// The frame keeps the two lists below on its own thread: it rebuilds the watch list on
// AccountsChangedEvent, runs a watch pass on every tick of its timer and empties both lists at
// log-off.

#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/core/Queue.h"
#include "platform/os/Desktop.h"

// QW, the watch list: one row per watched account with a pattern, by ascending identifier.
struct WatchRow {
  rt::Long PAS_PAS_ID;                     // QW:PAS:PAS_ID
  rt::String<128> PAS_TARGETWINDOW;        // QW:PAS:TARGETWINDOW, never blank
  rt::String<60> PAS_TARGETWINDOWTEXT;     // QW:PAS:TARGETWINDOWTEXT, blank for none
  static const rt::RecordLayout& Layout();
};

// QD, the served list: one row per window the watch has typed into (or passed over because its
// account had gone), kept while the window stays open with the same title, in ascending order of
// the handle.
struct ServedRow {
  rt::os::WindowHandle WIN_HANDLE = 0;     // QD:WIN:HANDLE
  rt::CString<255> WIN_TITLE;              // QD:WIN:TITLE, upper-cased, at most 254 bytes
  rt::CString<255> CWIN_TITLE;             // QD:CWIN:TITLE, the child that showed the required text
  bool STILLACTIVE = false;                // QD:STILLACTIVE, the pass's working mark
};

// Used on the frame's thread only.
extern rt::Queue<WatchRow> QW;
extern std::vector<ServedRow> QD;

// Rebuilds QW from the accounts of the key PAS:K_Watch that have a pattern; empty while logged off.
void RebuildWatchList();
// One watch pass (frame's thread, on every timer tick): forgets served windows that have closed or
// changed their title, then serves, for each watched account in turn, the first window not served
// before the pass whose title matches its pattern. Nothing is typed while logged off.
void WatchTargetWindows();
// Serves the current QW row.
void SendToWatchedWindow();
