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
