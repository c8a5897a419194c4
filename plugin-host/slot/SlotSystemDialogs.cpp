/*
 * Shows the slot's questions and messages with the framework's own windows. Both file choosers set
 * up their kind of dialog and share one helper that runs it and hands back the path. The owner
 * window is asked for anew at each call, so it can change between dialogs.
 */
#include "plugin-host/slot/SlotSystemDialogs.h"

#include <memory>

#include "gui/dialogs/FileDialogWindow.h"
#include "gui/dialogs/MessageBox.h"
#include "plugin-host/AudioPluginIOWindow.h"

namespace Wexel::Audio::PluginHost {

namespace {

// Writes path only when a file was chosen; after a cancel the caller's string is as before.
bool RunFileDialog(GUI::Dialogs::CFileDialog& dialog, GUI::NativeHandle owner, const std::string& title,
                   const std::string& filterName, const std::string& pattern, const std::string& initial,
                   std::string& path) {
  dialog.SetTitle(title.c_str());
  // An empty pattern adds no file type, so the dialog gets no filter from here.
  if (!pattern.empty()) dialog.AddFileType(filterName.c_str(), pattern.c_str());
  // A path ending in a separator names the folder to open in.
  if (!initial.empty()) dialog.SetInitialFile(initial.c_str());
  char* result = nullptr;
  const bool chosen = dialog.Run(owner, result);
  // The dialog hands over an allocated array; taking it before the test frees it on every way out.
  std::unique_ptr<char[]> owned(result);
  if (!chosen || !owned) return false;
  path = owned.get();
  return true;
}

}  // namespace

bool CSystemSlotDialogs::ChooseFile(const std::string& title, const std::string& filterName,
                                    const std::string& pattern, const std::string& initial,
                                    std::string& path) {
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.SetFileMustExist(true);
  // A VST3 plug-in is a bundle folder here.
  dialog.SetChoosesBundles(true);
  // An empty std::function throws when called, so it is tested first, and 0 stands for no owner.
  return RunFileDialog(dialog, m_owner ? m_owner() : 0, title, filterName, pattern, initial, path);
}

bool CSystemSlotDialogs::ChooseSaveFile(const std::string& title, const std::string& filterName,
                                        const std::string& pattern, const std::string& defaultExtension,
                                        const std::string& initial, std::string& path) {
  GUI::Dialogs::CFileSaveDialog dialog;
  // A save may name a file that does not exist yet.
  dialog.SetFileMustExist(false);
  if (!defaultExtension.empty()) dialog.SetDefaultExtension(defaultExtension.c_str());
  return RunFileDialog(dialog, m_owner ? m_owner() : 0, title, filterName, pattern, initial, path);
}

bool CSystemSlotDialogs::EditIOMap(const std::string& title, CAudioPluginIOEditor& editor) {
  CAudioPluginIOWindow window(editor);
  window.SetTitle(title.c_str());
  // Blocks until the window closes; the window works on the caller's editor, which has to outlive
  // the call.
  return window.DoModal(m_owner ? m_owner() : 0);
}

void CSystemSlotDialogs::ShowMessage(Icon icon, const std::string& title, const std::string& text) {
  const GUI::NativeHandle owner = m_owner ? m_owner() : 0;
  switch (icon) {
    case kInformation:
      // The box functions take the text before the title, the reverse of this method's own order.
      GUI::ShowInfoMessageBox(owner, text.c_str(), title.c_str());
      break;
    case kWarning:
      GUI::ShowWarningMessageBox(owner, text.c_str(), title.c_str());
      break;
    case kError:
      GUI::ShowErrorMessageBox(owner, text.c_str(), title.c_str());
      break;
  }
}

}  // namespace Wexel::Audio::PluginHost
