#pragma once
// AutoCompleteClass: type-ahead completion of an entry from a table key. After each character
// typed into the entry it looks up the first value of the key that begins with the text typed so
// far, shows that whole value and selects the part the user has not typed: the next key either
// keeps the completion (Tab, Enter) or types over it.
//
//   AutoCompleteClass complete;
//   complete.Init(window, UseOf(PAS:Category), CategoryEntry, UseOf(CAT:Category), 0,
//                 *OVCATAccess, CAT_K_Category);            // after the window has opened
//   ... complete.OnEvent(window) for every event, before the window's own handling ...
//   complete.Kill();
//
// A successful look-up leaves the found record in the source table's record buffer of the
// calling thread. The last text for which a completion was tried is one for the process; it is
// forgotten whenever the entry is entered, so the same first character completes every time.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/classlib/TableAccess.h"
#include "platform/ui/Use.h"
#include "platform/ui/Window.h"

class AutoCompleteClass {
 public:
  AutoCompleteClass() = default;
  virtual ~AutoCompleteClass() = default;
  AutoCompleteClass(const AutoCompleteClass&) = delete;
  AutoCompleteClass& operator=(const AutoCompleteClass&) = delete;

  std::uint8_t MODE = 0;               // 1: values from a table read through a key
  rt::Use USEFIELD;                    // the field the entry edits
  rt::Use FROMFIELD;                   // the table field whose values complete the entry
  rt::Control ENTRYFIELD = 0;          // the entry
  std::uint8_t ECON = 0;               // 1 while the entry has the focus and completion is armed
  std::uint8_t MUSTVALIDATE = 0;       // non-zero: an accepted entry must match a value
  std::uint8_t WINDOWAUTODISPLAY = 0;  // the window's automatic redisplay as it was at Init
  rt::TableAccess* FILEMGR = nullptr;  // the source table
  int FILEKEY = 0;                     // its key in the order of FROMFIELD (from 1)

  // Stores the settings; call once, after the window has opened.
  void Init(rt::Window& window, rt::Use useField, rt::Control entry, rt::Use fromField, int mustValidate,
            rt::TableAccess& file, int key);
  // Nothing to release; the object no longer acts afterwards.
  void Kill();
  // 1 when a value begins with the text (letter case aside) or matches it as a wildcard pattern;
  // the source buffer then holds the found record. Only the first record at or after the text in
  // key order is tried.
  int Find(std::string_view text);

  // ---- virtual operations, in the order the window calls them
  // Every event of the window, before the window's own handling.
  virtual void OnEvent();
  // The must-match check of the accepted entry.
  virtual void OnAccepted();
  virtual void OnFieldEvent();
  // The completion step for a new selection (a keystroke) of `control`.
  virtual void OnNewSelection(rt::Control control);
  // Whether the last key typed a character (Backspace does; Ctrl or Alt chords and the caret
  // keys Left and Right do not).
  virtual bool IsTypingKey();

  // The last text for which a completion was tried (shared by every window of the process).
  static std::string LastCompletionText();
  static void SetLastCompletionText(std::string_view text);

 protected:
  rt::Window* window_ = nullptr;
};
