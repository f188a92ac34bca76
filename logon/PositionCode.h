#pragma once
// Position codes of the click-position log-on: a click on a picture becomes two characters, 33
// plus its place on a scale of 0 to 127 across the picture's width, then the same down its
// height. A master password of a "Location" theme is a row of such pairs. Since nobody clicks
// twice on the same spot, a click whose decoded point lies within a tolerance of the point that
// the stored password expects takes the stored pair.
//
// All values are whole window units; every division is cut toward zero.

#include <string>
#include <string_view>

#include "platform/ui/Window.h"

struct CodePoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const CodePoint&, const CodePoint&) = default;
};

// True when the point lies on the picture (its right and bottom edges excluded): only such clicks
// give a code on the scale.
bool OnPicture(CodePoint p, const rt::Rect& picture);
// The two characters of a point relative to the picture (codes taken modulo 256).
std::string PointToPositionCode(CodePoint p, const rt::Rect& picture);
std::string PointToPositionCode(CodePoint p, const rt::Window& window, rt::Control picture);
// The point that a code stands for; a missing character counts as code 0.
CodePoint PositionCodeToPoint(std::string_view code, const rt::Rect& picture);
CodePoint PositionCodeToPoint(std::string_view code, const rt::Window& window, rt::Control picture);
// The tolerance, one value for both axes: the whole part of W / 48 + 1 + H / 48.
int ClickTolerance(const rt::Rect& picture);
// Both coordinates within the tolerance of the expected point, bounds included.
bool WithinTolerance(CodePoint p, CodePoint expected, int tolerance);
