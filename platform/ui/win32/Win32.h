#pragma once
// The Windows headers as the Win32 backend uses them, and the UTF-8 <-> UTF-16 conversion at the
// boundary. Every file of the backend includes this first.

#ifndef _WIN32_IE
#define _WIN32_IE 0x0600
#endif

#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <string>
#include <string_view>

#include "platform/os/win32/Utf16.h"

namespace rt::win32 {

// The text of a window (WM_GETTEXT) as UTF-8.
std::string WindowText(HWND hwnd);

// The UTF-16 index of a UTF-8 byte offset of `utf8`, and back.
int Utf16Index(std::string_view utf8, int byteOffset);
int Utf8Offset(std::string_view utf8, int utf16Index);

// The module of the runtime (window classes are registered on it).
HINSTANCE RuntimeModule();

// A 32-bit bitmap of width x height pixels, top row first, whose pixels `bits` then points at
// (compatible with `dc`, or the screen when null); null when the system makes none.
HBITMAP TopDownBitmap(HDC dc, int width, int height, void** bits);

}  // namespace rt::win32
