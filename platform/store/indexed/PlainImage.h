#pragma once
// A store file's plain image: its bytes with every sealed part opened in place (each page's body
// and each meta), for tests and fuzzing. Damage put into an image reaches the decoders behind the
// seals, which damage to sealed bytes never does: it fails authentication first.
//
// Only for files whose key is at hand: those without owner, or with the owner given. Parts that do
// not open (never written, or damaged) are left as they are, and sealing treats them as plain.

#include <string>
#include <string_view>

#include "platform/store/Table.h"

namespace rt::store {

// Opens every page and meta of a store file's bytes in place. False when the header is not the
// store's or the owner does not open it.
bool OpenImage(std::string& bytes, std::string_view owner = {});

// Seals a plain image again: every page and meta with a fresh nonce, and the header's key check,
// under the key that the header (salt, owner flags, iterations) and the owner give; an image
// whose header says it has an owner is sealed with the owner given (blank: the public key of files
// without owner, which then refuse the open). False when the image is too short for a header.
bool SealImage(std::string& bytes, std::string_view owner = {});

}  // namespace rt::store
