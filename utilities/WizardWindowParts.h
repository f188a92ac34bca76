#pragma once
// The desktop classes that every small wizard window of the program sets up in the same way (the
// password generator, the file encryption and decryption wizards): its saved place under the
// procedure's name, F5 on the "..." buttons, tabs behind in grey, wheel scrolling, the window
// list refreshed when it gains the focus, and its place kept when it is moved or sized.
//
//   parts_.Open(W(), procedure);                 // after the window has opened
//   parts_.OnFieldEvent(W());                    // at the end of OnFieldEvent
//   parts_.OnNewSelection(W(), Field());         // at the end of OnNewSelection
//   parts_.OnWindowEvent(W(), Event());          // after the platform's OnWindowEvent
//   parts_.Close(W());                           // in Kill, while the window is still open

#include <string>
#include <string_view>

#include "desktop/LookupKeyClass.h"
#include "desktop/MouseWheelClass.h"
#include "desktop/TabColorClass.h"
#include "platform/ui/Window.h"

class WizardWindowParts {
 public:
  void Open(rt::Window& window, std::string_view procedure);
  void OnFieldEvent(rt::Window& window);
  void OnNewSelection(rt::Window& window, rt::Control field);
  void OnWindowEvent(rt::Window& window, int event);
  // Keeps the window's place and releases the classes; safe when Open never ran.
  void Close(rt::Window* window);

 private:
  std::string procedure_;
  bool opened_ = false;
  LookupKeyClass lookupKeys_;
  TabColorClass tabColors_;
  MouseWheelClass mouseWheel_;
};
