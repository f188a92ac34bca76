/*
 * Builds the one-page window that both file wizards share and carries its events. Layout ties the
 * entry and the check box to fileName_ and deleteFlag_, through which the derived wizard later
 * reads the user's choices. Each event handler lets WindowController act first and returns its
 * level; field, selection and window events then go to parts_ while the window is open. Accepting
 * "&OK" runs the derived class's OnOk, whose answer decides whether the window closes.
 */
#include "utilities/FileWizardWindow.h"

#include <filesystem>
#include <system_error>

#include "data/ProgramObjects.h"
#include "session/Globals.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"

namespace {

using W = FileWizardWindow;

rt::WindowDecl Layout(const FileWizardTexts& t, rt::String<255>& fileName, rt::Byte& deleteFlag) {
  return rt::window(t.title, {0, 0, 300, 150})
      .icon("WINPYR.ICO")
      .help("UpdateOVPAS")
      .add(rt::sheet(W::Sheet, {4, 4, 292, 118})
               .add(rt::tab(W::IntroductionTab, "Introduction")
                        .add(rt::image(W::Picture, t.picture, {10, 22, 70, 90}))
                        .add(rt::string(W::Introduction, t.introduction, {88, 22, 200, 10}))
                        .add(rt::prompt(W::FilePrompt, t.prompt, {88, 44, 200, 10}))
                        .add(rt::entry(W::FileEntry, "@s255", {88, 56, 180, 12}).use(rt::Use(fileName, "FileName")))
                        .add(rt::button(W::LookupButton, "...", {272, 56, 16, 12}))
                        .add(rt::check(W::DeleteCheck, t.checkBox, {88, 78, 200, 10})
                                 .values("1", "0")
                                 .use(rt::Use(deleteFlag, "DeleteFile")))))
      .add(rt::button(W::OkButton, "&OK", {136, 128, 50, 14}).isDefault())
      .add(rt::button(W::CancelButton, "Cancel", {190, 128, 50, 14}))
      .add(rt::button(W::HelpButton, "Help", {244, 128, 50, 14}).action(rt::StdAction::Help));
}

}  // namespace

// The texts are held by reference, so they must outlive the window. The two fields are bound by
// reference as well, and Init gives them their starting values.
FileWizardWindow::FileWizardWindow(const FileWizardTexts& texts)
    : WindowController(Layout(texts, fileName_, deleteFlag_)), texts_(texts) {}

int FileWizardWindow::Init() {
  GlobalErrorReporter.PushProcedure(texts_.procedure);
  SetRequest(RequestedAction.load());
  // The request is taken over by this window and then cleared, so that it does not carry over to
  // the next procedure that reads it.
  RequestedAction = 0;
  ActionResponse = 0;
  fileName_ = "";
  // The check box starts ticked, since 1 is its "on" value in Layout: the original file is deleted
  // unless the user clears it.
  deleteFlag_ = 1;
  SetFirstControl(FileEntry);
  // When the window does not open, parts_ is never opened either; Kill tests Opened() for that
  // reason.
  if (!OpenWindow()) return rt::LevelNotify;
  parts_.Open(W(), texts_.procedure);
  return rt::LevelBenign;
}

int FileWizardWindow::Kill() {
  // The parts close before the base class ends the window, while there is still a window to hand
  // them. The pop below answers the push in Init, which happens whether or not the window opens.
  if (Opened()) parts_.Close(WindowPtr());
  const int level = WindowController::Kill();
  GlobalErrorReporter.PopProcedure();
  return level;
}

int FileWizardWindow::OnFieldEvent() {
  const int level = WindowController::OnFieldEvent();
  if (Opened()) parts_.OnFieldEvent(W());
  return level;
}

int FileWizardWindow::OnAccepted() {
  RecordActivity();
  const int level = WindowController::OnAccepted();
  switch (Field()) {
    case LookupButton: LookForFile(); break;
    case OkButton:
      // A false answer from OnOk leaves the window open with its entries. Cancel closes it without
      // calling OnOk and sets the cancelled response.
      if (OnOk()) W().Close();
      break;
    case CancelButton:
      SetResponse(rt::RequestCancelled);
      W().Close();
      break;
    default: break;
  }
  return level;
}

int FileWizardWindow::OnNewSelection() {
  const int level = WindowController::OnNewSelection();
  if (Opened()) parts_.OnNewSelection(W(), Field());
  return level;
}

int FileWizardWindow::OnWindowEvent() {
  const int level = WindowController::OnWindowEvent();
  if (Opened()) parts_.OnWindowEvent(W(), Event());
  return level;
}

std::string FileWizardWindow::EnteredFile() {
  // Text still in the entry is brought into fileName_ before it is read.
  W().Update(FileEntry);
  std::string name = fileName_.Clip();
  // Leading blanks are cut by position: "  a.txt" has its first other character at 2, so two
  // characters go. A name with nothing but blanks gives npos and is erased whole.
  name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '));
  return name;
}

void FileWizardWindow::Say(const std::string& text, rt::MessageIcon icon) {
  rt::Message(text, texts_.title, icon);
}

// The file dialog may leave another current folder behind; the program's files are named
// relative to the current one, so it is put back.
void FileWizardWindow::LookForFile() {
  W().Update(FileEntry);
  rt::FileDialogRequest request;
  request.title = texts_.dialogTitle;
  request.filters = {texts_.filter};
  request.longNames = true;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  std::string chosen;
  // A cancelled dialog leaves an empty name, which then replaces the text in the entry.
  if (!rt::FileDialog(request, chosen)) chosen.clear();
  // The folder is put back only if it could be read before the dialog. The error_code forms keep a
  // failure here from throwing.
  if (!ec) std::filesystem::current_path(folder, ec);
  fileName_ = chosen;
  W().Display();
}
