#pragma once
// LookupKeyClass: a key (F5 in every window) that presses a lookup button. A lookup button is a
// button whose text is exactly "..." (trailing blanks aside); the entry it looks up for is the
// control numbered one below it. The key pressed in the entry, or on the button itself, takes
// the entry's text into its field (as a click on the button would) and posts "accepted" to the
// button; the key is taken from every other handler.
//
//   LookupKeyClass lookups;
//   lookups.Init(window, rt::F5Key, 0);     // after the window has opened
//   ... lookups.OnEvent(window);            // at the end of the window's field-event handling
//   lookups.Kill();

#include <vector>

#include "platform/ui/Window.h"

class LookupKeyClass {
 public:
  struct Row {
    rt::Control FEQ = 0;        // the entry
    rt::Control BUTTONFEQ = 0;  // its "..." button
  };

  // Finds the pairs of the window and alerts the key on both controls of each; a non-zero
  // skipButtons makes Tab pass over the buttons.
  void Init(rt::Window& window, int alertKey, int skipButtons);
  void OnEvent(rt::Window& window);
  // Safe when Init never ran.
  void Kill();

  const std::vector<Row>& Q() const { return q_; }
  int ALERTKEY = 0;

 private:
  std::vector<Row> q_;   // ordered by FEQ
  bool made_ = false;
};
