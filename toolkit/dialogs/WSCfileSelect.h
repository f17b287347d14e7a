// The file dialog: a folder field, the folder's list and a file-name field
// above OK and Cancel.
//
// "dirName" is the folder it shows ("C:" is the user's home folder); it
// keeps the folder it showed last between popups. "fileName" is the text of
// the file-name field alone. No name is ever changed: a file picked in the
// list is that file, whatever its name holds (spaces at either end,
// backslashes), and typed text is taken as typed, with "/" alone separating
// folders and a leading "~" standing for the home folder. The name field
// keeps one line of what comes in, as the input fields do (oneline_qt.h).
// OK ends the dialog with 1 only when the field holds a name, which blanks
// alone are not: a selected folder, or an existing folder typed into the
// field, is opened instead. A path typed into the field ("/home/me/a.txt",
// "notes/a.txt", "~/a.txt") and confirmed makes its folder the dialog's
// folder and the rest the name, also when that folder does not exist (the
// program then fails to open the file, and says so).
// Every text crossing to the program is Shift_JIS; a name Shift_JIS cannot
// hold is listed but cannot be picked, and a folder it cannot hold crosses
// as a path that opens nothing (see winpath.h).
#pragma once
#include <string>

#include "WSCbaseDialog.h"

class WSCfileSelect : public WSCbaseDialog {
 public:
  WSCfileSelect(WSCbase* parent, const char* instanceName);
  ~WSCfileSelect() override;
  const char* getClassName() const override { return "WSCfileSelect"; }

  // The chosen path: the dialog's folder, "/" and the file name (the name
  // alone when there is no folder). The text lives in a buffer that the next
  // call overwrites.
  char* getFileName();

 protected:
  void buildContent() override;
  void aboutToRun() override;
  void okPressed() override;

 private:
  struct Chooser;

  void setFolder(const std::string& folder);
  void showFolder(const std::string& folder);
  void listFolder();
  void openEntry(int row);
  void acceptName();
  void folderTyped();
  std::string nameField() const;     // file-system (UTF-8) text of the name field
  void setNameField(const std::string& name);
  std::string fileNameSjis() const;  // the "fileName" property

  Chooser* chooser_ = nullptr;
  std::string folder_;       // file-system path, absolute; empty until known
  std::string pendingName_;  // the name while there is no window yet
  std::string path_;         // getFileName()'s buffer
};
