#pragma once
// Wizard:GeneratePassword: the password generator ("Generate Password").
//
// Random characters from one of three sets, one word of the chosen length from the word list
// OVWRD, or two words of four to seven letters joined by "+", "-" or a digit. "&OK" puts the new
// password on the clipboard, shows it, and leaves it in PAS:Password of the calling thread's
// account buffer; "Cancel" leaves PAS:Password as it was.
//
// The account form and the new-account wizard open it modally on their own thread and take the
// password from their buffer:
//
//   Wizard_GeneratePassword();
//   if (ActionResponse == rt::RequestCompleted) ... PAS->Password holds the new password ...
//
// The frame starts it on a thread of its own; only the clipboard carries the password from there.

#include <string>
#include <string_view>

#include "platform/core/Secret.h"
#include "platform/ui/Events.h"

void Wizard_GeneratePassword();

namespace generate_password {
// The window's controls.
enum Control : rt::Control {
  Sheet = 1, IntroductionTab, Picture, IntroLine1, IntroLine2, IntroLine3,
  TypeOption, WordRadio, ConcatenatedRadio, AlphabetRadio, AlphanumericRadio, AllCharactersRadio,
  ConcatenationOption, PlusRadio, HyphenRadio, NumberRadio,
  SizePrompt, SizeSpin, SizeUnit,
  OkButton, CancelButton, HelpButton,
};
}  // namespace generate_password

// The character sets: any type but these two draws from the set of "All Characters".
inline constexpr std::string_view AlphabetOnlySet = "abcdefghijklmnopqrstuvwxyz";
inline constexpr std::string_view AlphanumericSet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
inline constexpr std::string_view AllCharactersSet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!@#$%&*(";

// `size` characters of the type's set, each drawn with the same chance (1 to 128 characters).
rt::SecretString GenerateCharacters(std::string_view type, int size);
