/*
 * Puts the editor's message boxes and file choosers on screen through the GUI layer and can end
 * them from outside. ChooseFile sets up a save or an open dialog from one description and writes
 * the path only when it returns true. CloseOpen finds windows by their owner, so a box shown with
 * owner 0 is out of its reach.
 */
#include "plugin/gui/ControllerDialogs.h"

#include <memory>

#include "gui/dialogs/FileDialogWindow.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"

namespace Wexel::Audio::Plugin {

void CSystemControllerDialogs::ShowError(GUI::NativeHandle owner, const char* text, const char* title) {
  GUI::ShowErrorMessageBox(owner, text, title);
}

void CSystemControllerDialogs::ShowInfo(GUI::NativeHandle owner, const char* text, const char* title) {
  GUI::ShowInfoMessageBox(owner, text, title);
}

bool CSystemControllerDialogs::ChooseFile(GUI::NativeHandle owner, const CFileChoice& choice,
                                          std::string& path) {
  std::unique_ptr<GUI::Dialogs::CFileDialog> dialog;
  if (choice.saving) {
    dialog = std::make_unique<GUI::Dialogs::CFileSaveDialog>();
  } else {
    dialog = std::make_unique<GUI::Dialogs::CFileOpenDialog>();
  }
  dialog->SetTitle(choice.title.c_str());
  dialog->AddFileType(choice.filterDescription.c_str(), choice.pattern.c_str());
  if (!choice.initialFile.empty()) dialog->SetInitialFile(choice.initialFile.c_str());
  if (!choice.defaultExtension.empty()) dialog->SetDefaultExtension(choice.defaultExtension.c_str());
  char* result = nullptr;
  const bool chosen = dialog->Run(owner, result);
  // Takes over the array before the early return, so it is freed with delete[] on a cancelled run
  // too.
  std::unique_ptr<char[]> owned(result);
  if (!chosen || !owned) return false;
  path = owned.get();
  return true;
}

// The boxes and dialogs are top-level windows owned by the editor's window, the menus pop-ups
// owned by it: a modal loop ends once its window is gone.
void CSystemControllerDialogs::CloseOpen(GUI::NativeHandle owner) {
  if (owner == 0) return;
  // Child windows are skipped, which leaves the top-level boxes and pop-ups.
  for (GUI::NativeHandle owned : GUI::GetOwnedNativeWindows(owner))
    if (!GUI::IsChildWindow(owned)) GUI::DestroyNativeWindow(owned);
}

}  // namespace Wexel::Audio::Plugin
