// The same scripts, run by the headless driver and by the native driver against real windows,
// give the same results: the model cannot tell a real button, entry or list row from the
// headless driver's input.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/win32/TestFiles.h"
#include "tests/support/Gallery.h"
#include "tests/support/UiDriver.h"

namespace {

using namespace rt::test;
using rt::Control;

// What a script saw: the events that carry the user's input, and the state at its end.
struct Outcome {
  std::vector<std::pair<int, Control>> events;
  std::vector<std::string> state;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  for (auto& [e, c] : o.events) os << "event " << e << " on " << c << "\n";
  for (auto& s : o.state) os << s << "\n";
  return os;
}

class Log {
 public:
  void Add(int event, Control c) {
    if (event != rt::EventAccepted && event != rt::EventNewSelection && event != rt::EventCloseWindow &&
        event != rt::EventIconize && event != rt::EventIconized && event != rt::EventRestore)
      return;
    std::lock_guard lock(m_);
    events_.emplace_back(event, c);
  }
  std::vector<std::pair<int, Control>> All() {
    std::lock_guard lock(m_);
    return events_;
  }

 private:
  std::mutex m_;
  std::vector<std::pair<int, Control>> events_;
};

void RunGallery(GalleryData* data, GalleryRows* rows, Log* log) {
  auto w = rt::Window::Open(GalleryWindow(*data));
  w->SetSource(GalleryList, rows);
  w->SetSource(GalleryCombo, rows);
  while (w->Accept()) {
    log->Add(w->Event(), w->Field());
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

// A user works through the gallery: types, ticks (by mouse and by Alt and its letter), picks rows,
// tabs and radios, spins, uses the menu, its shortcut, the toolbar, a click region, Tab, iconizes
// and restores the window, presses Enter and the close box.
template <typename Driver>
Outcome GalleryScript(Driver& ui) {
  rt::test::WriteGalleryFiles();
  GalleryData data;
  GalleryRows rows;
  Log log;
  Outcome out;
  int t = ui.Start([&] { RunGallery(&data, &rows, &log); });
  auto w = ui.ActiveWindow(t);
  auto note = [&](const std::string& what, bool ok) { out.state.push_back(what + (ok ? " yes" : " no")); };

  note("type", w.Type(GalleryEntry, "Bob"));
  note("type password", w.Type(GalleryPassword, "s3cret"));
  note("type notes", w.Type(GalleryText, "Two"));
  note("tick", w.Press(GalleryCheck));
  note("tick by its letter", w.Key(rt::AltKey | rt::KeyOf('W')));
  note("untick by its letter", w.Key(rt::AltKey | rt::KeyOf('W')));
  note("radio", w.Choose(GalleryOption, 1));
  note("row", w.Choose(GalleryList, 3));
  note("tab", w.Choose(GallerySheet, 2));
  out.state.push_back("tab entry visible " + std::to_string(w.Visible(GalleryTabEntry)));
  out.state.push_back("tab check visible " + std::to_string(w.Visible(GalleryTabCheck)));
  note("tick on tab", w.Press(GalleryTabCheck));
  note("drop list", w.Choose(GalleryDropList, 3));
  note("combo", w.ChooseText(GalleryCombo, "Personal"));
  note("into spin", w.Focus(GallerySpin));
  note("spin", w.Scroll(GallerySpin, 1));
  out.state.push_back("spin shows " + w.Text(GallerySpin));
  note("menu item", w.Press(GalleryOpenItem));
  note("shortcut", w.Key(rt::CtrlKey | rt::KeyOf('O')));
  note("tool", w.Press(GalleryToolButton));
  note("region", w.Press(GalleryRegion));
  note("focus", w.Focus(GalleryEntry));
  note("tab key", w.Key(rt::TabKey));
  out.state.push_back("focus on " + std::to_string(w.FocusControl()));
  note("iconize", w.Iconize());
  note("restore", w.Restore());
  note("enter", w.Key(rt::EnterKey));
  note("close", w.Close());
  EXPECT_TRUE(ui.WaitThreadEnded(t));

  out.events = log.All();
  out.state.push_back("name " + std::string(data.name.Clip()));
  out.state.push_back("secret " + std::string(data.secret.Clip()));
  out.state.push_back("notes " + std::string(data.notes.Clip()));
  out.state.push_back("watch " + std::string(data.watch.Clip()));
  out.state.push_back("colour " + std::string(data.colour.Clip()));
  out.state.push_back("field " + std::string(data.field.Clip()));
  out.state.push_back("category " + std::string(data.category.Clip()));
  out.state.push_back("tab check " + std::to_string(data.tabCheck.Get()));
  out.state.push_back("wait " + std::to_string(data.wait.Get()));
  return out;
}

TEST(SameAsHeadless, TheGalleryScriptGivesTheSameResultsOnRealWindows) {
  Outcome headless, native;
  {
    UiDriver ui;
    headless = GalleryScript(ui);
  }
  {
    NativeDriver ui;
    native = GalleryScript(ui);
  }
  EXPECT_EQ(native, headless);
  // And the results are the ones a user expects.
  auto has = [&](const std::string& s) {
    return std::find(native.state.begin(), native.state.end(), s) != native.state.end();
  };
  EXPECT_TRUE(has("name Bob"));
  EXPECT_TRUE(has("secret s3cret"));
  EXPECT_TRUE(has("watch 0"));
  EXPECT_TRUE(has("colour Red"));
  EXPECT_TRUE(has("field URL"));
  EXPECT_TRUE(has("tab check 1"));
  EXPECT_TRUE(has("tab entry visible 0"));
  EXPECT_TRUE(has("spin shows 4"));
  EXPECT_TRUE(has("wait 4"));
  EXPECT_EQ(std::count(native.events.begin(), native.events.end(), std::make_pair(int{rt::EventAccepted}, Control{GalleryOpenItem})), 2);
  EXPECT_EQ(std::count(native.events.begin(), native.events.end(), std::make_pair(int{rt::EventAccepted}, Control{GalleryOk})), 1);
  EXPECT_EQ(std::count(native.events.begin(), native.events.end(), std::make_pair(int{rt::EventAccepted}, Control{GalleryCheck})), 3);
  EXPECT_EQ(std::count(native.events.begin(), native.events.end(), std::make_pair(int{rt::EventIconized}, Control{0})), 1);
  EXPECT_EQ(std::count(native.events.begin(), native.events.end(), std::make_pair(int{rt::EventRestore}, Control{0})), 1);
}

}  // namespace
