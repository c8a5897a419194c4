// The slot's commands on the hosted plug-in's files: loading a module chosen in a dialog into the
// slot, pointing a missing plug-in at its module again, emptying the slot, and loading and saving
// the plug-in's own preset files.
#pragma once

#include <string>

#include "plugin-host/slot/SlotObjects.h"

namespace Wexel::Audio::PluginHost {

class CLoadAudioPluginAction;

class CSlotPluginFiles {
 public:
  // action: what puts a value into the slot (its loading watched, its editor shown).
  CSlotPluginFiles(CSlotObjects& slot, CLoadAudioPluginAction& action) : m_slot(slot), m_action(action) {}
  CSlotPluginFiles(const CSlotPluginFiles&) = delete;
  CSlotPluginFiles& operator=(const CSlotPluginFiles&) = delete;

  // The folders the load commands start in when the skin names none, ';'-separated.
  void SetDefaultFolders(const std::string& vst2, const std::string& vst3) {
    m_defaultVST2Folders = vst2;
    m_defaultVST3Folders = vst3;
  }
  // Chooses a module file and puts a value read by the property's loader for its extension into
  // the slot; a path without an extension loads nothing.
  void LoadPluginFile(const std::string& folder, const std::string& pattern, const std::string& kind);
  void LoadVST();
  void LoadVST3();
  void RemovePlugin();
  // The first VST2 folder: the skin's list, else the default one.
  std::string VST2Folder() const;
  // Points a missing VST2 or VST3 plug-in at its module again: the dialog comes back after each
  // module that does not hold it, until one does or the user cancels.
  void RelocatePlugin(bool vst3);
  // The hosted plug-in's own preset files, through its loader and saver; a failure is reported and
  // leaves the last preset file as it was. The dialogs start on the last file while it exists.
  void LoadPresetFile();
  void SavePresetFileAs();
  const std::string& GetLastPresetPath() const noexcept { return m_lastPresetPath; }
  // Another plug-in came into the slot.
  void ForgetLastPreset() { m_lastPresetPath.clear(); }

 private:
  CSlotObjects& m_slot;
  CLoadAudioPluginAction& m_action;
  std::string m_defaultVST2Folders, m_defaultVST3Folders;
  std::string m_lastPresetPath;
};

}  // namespace Wexel::Audio::PluginHost
