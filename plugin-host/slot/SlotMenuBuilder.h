// Builds a slot's menu from the slot's state: the editor, bypass and file commands, the presets,
// the parameter mapping, the MIDI routing and the oversampling submenus. Each item's command
// calls the slot's action.
#pragma once

#include "plugin-host/slot/SlotMenu.h"
#include "plugin-host/slot/SlotObjects.h"

namespace Wexel::Audio::PluginHost {

class CLoadAudioPluginAction;

class CSlotMenuBuilder {
 public:
  // Both borrowed for the build; the commands keep the action.
  CSlotMenuBuilder(CLoadAudioPluginAction& action, const CSlotObjects& slot)
      : m_action(action), m_slot(slot) {}

  // Empty without the plug-in property or the sample rate.
  CSlotMenuItem Build() const;

 private:
  void AddPresets(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const;
  void AddParamsMap(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const;
  void AddMidiInput(CSlotMenuItem& menu) const;
  void AddMidiOutput(CSlotMenuItem& menu) const;
  void AddOversampling(CSlotMenuItem& menu, const IAudioPluginPropertyValue& value) const;

  CLoadAudioPluginAction& m_action;
  const CSlotObjects& m_slot;
};

}  // namespace Wexel::Audio::PluginHost
