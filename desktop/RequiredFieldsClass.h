#pragma once
// RequiredFieldsClass: before a form stores its record, every required entry must hold a value.
// The form makes one object after its window has opened (Init collects the controls that carry
// the required attribute, each with the prompt before it), may add or adjust rows (SetField),
// asks ValidateAll when the user confirms, and releases the object when it closes (Kill).
//
//   RequiredFieldsClass required;
//   required.Init(window, 0, "Missing Information", "@PROMPT must be entered.");
//   required.SetField(CategoryEntry, 1, "CAT:Category", "Category", "Category", "Category");
//   if (required.ValidateAll(0) != 0) return;       // the message has been shown
//
// The message is built from a template: "@PROMPT" becomes the prompt in double quotes, "@MSG"
// the control's status-bar message, "@TIP" its tip, "@FIELD" the field name in double quotes
// (placeholders in any letter case).

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/ui/Window.h"

struct RequiredFieldRow {
  rt::Control FEQ = 0;        // the control
  rt::String<80> PPROMPT;     // its prompt, without "&" and ":"
  rt::String<80> PMSG;        // its status-bar message
  rt::String<80> PTIP;        // its tip
  rt::String<40> FLDNAME;     // the field it edits ("GSD:Description")
  // Added by SetField: checked whether or not the control carries the required attribute, so a
  // field that a form adds itself can never be stored empty.
  bool ADDED = false;
};

class RequiredFieldsClass {
 public:
  std::vector<RequiredFieldRow> REQFLDQ;   // ascending by FEQ
  rt::String<255> TITLE;                   // caption of the message
  rt::String<1024> TEXT;                   // the message's template
  std::uint8_t VALIDATEONFIELDACCEPT = 0;  // kept; nothing reads it
  std::int32_t WIZARDSHEET = 0;            // kept; nothing sets or reads it

  // Collects the required entry, option, combo, spin and text controls of the open window.
  void Init(rt::Window& window, int validateOnFieldAccept, std::string_view title, std::string_view text);
  // Updates the control's row, or adds one when there is none and `add` is non-zero.
  void SetField(rt::Control control, int add, std::string_view fieldName, std::string_view tip,
                std::string_view message, std::string_view prompt);
  // 0 when nothing is missing; else the first missing control, which has the focus and whose
  // message has been shown. Disabled and hidden controls are passed over, and so are controls
  // that are not visible (a tab behind) unless `includeInvisible` is non-zero.
  int ValidateAll(int includeInvisible);
  // Shows the message for the row `row` (from 0).
  void ShowMissing(std::size_t row);
  // Releases the list; ValidateAll then finds nothing. Safe when Init never ran.
  void Kill();

 private:
  bool Missing(rt::Control c);
  rt::Window* window_ = nullptr;
};
