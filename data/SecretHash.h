#pragma once
// Salted slow hashes of secrets, kept as text where the secret itself must never be kept: the
// stamp of encrypted file stores and the master password.
//
//   <scheme>$<iterations>$<salt>$<hash>
//
// PBKDF2-HMAC-SHA256 of the secret without its trailing blanks, with a fresh 16-byte salt from the
// operating system's secure random source and the store's key-derivation count
// (rt::KeyDerivationIterations); salt and hash in lower-case hexadecimal (32 and 64 digits). The
// scheme names what the hash is for, so a hash made for one purpose never passes for another.
// Hashes are compared in constant time.

#include <cstdint>
#include <string>
#include <string_view>

// The kept form of `secret`; "" when the system gives no random bytes or refuses the derivation
// (the error code is then set).
std::string HashSecret(std::string_view scheme, std::string_view secret);

// Whether `kept` (trailing blanks ignored) has the form above with this scheme and a count from
// 1 to `maxIterations`.
bool IsSecretHash(std::string_view kept, std::string_view scheme, std::uint32_t maxIterations);

// Whether `kept` is a well-formed hash of this scheme (see IsSecretHash) of `secret` (trailing
// blanks ignored): the derivation runs under the kept salt and count, and the two hashes are
// compared without stopping at the first difference.
bool SecretMatchesHash(std::string_view kept, std::string_view scheme, std::string_view secret,
                       std::uint32_t maxIterations);

// Whether two texts are equal without their trailing blanks, in a time that depends on their
// lengths only, never on where they first differ.
bool SameSecretText(std::string_view a, std::string_view b);
