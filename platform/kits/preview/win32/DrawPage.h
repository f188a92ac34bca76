#pragma once
// Draws a page of the page model on a device context with GDI: the printer's, or a bitmap's for
// the page images.

#include <windows.h>

#include "platform/kits/preview/PageModel.h"
#include "platform/os/win32/Utf16.h"

namespace rt::preview::win32 {

// `dpiX`, `dpiY`: the device's pixels per inch; (originX, originY): where the page's top-left
// corner lies in device pixels (a printer's printable area starts inside the paper).
void DrawPage(HDC dc, const Page& page, int dpiX, int dpiY, int originX, int originY);

using ::rt::win32::Wide;

}  // namespace rt::preview::win32
