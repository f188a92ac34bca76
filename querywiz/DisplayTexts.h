#pragma once
// The library's store of display texts: every title, caption, message and font of its windows,
// handed over by number by the calling program (KQ_SETQWDISPLAYTEXT). All blank until set.

#include <string>

// The text of an id, blank-padded to its width ("" for an id the store does not know). For 161
// and 162 the first line.
std::string DisplayText(int id);
// The second line of 161 and 162 (40 characters).
std::string DisplayTextSecondLine(int id);
// The font size of a size id (72, 74, 76, 78, 80, 219, 244); 0 when not given.
int DisplayTextSize(int id);
// The name of a comparison (codes 1 to 12, ids 1 to 12), 30 characters.
inline std::string ComparisonName(int code) { return DisplayText(code); }
