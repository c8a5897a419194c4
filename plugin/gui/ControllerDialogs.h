// The modal boxes and file dialogs the editor controller shows, behind one interface so
// that the fallback sequences can be run with scripted answers.
#pragma once

#include <string>

#include "gui/windowing/NativeTypes.h"

namespace Wexel::Audio::Plugin {

struct CFileChoice {
  std::string title;
  std::string filterDescription;
  std::string pattern;
  // Empty: the dialog's own starting point.
  std::string initialFile;
  // Without the dot; only for saving.
  std::string defaultExtension;
  bool saving = false;
};

class IControllerDialogs {
 public:
  // owner 0: no owner.
  virtual void ShowError(GUI::NativeHandle owner, const char* text, const char* title) = 0;
  virtual void ShowInfo(GUI::NativeHandle owner, const char* text, const char* title) = 0;
  // True with the chosen path; false when cancelled.
  virtual bool ChooseFile(GUI::NativeHandle owner, const CFileChoice& choice, std::string& path) = 0;
  // Ends every box, dialog and menu open over the owner; their loops return.
  virtual void CloseOpen(GUI::NativeHandle owner) = 0;
  virtual ~IControllerDialogs() = default;
};

// The windowing layer's message boxes and file dialogs.
class CSystemControllerDialogs : public IControllerDialogs {
 public:
  void ShowError(GUI::NativeHandle owner, const char* text, const char* title) override;
  void ShowInfo(GUI::NativeHandle owner, const char* text, const char* title) override;
  bool ChooseFile(GUI::NativeHandle owner, const CFileChoice& choice, std::string& path) override;
  void CloseOpen(GUI::NativeHandle owner) override;
};

}  // namespace Wexel::Audio::Plugin
