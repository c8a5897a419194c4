/*
 * Gives GUI actions a single replaceable route to dialogs, message boxes, program launching and
 * the clipboard. Callers ask GetGuiActionServices, which returns the installed implementation or
 * else a desktop one created on first use.
 */
#include "appengine/skinui/actions/GuiActionServices.h"

#include <memory>

#include "core/SpecialFolders.h"
#include "gui/dialogs/FileDialogWindow.h"
#include "platform/Process.h"

namespace Wexel::AppEngine::GUIActions {

namespace {

class CDesktopServices : public IGuiActionServices {
 public:
  bool RunFileDialog(const CFileDialogRequest& request, std::string& path) override {
    GUI::Dialogs::CFileOpenDialog open;
    GUI::Dialogs::CFileSaveDialog save;
    // Only one of the two dialogs is run. The cast gives both branches the common base type,
    // without which the conditional would not compile.
    GUI::Dialogs::CFileDialog& dialog = request.save ? static_cast<GUI::Dialogs::CFileDialog&>(save) : open;
    dialog.SetTitle(request.title.c_str());
    dialog.AddFileType(request.fileTypes.c_str(), request.fileTypes.c_str());
    // Empty fields are not passed on, so the dialog keeps its own defaults for them.
    if (!request.initialDirectory.empty()) dialog.SetInitialDirectory(request.initialDirectory.c_str());
    if (!request.initialFile.empty()) dialog.SetInitialFile(request.initialFile.c_str());
    if (!request.defaultExtension.empty()) dialog.SetDefaultExtension(request.defaultExtension.c_str());
    dialog.SetFileMustExist(request.fileMustExist);
    return Take(dialog.Run(0, m_result), path);
  }
  bool RunFolderDialog(const std::string& initialDirectory, std::string& path) override {
    GUI::Dialogs::CFolderSelectDialog dialog;
    if (!initialDirectory.empty()) dialog.SetInitialDirectory(initialDirectory.c_str());
    return Take(dialog.Run(0, m_result), path);
  }
  int ShowMessageBox(const GUI::MessageBoxRequest& request) override { return GUI::ShowMessageBox(request); }
  bool OpenWithDefaultProgram(const std::string& target) override {
    return System::ShellOpen(target.c_str(), nullptr);
  }
  bool StartProgram(const std::string& program, const std::string& argument) override {
    if (program.empty()) return false;
    std::vector<std::string> argv{program};
    // The argument stays one argv entry even when it contains spaces, and an empty one adds no
    // entry.
    if (!argument.empty()) argv.push_back(argument);
    return Platform::SpawnDetached(argv);
  }
  System::IClipboard& GetClipboard() override { return System::CClipboard::Instance(); }

 private:
  // Run has finished before this body starts, so m_result already holds its answer. The buffer is
  // owned here and freed on every path, and path changes only when a choice was made.
  bool Take(bool chosen, std::string& path) {
    const std::unique_ptr<char[]> result(m_result);
    // Cleared so that a later call cannot free the same buffer again.
    m_result = nullptr;
    if (!chosen || !result) return false;
    path = result.get();
    return true;
  }
  char* m_result = nullptr;
};

// Not owned; null selects the desktop services.
IGuiActionServices* g_services = nullptr;

}  // namespace

IGuiActionServices& GetDefaultGuiActionServices() {
  static CDesktopServices services;
  return services;
}

IGuiActionServices& GetGuiActionServices() {
  return g_services ? *g_services : GetDefaultGuiActionServices();
}

// Returns the earlier pointer so a caller can restore it, and null restores the default. The
// installed object must outlive its use.
IGuiActionServices* SetGuiActionServices(IGuiActionServices* services) {
  IGuiActionServices* previous = g_services;
  g_services = services;
  return previous;
}

void ShowActionError(const char* text, const char* title) {
  GUI::MessageBoxRequest request;
  request.text = text;
  request.title = title;
  request.style = GUI::MessageBoxStyle::Error;
  request.buttons[0] = "OK";
  request.buttonCount = 1;
  GetGuiActionServices().ShowMessageBox(request);
}

}  // namespace Wexel::AppEngine::GUIActions
