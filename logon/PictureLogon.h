#pragma once
// What the two picture log-ons (Logon:Image, logon/Logon_Image.cpp, and Logon:ImageByLocation,
// logon/Logon_ImageByLocation.cpp) share: the entry and their result, the theme they show read by
// its identifier, the opening of the window with its prompt, the resizer's rules for the
// picture's frame, the entry line and "&Reset", the buttons "&Reset", "&OK" and "Cancel", and the
// close by itself at log-on on the click that completes the master password. How a click becomes
// characters, what frames the picture (a grid panel or a click region) and the line under it stay
// in each dialog.
//
// The close by itself compares the entry with GM:Password after every click. A master password
// kept as a verifier (data/MasterVerifier.h) takes a slow derivation for that: it runs on a thread
// of its own, so that no click waits for it, and the window hears of a match through
// EntryMatchedEvent (the entry it was made for must still be the entry then).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/WindowController.h"
#include "platform/classlib/WindowResizer.h"
#include "platform/core/Secret.h"

// Posted to a picture log-on by the thread that checks its entry: the entry matched.
inline constexpr int EntryMatchedEvent = 0x68C;

// The window both dialogs show, 204 by 188 dialog units: the picture's frame at 4,4 sized 196 by
// 150 (the grid's panel, or the click region), the entry line "Password:" under it, then
// `beforeButtons` (the click-position dialog's coordinate line) and "&Reset", "&OK" (the default
// button) and "Cancel". Each dialog's control numbers are its own.
rt::WindowDecl PictureLogonLayout(const char* procedure, rt::ControlDecl pictureFrame, rt::Control entryText,
                                  rt::Control reset, std::vector<rt::ControlDecl> beforeButtons = {});

class PictureLogonWindow : public rt::WindowController {
 public:
  // "&OK" and "Cancel" are controls 1 and 2 in both dialogs; the others are each dialog's own.
  static constexpr rt::Control OkButton = 1, CancelButton = 2;
  struct Controls {
    rt::Control picture;    // what frames the picture: the grid's panel, the click region
    rt::Control entryText;  // the line under it: "Password:  ***"
    rt::Control reset;      // "&Reset"
  };

  PictureLogonWindow(rt::WindowDecl layout, const char* procedure, Controls controls, std::string_view prompt,
                     std::int32_t theme);
  ~PictureLogonWindow() override;

  // The entry, or "**Cancelled**" unless OK closed the window.
  rt::SecretString Result() const;

 protected:
  // The start both share, after the base's: the theme read, the window opened with the prompt as
  // its title, its smallest size (150 by 50 dialog units). LevelBenign when the window is open.
  int OpenPictureWindow();
  // The resizer's rules: the picture's frame grows with the window, the entry line keeps its
  // height at the bottom, "&Reset" keeps its size at the bottom right.
  void SetResizeRules();

  int Kill() override;
  int OnAccepted() override;
  int OnEvent() override;
  int OnWindowEvent() override;

  // The resizer of the dialog (a grid keeps its cells on the picture as it resizes).
  virtual rt::WindowResizer& Resizer() = 0;
  // "&Reset" after the entry was emptied and before it is shown.
  virtual void OnReset() {}

  // Adds characters to the entry; it keeps its first 254.
  void AddToEntry(std::string_view characters);
  // Shows "Password:  " with a "*" per unit (a character, or a click of two) and, at log-on
  // (blank prompt), closes the dialog once the entry is the master password.
  void ShowEntry(std::size_t units);

  const Controls controls_;
  const char* const procedure_;
  std::string prompt_;
  std::int32_t theme_;
  rt::SecretString entry_;
  bool accepted_ = false;

 private:
  class EntryCheck;
  bool ReadTheme();
  void StopChecking();

  bool themeOpen_ = false;
  unsigned generation_ = 0;  // counts the entry's changes
  std::unique_ptr<EntryCheck> check_;
};
