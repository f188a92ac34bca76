#pragma once
// The exported operations of the query wizard library Tamsel, as its callers see them. Texts
// cross the boundary as zero-terminated UTF-8.

#include <cstdint>

extern "C" {

// Stores a display text under its id, cut or blank-padded to the id's width; the font-size ids
// (72, 74, 76, 78, 80, 219, 244) store the text's numeric value (0 to 255) instead. Unknown ids
// are ignored.
void KQ_SETQWDISPLAYTEXT(std::int32_t id, const char* text);

}
