/*
 * Passes text and caption to the runtime's message box.
 */
#include "desktop/ShowMessage.h"

#include "platform/ui/Dialogs.h"

void ShowMessage(std::string_view caption, std::string_view text) {
  rt::Message(text, caption, rt::MessageIcon::Exclamation, rt::ButtonOk);
}
