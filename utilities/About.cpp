// About: the program's picture in an elliptic window that the user drags with the mouse.
#include "utilities/About.h"

#include <string>

#include "data/Names.h"
#include "data/ProgramObjects.h"
#include "desktop/LookupKeyClass.h"
#include "desktop/MouseWheelClass.h"
#include "desktop/WindowList.h"
#include "desktop/WindowRuntimeLink.h"
#include "desktop/WindowSubclass.h"
#include "session/Globals.h"
#include "platform/classlib/Requests.h"
#include "platform/classlib/ToolbarRouter.h"
#include "platform/classlib/WindowController.h"
#include "platform/ui/Keys.h"

#ifndef ORVALIS_VERSION
#define ORVALIS_VERSION "1.0.0"
#endif

namespace {

using namespace about;

constexpr const char* Procedure = procedure::About;
// The caption the window gets once it has its shape: no frame shows it, but the taskbar and the
// window lists do.
constexpr const char* Caption = "About Qel Orvalis";

// What the system does for a press on a window's title bar: move the window with the mouse.
constexpr unsigned SysCommand = 0x0112;
constexpr std::uintptr_t MoveByCaption = 0xF012;

// Each window keeps the procedure its own was replaced by, so two About windows open at once
// each pass their messages to their own.
WindowSubclass mouseButtons(&MouseButtonProc);

rt::WindowDecl Layout() {
  return rt::window("", {0, 0, 230, 215})
      .noFrame()
      .centered()
      .hide()
      .font("MS Sans Serif", 8)
      .add(rt::image(Picture, "about.jpg", {0, 0, 230, 215}))
      .add(rt::string(VersionLine, "Orvalis version " ORVALIS_VERSION, {73, 120, 129, 10}))
      .add(rt::string(TextLine1, "Copyright (C) Qel.", {73, 129, 129, 10}))
      .add(rt::string(TextLine2, "All rights reserved.", {73, 138, 129, 10}))
      .add(rt::button(WebSiteButton, "", {83, 159, 30, 27}).flat().tip("Click here to visit\r\nour web site."))
      .add(rt::button(CloseButton, "", {117, 159, 30, 27}).flat().tip("Click here to close\r\nthis window."))
      .add(rt::button(HelpButton, "", {151, 159, 30, 27})
               .flat()
               .tip("Click here for\r\nmore help.")
               .action(rt::StdAction::Help));
}

class AboutWindow : public rt::WindowController {
 public:
  AboutWindow() : WindowController(Layout()) {}

  int Init() override {
    GlobalErrorReporter.PushProcedure(Procedure);
    pushed_ = true;
    SetRequest(RequestedAction.load());
    if (const int level = WindowController::Init(); level != rt::LevelBenign) return level;
    toolbar_.Init(*this);
    RequestedAction = 0;
    ActionResponse = 0;
    if (!OpenWindow()) return rt::LevelNotify;
    // Hidden until it has its shape, so it never shows as a rectangle.
    W().Hide(0);
    lookupKeys_.Init(W(), rt::F5Key, 0);
    mouseWheel_.Init(W());
    return rt::LevelBenign;
  }

  void Open() override {
    rt::Window& w = W();
    w.Set(0, rt::Prop::Pixels, 1);
    handle_ = CurrentWindowRuntime().CurrentWindow();
    if (handle_ != 0) mouseButtons.Install(handle_);
    const rt::Rect size = w.GetRect(0);
    w.SetRect(Picture, {0, 0, size.width, size.height});
    w.SetText(0, Caption);
    w.SetEllipticRegion({1, 1, size.width - 1, size.height - 1});
    w.Set(0, rt::Prop::Pixels, 0);
    WindowController::Open();
    w.Unhide(0);
  }

  int Kill() override {
    if (const int level = WindowController::Kill(); level != rt::LevelBenign) return level;
    mouseWheel_.Kill();
    lookupKeys_.Kill();
    toolbar_.Kill();
    if (pushed_) GlobalErrorReporter.PopProcedure();
    pushed_ = false;
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    RecordActivity();
    const int level = WindowController::OnAccepted();
    switch (Field()) {
      case WebSiteButton: VisitWebSite(); break;
      case CloseButton: W().Post(rt::EventCloseWindow); break;
      default: break;
    }
    return level;
  }

  int OnFieldEvent() override {
    const int level = WindowController::OnFieldEvent();
    if (Opened()) lookupKeys_.OnEvent(W());
    return level;
  }

  int OnWindowEvent() override {
    const int level = WindowController::OnWindowEvent();
    switch (Event()) {
      case rt::EventGainFocus:
        FillWindowQueue();
        FillWindowQueue();
        break;
      case LeftButtonDownEvent:
        // The system moves the window with the mouse as if its title bar had been grabbed.
        if (handle_ != 0) rt::os::CurrentDesktop().Post(handle_, SysCommand, MoveByCaption, 0);
        break;
      default: break;
    }
    return level;
  }

 private:
  rt::os::WindowHandle handle_ = 0;
  rt::ToolbarRouter toolbar_;
  LookupKeyClass lookupKeys_;
  MouseWheelClass mouseWheel_;
  bool pushed_ = false;
};

}  // namespace

rt::os::MessageResult RT_WINDOWPROC MouseButtonProc(rt::os::WindowHandle window, unsigned message,
                                                    std::uintptr_t wParam, std::intptr_t lParam) {
  namespace msg = rt::os::msg;
  int event = 0;
  switch (message) {
    case msg::LButtonDown: event = LeftButtonDownEvent; break;
    case msg::LButtonUp: event = LeftButtonUpEvent; break;
    case msg::RButtonDown: event = RightButtonDownEvent; break;
    case msg::RButtonUp: event = RightButtonUpEvent; break;
    default: break;
  }
  const rt::os::MessageResult result = mouseButtons.CallNext(window, message, wParam, lParam);
  // The window procedure runs on the window's own thread: the event goes to that thread's window.
  if (event != 0) CurrentWindowRuntime().Post(event, 0);
  return result;
}

void VisitWebSite() { rt::os::CurrentDesktop().ShellOpen(WebSiteAddress); }

void About() {
  AboutWindow window;
  ActionResponse = window.Run();
}
