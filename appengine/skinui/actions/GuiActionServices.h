// What the GUI actions ask of the desktop: file and folder dialogs, message boxes,
// opening addresses and folders, starting a skin's program and the clipboard. One
// process-wide instance over the framework's dialogs and the shell; tests install
// one that records and answers by script.
#pragma once

#include <string>

#include "core/Clipboard.h"
#include "gui/dialogs/MessageBox.h"

namespace Wexel::AppEngine::GUIActions {

struct CFileDialogRequest {
  bool save = false;
  std::string title;
  // Patterns separated by ';', shown as the only filter's description too.
  std::string fileTypes;
  std::string initialDirectory;
  std::string initialFile;
  // Without the dot; empty for none.
  std::string defaultExtension;
  bool fileMustExist = true;
};

class IGuiActionServices {
 public:
  // True when the user chose a path.
  virtual bool RunFileDialog(const CFileDialogRequest& request, std::string& path) = 0;
  virtual bool RunFolderDialog(const std::string& initialDirectory, std::string& path) = 0;
  // The index of the button pressed (0 to 3), or -1.
  virtual int ShowMessageBox(const GUI::MessageBoxRequest& request) = 0;
  // An http or https address or an absolute local path, with the desktop's default program.
  virtual bool OpenWithDefaultProgram(const std::string& target) = 0;
  // Starts the program with the argument (none when empty), never through a shell.
  virtual bool StartProgram(const std::string& program, const std::string& argument) = 0;
  virtual System::IClipboard& GetClipboard() = 0;
  virtual ~IGuiActionServices() = default;
};

// The framework's dialogs, message boxes, shell open and clipboard.
IGuiActionServices& GetDefaultGuiActionServices();
// The instance the actions use.
IGuiActionServices& GetGuiActionServices();
// Null restores the default; returns the one it replaces. Not owned.
IGuiActionServices* SetGuiActionServices(IGuiActionServices* services);

// An error box with one OK button, through the services.
void ShowActionError(const char* text, const char* title);

}  // namespace Wexel::AppEngine::GUIActions
