#pragma once
// Key codes: the Windows virtual-key code in the low byte, plus ShiftKey, CtrlKey and AltKey. The
// mouse buttons have codes of their own below 8, as Windows gives them.

namespace rt {

enum KeyModifier : int {
  ShiftKey = 0x100,
  CtrlKey = 0x200,
  AltKey = 0x400,
};

enum KeyCodeValue : int {
  MouseLeft = 0x01,
  MouseRight = 0x02,
  MouseCenter = 0x03,
  MouseLeft2 = 0x05,     // double click
  MouseRight2 = 0x06,
  MouseCenter2 = 0x07,
  BSKey = 0x08,
  TabKey = 0x09,
  EnterKey = 0x0D,
  EscKey = 0x1B,
  SpaceKey = 0x20,
  PgUpKey = 0x21,
  PgDnKey = 0x22,
  EndKey = 0x23,
  HomeKey = 0x24,
  LeftKey = 0x25,
  UpKey = 0x26,
  RightKey = 0x27,
  DownKey = 0x28,
  InsertKey = 0x2D,
  DeleteKey = 0x2E,
  F1Key = 0x70,
  F2Key, F3Key, F4Key, F5Key, F6Key, F7Key, F8Key, F9Key, F10Key, F11Key, F12Key,
};

// The key code of a letter or digit: KeyOf('A') is 0x41 (the virtual key of that key).
constexpr int KeyOf(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

constexpr int KeyWithoutModifiers(int code) { return code & 0xFF; }
constexpr int ModifiersOf(int code) { return code & (ShiftKey | CtrlKey | AltKey); }

// The keys that are held at the moment a key is taken (KeyState()).
enum KeyStateBit : int {
  ShiftDown = 0x100,
  CtrlDown = 0x200,
  AltDown = 0x400,
};

}  // namespace rt
