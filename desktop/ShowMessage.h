#pragma once
// ShowMessage: a message box with a fixed look (the exclamation icon and one OK button).

#include <string_view>

// "|" in the text starts a new line.
void ShowMessage(std::string_view caption, std::string_view text);
