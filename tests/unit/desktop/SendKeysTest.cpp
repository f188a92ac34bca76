/*
 * Sends text through a SendKeysClass to a fake desktop and checks what comes out, either as the
 * text a window received or as the exact run of key, mouse and character events. SendString takes
 * one text with tokens in brackets, while SendParts takes pieces marked as literal or not, can be
 * tied to a target window and reports failure. Both type into the window in front, so the fixture
 * brings its target there first. The later tests cover length limits, delays, refused windows, two
 * threads and a nested send.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/SendKeys.h"
#include "platform/os/fake/FakeDesktop.h"
#include "tests/unit/desktop/RecordingRuntime.h"

namespace {

using rt::os::FakeDesktop;
using rt::os::InputEvent;
using rt::os::MouseButton;

class SendKeys : public ::testing::Test {
 protected:
  // The two characters given to Init open and close a token. SendString names no window, so the
  // target has to be in front before a test sends anything.
  SendKeys() {
    keys.Init("[]");
    target = fake.AddWindow({.caption = "Target"});
    fake.BringToFront(target);
  }

  // An expected key event must carry the scan code too, so it is looked up in the same fake that
  // records the input.
  InputEvent Down(unsigned vk) { return InputEvent::KeyDown(vk, fake.ScanCode(vk)); }
  InputEvent Up(unsigned vk) { return InputEvent::KeyUp(vk, fake.ScanCode(vk)); }

  // The order of the members matters: scope refers to fake, so fake is built before it and
  // destroyed after it.
  FakeDesktop fake;
  rt::os::ScopedDesktop scope{fake};
  RecordingRuntime runtime;
  SendKeysClass keys;
  rt::os::WindowHandle target = 0;
};

struct TypedCase {
  std::string text;
  std::string arrives;
};

TEST_F(SendKeys, TokensAndLiteralTextArriveAsTheRulesSay) {
  // 2 + 30 + 4 = 36 characters. The cut to 32 takes off "zzzz" and leaves F1 with blanks, which is
  // still recognised as the key with code 0x70.
  const std::string longToken = "F1" + std::string(30, ' ') + "zzzz";   // 36 characters
  const TypedCase cases[] = {
      {"alpha[tab]beta[enter]", "alpha\tbeta\n"},
      {"a[[b", "a[b"},
      {"[[tab]", "[tab]"},
      {"[foo]", "[foo]"},
      {"[]", "[]"},
      {"[ ]x", "[ ]x"},
      {"a]b", "a]b"},
      {"x[tab", "x[tab"},
      {"[a[tab]", "[a\t"},
      {"ab  [tab]cd   ", "ab  \tcd"},                 // blanks before a token typed, at the end not
      {"[tab]  [tab]", "\t\t"},                        // a run of blanks alone types nothing
      {"[Tab" + std::string(37, 'x') + "]", "[Tab" + std::string(37, 'x') + "]"},   // 40 characters: unknown
      {"[" + longToken + "]", "{70}"},                // cut to 32 characters: "F1" and blanks
      {"[+a]", "A"},
      {"[^%F1]", "{^%70}"},
      {"[MouseLeft2][MouseRight][MouseCenter]", "{MouseLeft}{MouseLeft}{MouseRight}{MouseMiddle}"},
      {"Hello, World! 0-9 {}|\\:\"<>?~`", "Hello, World! 0-9 {}|\\:\"<>?~`"},
      {"é ü € ß 😀", "é ü € ß 😀"},
      {"[Shift]x", "x"},
  };
  for (const TypedCase& c : cases) {
    // Typed is compared as a whole, so the input of the previous case has to go first.
    fake.ClearInputs();
    keys.SendString(c.text);
    EXPECT_EQ(fake.Typed(target), c.arrives) << '"' << c.text << '"';
  }
}

TEST_F(SendKeys, ModifiersArePressedAndReleasedInOrderAroundTheKey) {
  keys.SendString("[+a]");
  EXPECT_EQ(fake.Inputs(), (std::vector<InputEvent>{Down(0x10), Down(0x41), Up(0x41), Up(0x10)}));

  fake.ClearInputs();
  // The order of the signs in the token does not count: Shift goes down first although + is
  // written last. The modifiers are released in the order they were pressed, not in reverse, and
  // after the key itself.
  keys.SendString("[*%^+Tab]");
  EXPECT_EQ(fake.Inputs(), (std::vector<InputEvent>{Down(0x10), Down(0x11), Down(0x12), Down(0x5B), Down(0x09),
                                                    Up(0x09), Up(0x10), Up(0x11), Up(0x12), Up(0x5B)}));

  fake.ClearInputs();
  // The digit after the name repeats the whole click, so 2 gives down, up, down, up.
  keys.SendString("[MouseLeft2]");
  const auto down = InputEvent::MouseDown(MouseButton::Left), up = InputEvent::MouseUp(MouseButton::Left);
  EXPECT_EQ(fake.Inputs(), (std::vector<InputEvent>{down, up, down, up}));

  fake.ClearInputs();
  keys.SendString("[Shift]");   // the modifier alone: no key of code 0 is pressed
  EXPECT_EQ(fake.Inputs(), (std::vector<InputEvent>{Down(0x10), Up(0x10)}));
}

TEST_F(SendKeys, CapsLockIsSwitchedOffForTheTextAndOnAgainAfterwards) {
  fake.SetCapsLock(true);
  keys.SendString("Ab[tab]c");
  EXPECT_EQ(fake.Typed(target), "Ab\tc");
  EXPECT_TRUE(fake.CapsLockOn());
  const auto inputs = fake.Inputs();
  // front() and back() need a non-empty list, so this has to stop the test. The first and the last
  // event both belong to the Caps Lock key, which shows that the switching encloses the whole
  // text.
  ASSERT_GE(inputs.size(), 2u);
  EXPECT_EQ(inputs.front(), Down(0x14));
  EXPECT_EQ(inputs.back(), Up(0x14));
}

TEST_F(SendKeys, ACharacterWithoutAKeyIsTypedAsItselfNeverAsTheAllBitsCode) {
  // The low byte of -1 is 0xFF. Taken for a key code it would press a key that does not exist, so
  // the character has to be sent as itself.
  fake.SetKeyForChar(u'@', -1);
  fake.SetKeyForChar(u'#', 0x0823);   // a key that needs more than Shift, Ctrl and Alt
  keys.SendString("a@#");
  EXPECT_EQ(fake.Typed(target), "a@#");
  for (const InputEvent& e : fake.Inputs()) {
    if (e.type == InputEvent::Type::Key) {
      EXPECT_NE(e.code, 0xFF);
    }
  }
  // "a" takes events 0 and 1, down and up, so those of "@" are at 2 and 3.
  const auto inputs = fake.Inputs();
  EXPECT_EQ(inputs[2], InputEvent::CharDown(u'@'));
  EXPECT_EQ(inputs[3], InputEvent::CharUp(u'@'));
}

TEST_F(SendKeys, TheWorkingTextIsCutTo2048Bytes) {
  // 2047 + 2 = 2049 bytes, so "b" is the last byte that fits and "c" is lost. Below, "é" needs two
  // bytes in UTF-8 where one is left, and is dropped whole.
  keys.SendString(std::string(2047, 'a') + "bc");
  EXPECT_EQ(fake.Typed(target), std::string(2047, 'a') + "b");
  fake.ClearInputs();
  keys.SendString(std::string(2047, 'a') + "é");   // never half a character
  EXPECT_EQ(fake.Typed(target), std::string(2047, 'a'));
}

TEST_F(SendKeys, TheDelayStepYieldsAndSleepsAfterEachStep) {
  // A delay of 3 makes 30 milliseconds a step, so one unit is 10 milliseconds.
  keys.DELAY = 3;
  keys.SendString("ab[tab]c");
  // "a", "b", the text before the token, "c": four steps of 30 milliseconds; the token none.
  EXPECT_EQ(fake.SleptMilliseconds(), 120u);
  EXPECT_EQ(runtime.Yields(), 4);
  EXPECT_EQ(fake.Typed(target), "ab\tc");
}

TEST_F(SendKeys, LiteralPartsNeverStartOrEndAToken) {
  // The flag marks a part as literal: its brackets are typed as they stand, while the parts with
  // false are searched for tokens.
  const std::vector<SendPart> parts = {
      {"user", true}, {"[tab]", false}, {"p[tab]w]", true}, {" [enter]", false},
  };
  EXPECT_TRUE(keys.SendParts(parts));
  EXPECT_EQ(fake.Typed(target), "user\tp[tab]w] \n");

  fake.ClearInputs();
  // A token must lie within one part, so "[", "tab" and "]" do not join into a Tab key. The part
  // holding one blank is typed, although blanks at the end of a SendString text are dropped.
  const std::vector<SendPart> split = {{"[", false}, {"tab", true}, {"]", false}, {"John", true}, {" ", false},
                                       {"Smith", true}};
  EXPECT_TRUE(keys.SendParts(split));
  EXPECT_EQ(fake.Typed(target), "[tab]John Smith");
}

TEST_F(SendKeys, WithATargetNothingGoesAnywhereElse) {
  const auto other = fake.AddWindow({.caption = "Other"});
  const auto own = fake.AddWindow({.caption = "Ours", .own = true});
  const auto hidden = fake.AddWindow({.caption = "Hidden", .visible = false});
  const std::vector<SendPart> parts = {{"secret[enter]", false}};

  fake.BringToFront(other);
  EXPECT_FALSE(keys.SendParts(parts, target));   // not in front
  fake.BringToFront(own);
  EXPECT_FALSE(keys.SendParts(parts, own));      // the program's own window
  fake.BringToFront(hidden);
  EXPECT_FALSE(keys.SendParts(parts, hidden));   // an invisible window
  const auto disabled = fake.AddWindow({.caption = "Login", .enabled = false});
  fake.BringToFront(disabled);
  EXPECT_FALSE(keys.SendParts(parts, disabled));  // a window that takes no input (under a modal box)
  EXPECT_TRUE(fake.Inputs().empty());

  // A target that stops answering takes nothing more: what it has not taken could end up anywhere.
  const auto hung = fake.AddWindow({.caption = "Busy", .hung = true});
  fake.BringToFront(hung);
  bool typedAny = false;
  // The result is false although "s" has gone out. typedAny tells the caller that the send broke
  // off part way, not before the first key.
  EXPECT_FALSE(keys.SendParts(parts, hung, &typedAny));
  EXPECT_TRUE(typedAny);
  EXPECT_EQ(fake.Typed(hung), "s");
  fake.ClearInputs();

  fake.BringToFront(target);
  // Four events are down and up for "s" and for "e". The window in front is thus checked again
  // during the send, and the rest of the text is not typed into the other window.
  fake.SwitchForegroundAfter(4, other);          // the user clicks elsewhere after "se"
  EXPECT_FALSE(keys.SendParts(parts, target));
  EXPECT_EQ(fake.Typed(target), "se");
  EXPECT_EQ(fake.Typed(other), "");
}

TEST_F(SendKeys, TwoSendsAtOnceNeverMixTheirKeystrokes) {
  const std::string a(300, 'a'), b(300, 'b');
  std::thread first([&] { keys.SendString(a); });
  std::thread second([&] { keys.SendString(b); });
  first.join();
  second.join();
  const std::string typed = fake.Typed(target);
  // Either thread may come first, so both orders pass. A mix would show that the lock is not held
  // for the whole text.
  EXPECT_TRUE(typed == a + b || typed == b + a) << typed;
}

TEST_F(SendKeys, ASendStartedWhileTheSameThreadIsSendingIsRefused) {
  keys.DELAY = 1;
  bool tried = false, nested = true;
  // With a delay set, the sender yields after a step while it still holds its turn, and the nested
  // calls start there. Waiting for that turn would block the thread on itself, so they must be
  // refused at once.
  runtime.onYield = [&] {
    if (tried) return;
    // Set before the nested calls, so that a yield inside them could not start another round.
    tried = true;
    keys.SendString("x");
    // nested begins as true, so the check below passes just when this call has run and returned
    // false.
    nested = keys.SendParts(std::vector<SendPart>{{"x", false}});
  };
  keys.SendString("ab");
  EXPECT_FALSE(nested);
  EXPECT_EQ(fake.Typed(target), "ab");
}

}  // namespace
