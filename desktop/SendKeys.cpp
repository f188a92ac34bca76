#include "desktop/SendKeys.h"

#include <mutex>

#include "desktop/WindowRuntimeLink.h"
#include "platform/core/Text.h"

using rt::os::InputEvent;
using rt::os::MouseButton;
using rt::os::WindowHandle;

SendKeysClass GlobalSendKeys;

namespace {

// The one send that may run at a time, and the thread running it (a send that a yield lets the
// same thread start again is refused rather than waiting for itself).
std::mutex sendLock;
thread_local bool sendingOnThisThread = false;

// Decodes one UTF-8 character at s[at]; an invalid sequence gives U+FFFD for its first byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& at) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t c = 0, min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) { length = 2; c = lead & 0x1F; min = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; c = lead & 0x0F; min = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; c = lead & 0x07; min = 0x10000; }
  if (length == 0 || at + length > s.size()) {
    ++at;
    return 0xFFFD;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(at + i) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    c = (c << 6) | (b(at + i) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++at;
    return 0xFFFD;
  }
  at += length;
  return c;
}

struct Modifier {
  int bit;
  unsigned virtualKey;
};
// Pressed in this order and released in the same order.
constexpr Modifier SendModifiers[] = {{0x100, rt::os::vk::Shift}, {0x200, rt::os::vk::Control},
                                      {0x400, rt::os::vk::Menu}, {0x800, rt::os::vk::LWin}};

// One send: the working text, which of its bytes belong to literal values, and the target.
class KeySender {
  // The keys and characters of a password: their storage is wiped whenever it is freed, also as
  // it grows.
  using Events = rt::SecretVector<InputEvent>;

 public:
  KeySender(const SendKeysClass& keys, WindowHandle target)
      : keys_(keys), desktop_(rt::os::CurrentDesktop()), target_(target) {}

  void SetText(std::span<const SendPart> parts) {
    for (const SendPart& part : parts) {
      text_ += part.text;
      literal_.insert(literal_.end(), part.text.size(), part.literal);
    }
    const std::size_t cut = rt::CutPoint(text_, SendKeysClass::WorkingTextSize);
    text_.resize(cut);
    literal_.resize(cut);
  }

  // Types the working text; false when typing stopped because the target left the front.
  bool Run() {
    const char open = keys_.DELIMITERLEFT;
    const char close = keys_.DELIMITERRIGHT;
    std::size_t r = 0;   // the rest of the working text starts here
    const std::size_t end = text_.size();

    if (Find(open, r) == end) {
      TypeText(r, ClippedEnd(r));
      return !stopped_;
    }
    while (!stopped_) {
      if (rt::IsBlank(std::string_view(text_).substr(r))) break;
      const std::size_t p = Find(open, r);
      if (p == end) {
        TypeText(r, ClippedEnd(r));
        break;
      }
      if (p > r) {
        TypeText(r, p);
        r = p;
        DelayStep();
        continue;
      }
      if (p + 1 < end && IsDelimiter(p + 1, open)) {
        TypeText(p, p + 1);
        r = p + 2;
        continue;
      }
      const std::size_t q = Find(close, p + 1);
      int code = 0;
      if (q != end && !HasLiteral(p + 1, q)) {
        std::string_view token = std::string_view(text_).substr(p + 1, q - p - 1);
        token = token.substr(0, rt::CutPoint(token, SendKeysClass::TokenSize));
        code = rt::IsBlank(token) ? 0 : keys_.ParseKey(token);
      }
      if (code == 0) {
        // No closing delimiter, or no key: the opening delimiter is typed and the rest follows
        // as text.
        TypeText(p, p + 1);
        r = p + 1;
        DelayStep();
        continue;
      }
      if (!InFront()) break;
      SendCode(code);
      r = q + 1;
    }
    return !stopped_;
  }

  // True once a keystroke went out.
  bool TypedAny() const { return typedAny_; }

 private:
  bool IsDelimiter(std::size_t at, char d) const { return text_[at] == d && !literal_[at]; }

  std::size_t Find(char d, std::size_t from) const {
    for (std::size_t i = from; i < text_.size(); ++i) {
      if (IsDelimiter(i, d)) return i;
    }
    return text_.size();
  }

  bool HasLiteral(std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i < to; ++i) {
      if (literal_[i]) return true;
    }
    return false;
  }

  std::size_t ClippedEnd(std::size_t from) const {
    return from + rt::Clip(std::string_view(text_).substr(from)).size();
  }

  // Injects the events; with a target, waits until the target has taken them and handled what
  // they gave, so that the next look at the front sees what they did: keystrokes that a window
  // had not taken yet would go wherever its focus has moved meanwhile.
  void Inject(const Events& events) {
    if (events.empty()) return;
    typedAny_ = true;
    desktop_.SendInput(events);
    if (target_ != 0 && !desktop_.AwaitInput(target_, static_cast<unsigned>(events.size()))) stopped_ = true;
  }

  bool InFront() {
    if (target_ != 0 && desktop_.Foreground() != target_) stopped_ = true;
    return !stopped_;
  }

