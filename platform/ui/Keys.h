#pragma once
// Key codes: the Windows virtual-key code in the low byte, plus ShiftKey, CtrlKey and AltKey. The
// mouse buttons have codes of their own below 8, as Windows gives them.

#include <string_view>

namespace rt {

constexpr int ShiftKey = 0x100;
constexpr int CtrlKey = 0x200;
constexpr int AltKey = 0x400;

constexpr int MouseLeft = 0x01;
constexpr int MouseRight = 0x02;
constexpr int MouseCenter = 0x03;
constexpr int MouseLeft2 = 0x05;     // double click
constexpr int MouseRight2 = 0x06;
constexpr int MouseCenter2 = 0x07;
constexpr int BSKey = 0x08;
constexpr int TabKey = 0x09;
constexpr int EnterKey = 0x0D;
constexpr int EscKey = 0x1B;
constexpr int SpaceKey = 0x20;
constexpr int PgUpKey = 0x21;
constexpr int PgDnKey = 0x22;
constexpr int EndKey = 0x23;
constexpr int HomeKey = 0x24;
constexpr int LeftKey = 0x25;
constexpr int UpKey = 0x26;
constexpr int RightKey = 0x27;
constexpr int DownKey = 0x28;
constexpr int InsertKey = 0x2D;
constexpr int DeleteKey = 0x2E;
constexpr int F1Key = 0x70;
constexpr int F2Key = 0x71;
constexpr int F3Key = 0x72;
constexpr int F4Key = 0x73;
constexpr int F5Key = 0x74;
constexpr int F6Key = 0x75;
constexpr int F7Key = 0x76;
constexpr int F8Key = 0x77;
constexpr int F9Key = 0x78;
constexpr int F10Key = 0x79;
constexpr int F11Key = 0x7A;
constexpr int F12Key = 0x7B;

// The key code of a letter or digit: KeyOf('A') is 0x41 (the virtual key of that key).
constexpr int KeyOf(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// The letter after the single "&" of a caption, upper-cased ("&&" is a plain "&"), or 0: Alt and
// that letter choose the control or item.
char MnemonicOf(std::string_view caption);

constexpr int KeyWithoutModifiers(int code) { return code & 0xFF; }
constexpr int ModifiersOf(int code) { return code & (ShiftKey | CtrlKey | AltKey); }

// The keys that are held at the moment a key is taken (KeyState()).
constexpr int ShiftDown = 0x100;
constexpr int CtrlDown = 0x200;
constexpr int AltDown = 0x400;

}  // namespace rt
