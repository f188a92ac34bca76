// The end of the Windows session is answered with consent, and the messages stop at the
// listener.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/DesktopEvents.h"
#include "desktop/SessionEnd.h"
#include "tests/support/win32/RealWindows.h"
#include "tests/unit/desktop/RecordingRuntime.h"

namespace {

using Posted = RecordingRuntime::Posted;
std::vector<UINT> seenByTheWindow;

LRESULT CALLBACK Refuse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION) {
    seenByTheWindow.push_back(message);
    return 0;   // the window itself would hold the session up
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class SessionEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    seenByTheWindow.clear();
    frame = rt::test::MakeWindow(L"Session owner", Refuse);
    ASSERT_NE(frame, nullptr);
    runtime.window = reinterpret_cast<rt::os::WindowHandle>(frame);
    listener.Init(1, 1);
  }
  void TearDown() override {
    listener.Kill();
    EXPECT_EQ(GetWindowLongPtrW(frame, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Refuse));
    DestroyWindow(frame);
  }

  HWND frame = nullptr;
  RecordingRuntime runtime;
  SessionEndClass listener;
};

TEST_F(SessionEnd, BothMessagesAreAnsweredWithConsent) {
  EXPECT_EQ(SendMessageW(frame, WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_EQ(SendMessageW(frame, WM_ENDSESSION, 1, 0), 1);
  EXPECT_EQ(runtime.TakePosted(), (std::vector<Posted>{{QueryEndSessionEvent, 0}, {EndSessionEvent, 0}}));
  EXPECT_TRUE(seenByTheWindow.empty());
}

// wineboot --end-session ends every program with a window on its desktop, so the listener
// runs in a child process of this program (the host test below) on a desktop of its own, and
// wineboot is started on that desktop too. The host writes what happens into a file.
const wchar_t* const SessionDesktop = L"OrvalisSessionEnd";

std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

using rt::test::ReadWholeFile;

PROCESS_INFORMATION StartOnSessionDesktop(std::wstring line) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.lpDesktop = const_cast<wchar_t*>(SessionDesktop);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) pi = {};
  return pi;
}

TEST(SessionEndUnderWineboot, TheSessionEndsWithoutBeingHeldUp) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring record = std::wstring(temp) + L"orvalis-session-end.txt";
  DeleteFileW(record.c_str());
  SetEnvironmentVariableW(L"ORVALIS_SESSION_END_RECORD", record.c_str());
  PROCESS_INFORMATION host = StartOnSessionDesktop(L"\"" + OwnPath() + L"\" --gtest_filter=SessionEndHost.*");
  SetEnvironmentVariableW(L"ORVALIS_SESSION_END_RECORD", nullptr);
  ASSERT_NE(host.hProcess, nullptr);
  ASSERT_TRUE(rt::test::PumpUntil([&] { return ReadWholeFile(record).find("ready\n") != std::string::npos; }))
      << ReadWholeFile(record);

  PROCESS_INFORMATION boot = StartOnSessionDesktop(L"wineboot.exe --end-session");
  ASSERT_NE(boot.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(boot.hProcess, rt::test::WaitLimitMs), WAIT_OBJECT_0);
  // The host answered with consent, so the session ended and the host with it.
  EXPECT_EQ(WaitForSingleObject(host.hProcess, rt::test::WaitLimitMs), WAIT_OBJECT_0);
  for (HANDLE h : {boot.hProcess, boot.hThread, host.hProcess, host.hThread}) CloseHandle(h);

  EXPECT_EQ(ReadWholeFile(record),
            "ready\n"
            "posted 411\n"
            "answered query 1\n"
            "posted 416\n"
            "answered end 1\n");
  DeleteFileW(record.c_str());
}

// --- The host: runs only when the test above starts it.

std::wstring hostRecord;

void Note(const std::string& line) {
  if (FILE* f = _wfopen(hostRecord.c_str(), L"ab")) {
    fputs((line + "\n").c_str(), f);
    fclose(f);
  }
}

class FileRuntime : public RecordingRuntime {
 public:
  void Post(int event, int thread) override {
    char text[32];
    snprintf(text, sizeof text, "posted %x", event);
    Note(text);
    RecordingRuntime::Post(event, thread);
  }
};

WNDPROC listenerProc = nullptr;

// Put in front of the listener, to see its answers.
LRESULT CALLBACK Spy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION) {
    const LRESULT answer = CallWindowProcW(listenerProc, hwnd, message, wParam, lParam);
    Note(std::string(message == WM_QUERYENDSESSION ? "answered query " : "answered end ") + std::to_string(answer));
    return answer;
  }
  return CallWindowProcW(listenerProc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK RefuseAndNote(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION) Note("seen by the window");
  return Refuse(hwnd, message, wParam, lParam);
}

TEST(SessionEndHost, Serve) {
  wchar_t path[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"ORVALIS_SESSION_END_RECORD", path, MAX_PATH) == 0) {
    GTEST_SKIP() << "runs only inside the wineboot test";
  }
  hostRecord = path;
  HWND frame = rt::test::MakeWindow(L"Session owner", RefuseAndNote);
  FileRuntime runtime;
  runtime.window = reinterpret_cast<rt::os::WindowHandle>(frame);
  SessionEndClass listener;
  listener.Init(1, 1);
  listenerProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Spy)));
  Note("ready");
  // Until wineboot ends this process (the test that started it waits for that no longer than its
  // limit, and the session's end ends it at the latest).
  rt::test::PumpUntil([] { return false; }, 5 * rt::test::WaitLimitMs);
}

}  // namespace