  void DelayStep() {
    const std::int32_t delay = keys_.DELAY.load();
    if (delay <= 0) return;
    CurrentWindowRuntime().YieldThreads();
    desktop_.Sleep(static_cast<unsigned>(delay) * 10);
  }

  void Press(unsigned virtualKey, Events& events) {
    const unsigned scan = desktop_.ScanCode(virtualKey);
    events.push_back(InputEvent::KeyDown(virtualKey, scan));
    events.push_back(InputEvent::KeyUp(virtualKey, scan));
  }

  void Click(MouseButton button, int times, Events& events) {
    for (int i = 0; i < times; ++i) {
      events.push_back(InputEvent::MouseDown(button));
      events.push_back(InputEvent::MouseUp(button));
    }
  }

  // Presses a key code: its modifiers, the key or click, the modifiers released.
  void SendCode(int code) {
    Events events;
    for (const Modifier& m : SendModifiers) {
      if (code & m.bit) events.push_back(InputEvent::KeyDown(m.virtualKey, desktop_.ScanCode(m.virtualKey)));
    }
    const unsigned key = static_cast<unsigned>(code) & 0xFF;
    switch (key) {
      case 0: break;   // a modifier alone ("[Shift]", "[+]")
      case 1: Click(MouseButton::Left, 1, events); break;
      case 2: Click(MouseButton::Right, 1, events); break;
      case 3: Click(MouseButton::Middle, 1, events); break;
      case 5: Click(MouseButton::Left, 2, events); break;
      case 6: Click(MouseButton::Right, 2, events); break;
      case 7: Click(MouseButton::Middle, 2, events); break;
      default: Press(key, events); break;
    }
    for (const Modifier& m : SendModifiers) {
      if (code & m.bit) events.push_back(InputEvent::KeyUp(m.virtualKey, desktop_.ScanCode(m.virtualKey)));
    }
    Inject(events);
  }

  // A character with no key of its own on the layout (or outside ASCII) is typed as itself.
  void TypeUnicode(char32_t c) {
    Events events;
    auto unit = [&](char16_t u) {
      events.push_back(InputEvent::CharDown(u));
      events.push_back(InputEvent::CharUp(u));
    };
    if (c >= 0x10000) {
      unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      unit(static_cast<char16_t>(c));
    }
    Inject(events);
  }

  void TypeChar(char32_t c) {
    if (c < 0x80) {
      const int key = desktop_.KeyForChar(static_cast<char16_t>(c));
      // Usable when the layout has a key reached with Shift, Ctrl and Alt at most.
      if (key != -1 && (key & 0xFF) != 0xFF && (key & ~0x7FF) == 0) {
        SendCode(key);
        return;
      }
    }
    TypeUnicode(c);
  }

  // Types text_[from, to) as characters, with CapsLock switched off meanwhile.
  void TypeText(std::size_t from, std::size_t to) {
    const std::string_view text = std::string_view(text_).substr(from, to - from);
    if (rt::IsBlank(text) || !InFront()) return;
    const bool capsLock = desktop_.CapsLockOn();
    Events caps;
    if (capsLock) {
      Press(rt::os::vk::Capital, caps);
      Inject(caps);
    }
    for (std::size_t at = 0; at < text.size();) {
      if (!InFront()) break;
      TypeChar(DecodeUtf8(text, at));
      DelayStep();
    }
    if (capsLock) Inject(caps);
  }

  const SendKeysClass& keys_;
  rt::os::Desktop& desktop_;
  WindowHandle target_;
  rt::SecretString text_;
  std::vector<bool> literal_;
  bool stopped_ = false;
  bool typedAny_ = false;
};

}  // namespace

void SendKeysClass::Init(std::string_view delimiters) {
  const std::string_view d = rt::Clip(delimiters);
  DELIMITERLEFT = d.empty() ? ' ' : d[0];
  DELIMITERRIGHT = d.size() < 2 ? DELIMITERLEFT : d[1];
  KEYQ.Free();
  const auto table = SendKeyTable();
  LoadKeyTable(table.size(), table.data());
}

void SendKeysClass::LoadKeyTable(std::size_t tableSize, const unsigned char* table) {
  LoadKeyNames(TRNQ, tableSize, table);
}

int SendKeysClass::ParseKey(std::string_view token) const { return ParseKeyString(token, TRNQ, SendKeyBits); }

void SendKeysClass::SendString(std::string_view text) {
  const SendPart part{rt::SecretString(text), false};
  SendParts(std::span(&part, 1));
}

bool SendKeysClass::SendParts(std::span<const SendPart> parts, WindowHandle target, bool* typedAny) {
  if (typedAny) *typedAny = false;
  if (sendingOnThisThread) return false;
  std::lock_guard lock(sendLock);
  sendingOnThisThread = true;
  struct Done {
    ~Done() { sendingOnThisThread = false; }
  } done;

  if (target != 0) {
    auto& desktop = rt::os::CurrentDesktop();
    if (!desktop.IsWindow(target) || !desktop.IsVisible(target) || !desktop.IsEnabled(target) ||
        desktop.IsOwnWindow(target))
      return false;
  }
  KeySender sender(*this, target);
  sender.SetText(parts);
  const bool complete = sender.Run();
  if (typedAny) *typedAny = sender.TypedAny();
  return complete;
}
