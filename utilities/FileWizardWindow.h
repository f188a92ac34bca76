#pragma once
// The window the encryption and decryption wizards share: one page with a file name, a "..."
// button that looks for the file, a check box, "&OK", "Cancel" and "Help". Each wizard gives its
// texts and its "&OK" (EncryptSelectedFile, DecryptSelectedFile); the wizard closes after "&OK"
// whatever came of it, and after "Cancel".

#include <string>

#include "platform/classlib/WindowController.h"
#include "platform/core/Fields.h"
#include "platform/ui/Dialogs.h"
#include "utilities/WizardWindowParts.h"

struct FileWizardTexts {
  const char* procedure;     // "Wizard:EncryptFile": the error reporter's name and the INI section
  const char* title;         // "Encryption Wizard"
  const char* introduction;  // "This wizard allows you to securely encrypt a file."
  const char* prompt;        // "Which file do you wish to encrypt?"
  const char* checkBox;      // "Delete original file after encrypting"
  const char* picture;       // "encrypt.gif"
  const char* dialogTitle;   // the file dialog's
  rt::FileFilter filter;     // the file dialog's one filter
};

class FileWizardWindow : public rt::WindowController {
 public:
  enum : rt::Control {
    Sheet = 1, IntroductionTab, Picture, Introduction, FilePrompt, FileEntry, LookupButton, DeleteCheck,
    OkButton, CancelButton, HelpButton,
  };

  explicit FileWizardWindow(const FileWizardTexts& texts);

  int Init() override;
  int Kill() override;
  int OnFieldEvent() override;
  int OnAccepted() override;
  int OnNewSelection() override;
  int OnWindowEvent() override;

 protected:
  // "&OK": true when the wizard is done (it then closes), false to leave it open.
  virtual bool OnOk() = 0;

  // The file name entered, without blanks before or after it.
  std::string EnteredFile();
  bool DeleteChecked() const { return deleteFlag_ != 0; }
  // A message box with the wizard's title as its caption.
  void Say(const std::string& text, rt::MessageIcon icon = rt::MessageIcon::Exclamation);
  const FileWizardTexts& Texts() const { return texts_; }

 private:
  void LookForFile();

  const FileWizardTexts& texts_;
  rt::String<255> fileName_;
  rt::Byte deleteFlag_;
  WizardWindowParts parts_;
};
