/*
 * Converts clicks to two-character codes and back by scaling offsets within the picture to 128
 * steps per axis. Decoding gives the start of a step, not the exact click, so points are compared
 * with WithinTolerance.
 */
#include "logon/PositionCode.h"

namespace {

char CodeCharacter(int n) { return static_cast<char>(static_cast<unsigned char>(n & 0xFF)); }

int CodeOf(std::string_view code, std::size_t i) {
  // Read as unsigned because codes on the picture reach 33 + 127 = 160, which a signed char would
  // turn negative.
  return i < code.size() ? static_cast<unsigned char>(code[i]) : 0;
}

}  // namespace

bool OnPicture(CodePoint p, const rt::Rect& picture) {
  return p.x >= picture.x && p.y >= picture.y && p.x < picture.x + picture.width && p.y < picture.y + picture.height;
}

std::string PointToPositionCode(CodePoint p, const rt::Rect& picture) {
  // An empty picture would mean dividing by zero, so both characters become code 33.
  if (picture.width <= 0 || picture.height <= 0) return std::string(2, CodeCharacter(33));
  const long long dx = p.x - picture.x, dy = p.y - picture.y;
  // At width 400, offset 101 gives 12928 / 400 = 32, code 65; decoding gives 32 * 400 / 128 = 100.
  const int cx = static_cast<int>(dx * 128 / picture.width);
  const int cy = static_cast<int>(dy * 128 / picture.height);
  return {CodeCharacter(33 + cx), CodeCharacter(33 + cy)};
}

std::string PointToPositionCode(CodePoint p, const rt::Window& window, rt::Control picture) {
  return PointToPositionCode(p, window.GetRect(picture));
}

CodePoint PositionCodeToPoint(std::string_view code, const rt::Rect& picture) {
  const long long cx = CodeOf(code, 0) - 33, cy = CodeOf(code, 1) - 33;
  return CodePoint{picture.x + static_cast<int>(cx * picture.width / 128),
                   picture.y + static_cast<int>(cy * picture.height / 128)};
}

CodePoint PositionCodeToPoint(std::string_view code, const rt::Window& window, rt::Control picture) {
  return PositionCodeToPoint(code, window.GetRect(picture));
}

int ClickTolerance(const rt::Rect& picture) {
  // W / 48 + 1 + H / 48 with its fraction dropped: one division of the sum.
  const long long sum = static_cast<long long>(picture.width) + 48 + picture.height;
  return static_cast<int>(sum / 48);
}

bool WithinTolerance(CodePoint p, CodePoint expected, int tolerance) {
  return expected.x - tolerance <= p.x && p.x <= expected.x + tolerance && expected.y - tolerance <= p.y &&
         p.y <= expected.y + tolerance;
}
