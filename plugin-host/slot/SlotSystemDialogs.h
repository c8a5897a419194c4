// The slot's dialogs as the user sees them: the framework's file dialogs and message boxes over
// the skin's window.
#pragma once

#include <functional>

#include "gui/windowing/NativeTypes.h"
#include "plugin-host/slot/SlotDialogs.h"

namespace Wexel::Audio::PluginHost {

class CSystemSlotDialogs : public ISlotDialogs {
 public:
  // owner: the window the dialogs stand over at the time they open (0: none).
  explicit CSystemSlotDialogs(std::function<GUI::NativeHandle()> owner) : m_owner(std::move(owner)) {}

  bool ChooseFile(const std::string& title, const std::string& filterName, const std::string& pattern,
                  const std::string& initial, std::string& path) override;
  bool ChooseSaveFile(const std::string& title, const std::string& filterName, const std::string& pattern,
                      const std::string& defaultExtension, const std::string& initial,
                      std::string& path) override;
  void ShowMessage(Icon icon, const std::string& title, const std::string& text) override;
  bool EditIOMap(const std::string& title, CAudioPluginIOEditor& editor) override;

 private:
  std::function<GUI::NativeHandle()> m_owner;
};

}  // namespace Wexel::Audio::PluginHost
