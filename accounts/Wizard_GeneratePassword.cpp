// Wizard:GeneratePassword: the password generator.
#include "accounts/Wizard_GeneratePassword.h"

#include <algorithm>
#include <mutex>

#include "data/Names.h"
#include "data/ProgramObjects.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "platform/classlib/Requests.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "utilities/WizardWindowParts.h"

namespace {

using namespace generate_password;

// Generates a password from random characters, from one word of the list, or from two joined
// words, behind a modal window. The window edits a shared set of values. OK checks them, sends the
// chosen type to its generator, copies the result to the clipboard, shows it, and then stores it
// in the account buffer and sets the response. The word list's buffer is shared by the process, so
// opening, reading and closing it happen under one mutex, while plain character passwords need no
// list.
constexpr const char* Procedure = procedure::Wizard_GeneratePassword;
// MaxSize matches the capacity of password_, so raising one means raising the other.
constexpr int MinSize = 3, MaxSize = 128;
// Bounds how long one draw can hold wordListTurn when few or no words fit.
constexpr int Tries = 500;

// The word list's buffer and open state are one for the process: one generator reads it at a time.
std::mutex wordListTurn;

// The strings hold radio labels without their "&". The longest, "Concatenated Words", has 18
// characters and fits in 20.
struct Values {
  rt::String<20> type;
  rt::Long size = 0;
  rt::String<20> separator;
};

// The controls are tied to v by reference, so v must live as long as the window does.
rt::WindowDecl Layout(Values& v) {
  return rt::window("Generate Password", {0, 0, 360, 188})
      .icon("WINPYR.ICO")
      .help("GeneratePassword")
      .add(rt::sheet(Sheet, {4, 4, 352, 158})
               .add(rt::tab(IntroductionTab, "Introduction")
                        .add(rt::image(Picture, "genpwd.gif", {10, 22, 70, 130}))
                        .add(rt::string(IntroLine1,
                                        "This wizard allows you to easily generate a unique password.  Once it has",
                                        {88, 22, 262, 10}))
                        .add(rt::string(IntroLine2,
                                        "been generated, a copy will be placed on the clipboard so that you may",
                                        {88, 31, 262, 10}))
                        .add(rt::string(IntroLine3, "paste it wherever you need to.", {88, 40, 262, 10}))
                        .add(rt::option(TypeOption, "Password Type", {88, 56, 120, 80})
                                 .use(rt::Use(v.type, "PasswordType"))
                                 .add(rt::radio(WordRadio, "Wor&d", {96, 68, 104, 10}))
                                 .add(rt::radio(ConcatenatedRadio, "&Concatenated Words", {96, 80, 104, 10}))
                                 .add(rt::radio(AlphabetRadio, "&Alphabet Only", {96, 92, 104, 10}))
                                 .add(rt::radio(AlphanumericRadio, "Alpha&numeric", {96, 104, 104, 10}))
                                 .add(rt::radio(AllCharactersRadio, "A&ll Characters", {96, 116, 104, 10})))
                        .add(rt::option(ConcatenationOption, "Type Of Concatenation", {216, 56, 130, 50})
                                 .use(rt::Use(v.separator, "Separator"))
                                 .add(rt::radio(PlusRadio, "&Plus Sign", {224, 68, 110, 10}))
                                 .add(rt::radio(HyphenRadio, "H&yphen", {224, 80, 110, 10}))
                                 .add(rt::radio(NumberRadio, "&Number", {224, 92, 110, 10})))
                        .add(rt::prompt(SizePrompt, "&Size:", {216, 118, 24, 10}))
                        .add(rt::spin(SizeSpin, "@n3", {242, 116, 36, 12}).range(MinSize, MaxSize).use(rt::Use(v.size, "Size")))
                        .add(rt::string(SizeUnit, "characters", {282, 118, 60, 10}))))
      .add(rt::button(OkButton, "&OK", {196, 168, 50, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {250, 168, 50, 14}))
      .add(rt::button(HelpButton, "Help", {304, 168, 50, 14}).action(rt::StdAction::Help));
}

// The last word read for an identifier drawn from 1 to the number of words, tried up to `tries`
// times until `fits` says yes; "" when no word was read at all. The word list must be open.
template <class Fits>
std::string DrawWord(long long words, Fits fits) {
  std::string last;
  for (int attempt = 0; attempt < Tries && words > 0; ++attempt) {
    // The draw takes an int, so a larger record count is capped at the greatest int before the
    // cast.
    WRD->WRD_ID = rt::Random(1, static_cast<int>(std::min<long long>(words, 0x7FFFFFFF)));
    // An identifier may have no record. Such a miss uses up one of the attempts and leaves the
    // earlier word in place.
    if (OVWRDAccess->TryFetch(WRD_K_ID) != 0) continue;
    // Kept before the test, so when no word fits in 500 tries the caller still gets the last one
    // read and must check it itself.
    last = std::string(WRD->Word.Clip());
    if (fits(last)) break;
  }
  return last;
}

class GeneratePasswordWindow : public rt::WindowController {
 public:
  // The base is built before values_, whose own initialisers run afterwards, so starting values
  // belong in Init and not in Layout.
  GeneratePasswordWindow() : WindowController(Layout(values_)) {}
  ~GeneratePasswordWindow() override { password_ = ""; }

  int Init() override {
    GlobalErrorReporter.PushProcedure(Procedure);
    values_.type = "Alphanumeric";
    values_.size = 6;
    values_.separator = "";
    {
      std::lock_guard lock(wordListTurn);
      // A failure here does not stop the window, since the character types work without the list.
      // EnsureWordList tries again when words are needed.
      wordListOpened_ = OVWRDRelations->Open() == 0;
    }
    SetFirstControl(TypeOption);
    if (!OpenWindow()) return rt::LevelNotify;
    parts_.Open(W(), Procedure);
    // The controls must exist before they can be enabled or disabled, so this follows OpenWindow.
    SetTypeControls();
    return rt::LevelBenign;
  }

  int Kill() override {
    // The parts were opened on this window, so they are closed before the base's Kill.
    if (Opened()) parts_.Close(WindowPtr());
    const int level = WindowController::Kill();
    // Closes only what this window opened. Clearing the flag keeps a second call from closing the
    // list twice.
    if (wordListOpened_) {
      std::lock_guard lock(wordListTurn);
      OVWRDRelations->Close();
      wordListOpened_ = false;
    }
    GlobalErrorReporter.PopProcedure();
    return level;
  }

  int OnFieldEvent() override {
    const int level = WindowController::OnFieldEvent();
    // Opened() is asked after the base has handled the event, so the parts only get a window that
    // is still open.
    if (Opened()) parts_.OnFieldEvent(W());
    return level;
  }

  int OnAccepted() override {
    RecordActivity();
    switch (Field()) {
      case TypeOption: SetTypeControls(); break;
      case OkButton: Generate(); break;
      case CancelButton:
        W().Update();
        SetResponse(rt::RequestCancelled);
        W().Close();
        break;
      default: break;
    }
    // Unlike the other handlers, the base comes last here. It also receives controls without a
    // case, such as Help.
    return WindowController::OnAccepted();
  }

  int OnNewSelection() override {
    const int level = WindowController::OnNewSelection();
    if (Opened()) parts_.OnNewSelection(W(), Field());
    return level;
  }

  int OnWindowEvent() override {
    const int level = WindowController::OnWindowEvent();
    if (Opened()) parts_.OnWindowEvent(W(), Event());
    return level;
  }

 private:
  // Words joined take their length from the words; every other type from the size.
  void SetTypeControls() {
    // The text must stay equal to the radio's label without its "&", or the wrong controls are
    // enabled.
    const bool words = rt::SameText(values_.type.Clip(), "Concatenated Words");
    for (rt::Control c : {SizePrompt, SizeSpin, SizeUnit}) W().Set(c, rt::Prop::Disable, words ? 1 : 0);
    W().Set(ConcatenationOption, rt::Prop::Disable, words ? 0 : 1);
  }

  void Generate() {
    W().Update();
    // A size of zero or less returns to the spin with the window still open. Other sizes are
    // clamped further down: 1 becomes 3 and 200 becomes 128.
    if (values_.size <= 0) {
      W().Select(SizeSpin);
      return;
    }
    if (values_.type.IsBlank()) {
      W().Select(TypeOption);
      return;
    }
    // The spin's arrows keep to its range; a typed size is brought into it too, so a password
    // never outgrows its 128 characters.
    values_.size = std::clamp<int>(values_.size, MinSize, MaxSize);
    if (!GenerateSelectedType()) return;
    const std::string shown(password_.Clip());
    rt::Message("The generated password is " + shown + ".", "Generation Complete", rt::MessageIcon::Information);
    // Written only after a password exists, so a failed attempt leaves the account buffer
    // untouched.
    PAS->Password = shown;
    SetResponse(rt::RequestCompleted);
    W().Close();
  }

  // False when nothing could be generated (a word list without words): nothing is put anywhere.
  bool GenerateSelectedType() {
    // The blank test below is the only sign of failure, because the word generators return without
    // a result when the list cannot be used.
    password_ = "";
    const std::string type = values_.type.Clip();
    if (rt::SameText(type, "Word")) {
      GenerateWord();
    } else if (rt::SameText(type, "Concatenated Words")) {
      GenerateWordPair();
    } else {
      password_ = GenerateCharacters(type, values_.size);
    }
    // Character types do not end up here, as their size is at least 3 by now. The open flag
    // therefore tells the two word list failures apart.
    if (password_.IsBlank()) {
      rt::Message(wordListOpened_ ? "No password was generated: the word list holds no words."
                                  : "No password was generated: the word list could not be opened.",
                  "Generate Password", rt::MessageIcon::Exclamation);
      return false;
    }
    rt::SetClipboard(password_.Clip());
    return true;
  }

  void GenerateWord() {
    const int size = values_.size;
    std::string word;
    {
      // The lock ends with this block, before the warning, so an open message box does not keep
      // other generators waiting.
      std::lock_guard lock(wordListTurn);
      if (!EnsureWordList()) return;
      word = DrawWord(OVWRD.Handle().Records(), [size](const std::string& w) { return static_cast<int>(w.size()) == size; });
    }
    password_ = word;
    // With size 20 and no such word, a word of 7 letters may come back. It is kept as the password
    // and the user is warned.
    if (static_cast<int>(word.size()) != size && !word.empty())
      rt::Message("There are no words that size in the database - a random word has been picked.", "Warning",
                  rt::MessageIcon::Exclamation);
  }

  // Two fitting words give 9 to 15 characters, from 4+1+4 to 7+1+7. The lock covers both draws,
  // which share the one record buffer.
  void GenerateWordPair() {
    std::lock_guard lock(wordListTurn);
    if (!EnsureWordList()) return;
    const long long words = OVWRD.Handle().Records();
    if (words <= 0) return;
    auto fits = [](const std::string& w) { return w.size() >= 4 && w.size() <= 7; };
    std::string joined = DrawWord(words, fits);
    const std::string separator = values_.separator.Clip();
    if (rt::SameText(separator, "Plus Sign")) joined += '+';
    else if (rt::SameText(separator, "Hyphen")) joined += '-';
    else joined += static_cast<char>('0' + rt::Random(1, 9));
    password_ = joined + DrawWord(words, fits);
  }

  // Opens the word list when this window could not open it at its start. Under wordListTurn.
  bool EnsureWordList() {
    // The caller must already hold the mutex. Locking it again here would fail, as std::mutex is
    // not recursive. Setting the flag makes Kill close the list.
    if (!wordListOpened_) wordListOpened_ = OVWRDRelations->Open() == 0;
    return wordListOpened_;
  }

  Values values_;
  rt::String<128> password_;
  bool wordListOpened_ = false;
  WizardWindowParts parts_;
};

}  // namespace

std::string GenerateCharacters(std::string_view type, int size) {
  // The default for every unmatched type, so a misspelt name silently draws from the widest set.
  std::string_view set = AllCharactersSet;
  if (rt::SameText(type, "Alphabet Only")) set = AlphabetOnlySet;
  else if (rt::SameText(type, "Alphanumeric")) set = AlphanumericSet;
  // Callers other than the window may pass any size: a negative one gives an empty result, and 500
  // gives 128 characters.
  size = std::clamp(size, 0, MaxSize);
  std::string out;
  out.reserve(static_cast<std::size_t>(size));
  // The draw counts from 1 and the index from 0. For the 62 alphanumeric characters, 1 to 62
  // becomes 0 to 61.
  for (int i = 0; i < size; ++i) out += set[static_cast<std::size_t>(rt::Random(1, static_cast<int>(set.size())) - 1)];
  return out;
}

void Wizard_GeneratePassword() {
  GeneratePasswordWindow window;
  // The caller learns only the outcome here. The password itself travels through PAS and the
  // clipboard, since the window ends with this function.
  ActionResponse = window.Run();
}
