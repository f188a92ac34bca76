#pragma once
// The window lister: FillWindowQueue lists the top-level windows into Q_WIN,
// FillChildWindowQueue the descendants of one of them into Q_CWIN. Every thread fills and reads
// its own copy of both queues.
//
// A window is listed with its text: our own windows are asked for it, another program's give
// their caption, and one without a caption is asked (an edit field of another program answers
// with its contents); a window with neither is left out. Every request gives up on a hung window
// and after 100 milliseconds, so no window holds a refill up for longer.

#include <atomic>
#include <cstdint>

#include "platform/core/Fields.h"
#include "platform/core/Queue.h"
#include "platform/core/Threads.h"
#include "platform/os/Desktop.h"

struct WindowRow {   // a row of Q:WIN
  rt::CString<1024> TITLE;
  rt::os::WindowHandle HANDLE;
  rt::CString<1024> CLASS;
  static const rt::RecordLayout& Layout();
};

struct ChildWindowRow {   // a row of Q:CWIN
  rt::CString<1024> TITLE;
  rt::CString<1024> CLASS;
  rt::os::WindowHandle HANDLE;
  static const rt::RecordLayout& Layout();
};

using WindowQueue = rt::Queue<WindowRow>;
using ChildWindowQueue = rt::Queue<ChildWindowRow>;

// The top-level windows in the order the system enumerates them, per thread:
//   FillWindowQueue();
//   for (int i = 1; i <= Q_WIN->Records(); ++i) { Q_WIN->Get(i); use(Q_WIN->Buffer().TITLE); }
extern rt::PerThread<WindowQueue> Q_WIN;
// The descendants of one window in the system's order, per thread.
extern rt::PerThread<ChildWindowQueue> Q_CWIN;

// 1: windows without a caption are asked for their text.
extern std::atomic<std::uint8_t> ListUntitledWindows;

constexpr unsigned WindowTextTimeoutMs = 100;

// Empties this thread's Q_WIN and fills it with the top-level windows.
void FillWindowQueue();
// Empties this thread's Q_CWIN and fills it with the descendants of the window in the current
// Q_WIN row (the caller positions Q_WIN on it first).
void FillChildWindowQueue();
