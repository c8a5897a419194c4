// The context menu of one control or one preset-change trigger: learn a MIDI controller,
// forget it, switch host automation (outputs) and open the setup or settings dialogs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/CaptureObject.h"
#include "core/Command.h"
#include "core/Value.h"
#include "gui/dialogs/Menu.h"
#include "plugin/gui/MIDILearners.h"

namespace Wexel::Audio::Plugin {

// Shows the menu at the mouse over the owner window; the chosen item's position or -1.
using SetupMenuRunner = std::function<int(GUI::CPopupMenu& menu)>;

class CMIDIAutomSetupCommand : public virtual Core::ICommand {
 public:
  struct CParts {
    IMIDICCSetting* setting = nullptr;
    IConstMIDICCMessage* lastMessage = nullptr;
    // The skin's interactive edit around the menu.
    Core::ICapture* capture = nullptr;
    // The preset's input- or output-uses-defaults value; may be null.
    Core::TIValue<bool>* usesDefaults = nullptr;
    bool output = false;
    // Runs the skin's plug-in change handlers after a change of the setting.
    Core::ICommand* refresh = nullptr;
    // Opens the preset settings dialog on this control's page.
    Core::ICommand* settings = nullptr;
    // Shows the control's setup dialog at the mouse; none: the item does nothing.
    std::function<void()> showSetupDialog;
  };
  CMIDIAutomSetupCommand(CParts parts, SetupMenuRunner run);
  CMIDIAutomSetupCommand(const CMIDIAutomSetupCommand&) = delete;
  CMIDIAutomSetupCommand& operator=(const CMIDIAutomSetupCommand&) = delete;
  ~CMIDIAutomSetupCommand() override;

  void Execute() override;
  bool IsLearning() const noexcept { return m_learner != nullptr; }

 private:
  void Choose(int item);
  void UsesDefaultsOff();

  CParts m_parts;
  SetupMenuRunner m_run;
  std::unique_ptr<CMIDILearner> m_learner;
};

class CMIDITriggerSetupCommand : public virtual Core::ICommand {
 public:
  struct CParts {
    IMIDIActionTriggerSetting* trigger = nullptr;
    IConstMIDICCMessage* lastMessage = nullptr;
    // "Next Preset" or "Previous Preset".
    std::string name;
    Core::ICapture* capture = nullptr;
    Core::ICommand* refresh = nullptr;
    std::function<void()> showSetupDialog;
  };
  CMIDITriggerSetupCommand(CParts parts, SetupMenuRunner run);
  CMIDITriggerSetupCommand(const CMIDITriggerSetupCommand&) = delete;
  CMIDITriggerSetupCommand& operator=(const CMIDITriggerSetupCommand&) = delete;
  ~CMIDITriggerSetupCommand() override;

  void Execute() override;
  bool IsLearning() const noexcept { return m_learner != nullptr; }

 private:
  CParts m_parts;
  SetupMenuRunner m_run;
  std::unique_ptr<CMIDITriggerLearner> m_learner;
};

}  // namespace Wexel::Audio::Plugin
