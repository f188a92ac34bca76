// Which native window belongs to which model window, per thread and for the whole process.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "platform/core/Threads.h"

#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<const Window*, NativeWindow*> byModel;
};

// Never destroyed: threads may still close windows while static objects are torn down.
Registry& TheRegistry() {
  static auto* r = new Registry;
  return *r;
}

std::atomic<HWND> frameHandle{nullptr};
std::atomic<HWND> mdiClientHandle{nullptr};

struct ThreadData {
  std::vector<std::unique_ptr<NativeWindow>> owned;
  std::vector<NativeWindow*> windows;
  std::vector<std::unique_ptr<NativeWindow>> buried;
  int busy = 0;
  int applying = 0;
  NativeWindow* creating = nullptr;
  HWND wheelSource = nullptr;
  bool altAlone = false;
};

// A plain pointer per thread: a thread_local object with a destructor in this DLL would have the
// C++ runtime run it through the thread library's key destructors at thread exit, which leaves
// the process hanging at its exit now and then (mingw-w64). The data of a runtime thread is
// released when the thread ends (ReleaseThreadData); other threads keep theirs.
thread_local ThreadData* current = nullptr;

ThreadData& Data() {
  if (!current) current = new ThreadData;
  return *current;
}

}  // namespace

const wchar_t* PropName() { return L"Orvalis.NativeWindow"; }

NativeWindow* NativeOf(const Window& w) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.byModel.find(&w);
  return it == r.byModel.end() ? nullptr : it->second;
}

NativeWindow* NativeOfHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  return static_cast<NativeWindow*>(GetPropW(hwnd, PropName()));
}

NativeWindow* OwnerOf(HWND h) {
  // Up the parent chain to the first window of ours; the chain stops at a top-level window.
  for (int depth = 0; h && depth < 16; ++depth) {
    if (NativeWindow* nw = NativeOfHandle(h)) return nw;
    if ((GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) == 0) return nullptr;
    h = GetParent(h);
  }
  return nullptr;
}

void Register(std::unique_ptr<NativeWindow> nw) {
  Registry& r = TheRegistry();
  {
    std::lock_guard lock(r.mutex);
    r.byModel[nw->model] = nw.get();
  }
  Data().windows.push_back(nw.get());
  Data().owned.push_back(std::move(nw));
}

std::unique_ptr<NativeWindow> Unregister(NativeWindow* nw) {
  Registry& r = TheRegistry();
  {
    std::lock_guard lock(r.mutex);
    for (auto it = r.byModel.begin(); it != r.byModel.end();) {
      if (it->second == nw) it = r.byModel.erase(it);
      else ++it;
    }
  }
  auto& ws = Data().windows;
  ws.erase(std::remove(ws.begin(), ws.end(), nw), ws.end());
  auto& owned = Data().owned;
  for (auto it = owned.begin(); it != owned.end(); ++it) {
    if (it->get() != nw) continue;
    std::unique_ptr<NativeWindow> out = std::move(*it);
    owned.erase(it);
    return out;
  }
  return nullptr;
}

HWND HandleOf(const Window& w) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.byModel.find(&w);
  return it == r.byModel.end() ? nullptr : it->second->hwnd;
}

namespace {
struct ControlSearch {
  Control number;
  HWND found;
};

BOOL CALLBACK FindControl(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<ControlSearch*>(lp);
  if (GetPropW(h, ControlPropName()) && ControlNumberOf(h) == s->number) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

HWND ControlHandleOf(const Window& w, Control c) {
  HWND top = HandleOf(w);
  if (!top || c == 0) return top;
  // Read from the controls' own properties, so that any thread may ask.
  ControlSearch search{c, nullptr};
  EnumChildWindows(top, FindControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

const wchar_t* ControlPropName() { return L"Orvalis.Control"; }

void MarkControl(HWND hwnd, Control c) {
  SetPropW(hwnd, ControlPropName(), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(c) ^ INT_PTR{0x40000000}));
}

Control ControlNumberOf(HWND hwnd) {
  HANDLE h = GetPropW(hwnd, ControlPropName());
  if (!h) return 0;
  return static_cast<Control>(reinterpret_cast<INT_PTR>(h) ^ INT_PTR{0x40000000});
}

void SetFrame(HWND frame, HWND mdiClient) {
  frameHandle.store(frame);
  mdiClientHandle.store(mdiClient);
}
HWND FrameHandle() { return frameHandle.load(); }

namespace {
std::mutex& ShortcutMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<int>& Shortcuts() {
  static auto* v = new std::vector<int>;
  return *v;
}
}  // namespace

void SetFrameShortcuts(std::vector<int> codes) {
  std::lock_guard lock(ShortcutMutex());
  Shortcuts() = std::move(codes);
}

bool FrameHasShortcut(int code) {
  std::lock_guard lock(ShortcutMutex());
  const auto& v = Shortcuts();
  return std::find(v.begin(), v.end(), code) != v.end();
}
HWND MdiClientHandle() { return mdiClientHandle.load(); }

std::vector<NativeWindow*>& ThreadWindows() { return Data().windows; }

void Bury(std::unique_ptr<NativeWindow> nw) { Data().buried.push_back(std::move(nw)); }

void DestroyBuried() {
  auto& buried = Data().buried;
  if (buried.empty()) return;
  std::vector<std::unique_ptr<NativeWindow>> gone;
  gone.swap(buried);
  for (auto& nw : gone) {
    ApplyingScope quiet;
    if (nw->hwnd && IsWindow(nw->hwnd)) {
      OverwriteEditTexts(*nw);
      DestroyWindow(nw->hwnd);
    }
    for (auto& [n, nc] : nw->controls) {
      if (nc.font) DeleteObject(nc.font);
      if (nc.brush) DeleteObject(nc.brush);
      if (nc.icon) DestroyIcon(nc.icon);
      if (nc.bitmap) DeleteObject(nc.bitmap);
      ListRelease(nc);
      SheetRelease(nc);
    }
    if (nw->font) DeleteObject(nw->font);
  }
}

int& ThreadBusy() { return Data().busy; }

void ReleaseThreadData() {
  delete current;
  current = nullptr;
}

namespace {
std::array<std::atomic<unsigned long>, MaxThreads + 1> osThreads{};
}

void NoteOsThread(int thread) {
  if (thread >= 1 && thread <= MaxThreads) osThreads[static_cast<std::size_t>(thread)].store(GetCurrentThreadId());
}

unsigned long OsThreadOf(int thread) {
  return thread >= 1 && thread <= MaxThreads ? osThreads[static_cast<std::size_t>(thread)].load() : 0;
}

int RuntimeThreadOf(unsigned long osThread) {
  for (int t = 1; t <= MaxThreads; ++t)
    if (osThread != 0 && osThreads[static_cast<std::size_t>(t)].load() == osThread) return t;
  return 0;
}
int& Applying() { return Data().applying; }
NativeWindow*& Creating() { return Data().creating; }
HWND& WheelSource() { return Data().wheelSource; }
bool& AltAlone() { return Data().altAlone; }

}  // namespace rt::win32
