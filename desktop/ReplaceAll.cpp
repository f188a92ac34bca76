#include "desktop/ReplaceAll.h"

#include <string>

#include "platform/core/Text.h"

void ReplaceAll(rt::TextRef text, std::string_view token, std::string_view replacement, bool ignoreCase) {
  // The whole declared length, as a STRING holds it (a CSTRING's text padded with blanks).
  const std::size_t length = text.Capacity();
  std::string work(text.Text());
  work.resize(length, ' ');
  const std::size_t l = token.size();
  if (l == 0 || l > length) return;
  const std::string upperToken = ignoreCase ? rt::Upper(token) : std::string();

  for (std::size_t p = length - l + 1; p-- > 0;) {
    const std::string_view here = std::string_view(work).substr(p, l);
    bool match = here == token;
    if (!match && ignoreCase) match = rt::Upper(here) == upperToken;
    if (!match) continue;
    std::string next = work.substr(0, p);
    next += replacement;
    next += std::string_view(work).substr(p + l);
    // Back to the text's length: cut on a character boundary, or padded with blanks.
    next.resize(rt::CutPoint(next, length));
    next.resize(length, ' ');
    work = std::move(next);
  }
  text = text.Size() == text.Capacity() ? std::string_view(work) : rt::Clip(work);
}

void ReplaceAllNoCase(rt::TextRef text, std::string_view token, std::string_view replacement) {
  const std::size_t length = text.Capacity();
  std::string work(text.Text());
  work.resize(length, ' ');
  if (token.empty()) return;
  const std::string upperToken = rt::Upper(token);
  // Upper-casing keeps every byte count (ASCII and two-byte Latin-1 letters), so positions in the
  // upper-cased copy are positions in the text.
  std::string upper = rt::Upper(work);
  std::size_t from = 0;
  while (from < length) {
    const std::size_t at = upper.find(upperToken, from);
    if (at == std::string::npos) break;
    std::string next = work.substr(0, at);
    next += replacement;
    next += std::string_view(work).substr(at + token.size());
    next.resize(rt::CutPoint(next, length));
    next.resize(length, ' ');
    work = std::move(next);
    upper = rt::Upper(work);
    from = at + replacement.size();
  }
  text = text.Size() == text.Capacity() ? std::string_view(work) : rt::Clip(work);
}
