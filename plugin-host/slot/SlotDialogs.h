// The file dialogs and message boxes a hosted-plug-in slot's commands show; tests give their own.
#pragma once

#include <string>

#include "plugin-host/AudioPluginIOEditor.h"

namespace Wexel::Audio::PluginHost {

// Each runs its own modal loop.
class ISlotDialogs {
 public:
  enum Icon { kInformation, kWarning, kError };
  // False when cancelled; the file must exist. initial: the folder to start in, or a file to start
  // on. A filter without a pattern is not offered.
  virtual bool ChooseFile(const std::string& title, const std::string& filterName, const std::string& pattern,
                          const std::string& initial, std::string& path) = 0;
  // The same for a file to write; a name typed without an extension takes defaultExtension.
  virtual bool ChooseSaveFile(const std::string& title, const std::string& filterName,
                              const std::string& pattern, const std::string& defaultExtension,
                              const std::string& initial, std::string& path) {
    (void)title, (void)filterName, (void)pattern, (void)defaultExtension, (void)initial, (void)path;
    return false;
  }
  virtual void ShowMessage(Icon icon, const std::string& title, const std::string& text) = 0;
  // Runs the I/O window over the editor's map; true when it closed with "Ok".
  virtual bool EditIOMap(const std::string& title, CAudioPluginIOEditor& editor) {
    (void)title;
    (void)editor;
    return false;
  }
  virtual ~ISlotDialogs() = default;
};

}  // namespace Wexel::Audio::PluginHost
