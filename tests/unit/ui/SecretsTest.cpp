// What the window runtime keeps of a secret: the texts of a window's controls go back to the heap
// overwritten when the window closes, and a secret the program put on the clipboard is taken off
// again by the wipe at log-off and at the end, unless something else was put there since.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Helpers.h"
#include "platform/core/Secret.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/HeapWatch.h"
#include "tests/support/HeapWatchOperators.h"
#include "tests/support/UiDriver.h"

namespace {

TEST(Secrets, AClosedWindowsControlTextsGoBackOverwritten) {
  ORVALIS_NEEDS_HEAP_WATCH();
  // Longer than a string's own room, so that the model keeps them on the heap.
  static constexpr char Typed[] = "Pw7xQz3kLm9YdTypedKeyByKeyIntoTheEntry42";
  // What the text held when it outgrew its first storage.
  constexpr std::string_view TypedStart(Typed, 24);
  static constexpr char Shown[] = "Nt8bVc6xZaQsRp-shown-by-the-program";
  enum : rt::Control { PasswordEntry = 1, NotesText };
  rt::test::UiDriver ui;
  const int t = ui.Start([&] {
    uitest::RunWindow(rt::window("Account", {0, 0, 200, 100})
                          .add(rt::entry(PasswordEntry, "@s64", {4, 4, 150, 10}).password())
                          .add(rt::text(NotesText, {4, 20, 150, 40})),
                      nullptr, [&](rt::Window& w) {
                        if (w.Event() == rt::EventOpenWindow) w.SetText(NotesText, Shown);
                      });
  });
  auto w = ui.ActiveWindow(t);
  {
    // Typed key by key, the entry's text grows into larger storage several times.
    rt::test::FreedMemoryWatch typing({TypedStart});
    ASSERT_TRUE(w.TypeKeys(PasswordEntry, Typed));
    typing.Stop();
    EXPECT_EQ(typing.Found(), "");
  }
  ASSERT_EQ(rt::test::LiveBlocksHolding({Typed, Shown}).empty(), false) << "the model holds both while open";
  rt::test::FreedMemoryWatch freed({Typed, Shown});
  ASSERT_TRUE(w.Close());
  ASSERT_TRUE(ui.WaitThreadEnded(t));
  freed.Stop();
  EXPECT_EQ(freed.Found(), "");
  EXPECT_EQ(rt::test::LiveBlocksHolding({Typed, Shown}), "");
}

TEST(Secrets, ASecretPlacedOnTheClipboardIsTakenOffUnlessSomethingElseWasPutThereSince) {
  rt::test::UiDriver ui;
  struct Case {
    const char* name;
    std::function<void()> before;   // what happens before the wipe
    std::string left;               // the clipboard after it
  } cases[] = {
      {"the program's secret", [] { rt::PlaceSecretOnClipboard("Pw7xQz3kLm9Yd"); }, ""},
      {"another program copied since",
       [&] {
         rt::PlaceSecretOnClipboard("Pw7xQz3kLm9Yd");
         ui.Backend().SetClipboard("their text");
       },
       "their text"},
      {"the user's copy from an entry", [] { rt::SetClipboard("a url"); }, "a url"},
      {"a copy after an earlier wipe",
       [] {
         rt::PlaceSecretOnClipboard("Pw7xQz3kLm9Yd");
         rt::WipeKeptSecrets();
         rt::SetClipboard("later");
       },
       "later"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Backend().SetClipboard("");
    c.before();
    rt::WipeKeptSecrets();
    EXPECT_EQ(rt::Clipboard(), c.left);
  }
}

}  // namespace
