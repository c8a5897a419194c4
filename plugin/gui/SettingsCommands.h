// The commands that open the settings dialog for the current preset or for the global
// settings and apply what the user confirmed, and the two that copy controller settings
// between the preset and the global settings. The dialog always edits copies: "Cancel"
// changes nothing but the remembered dialog layout.
#pragma once

#include <memory>
#include <string>

#include "core/TimerProvider.h"
#include "gui/windowing/NativeTypes.h"
#include "plugin/GUIConnections.h"
#include "plugin/gui/PluginSettingsDialog.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::Audio::Plugin {

// What the commands need of the editor controller.
class ISettingsCommandsHost {
 public:
  // 0 while the editor has no window.
  virtual GUI::NativeHandle GetOwnerWindow() = 0;
  // Refreshes the last controller message the dialog learns from.
  virtual System::ITimerProvider* GetTimerProvider() = 0;
  virtual bool IsSkinFileChoiceShown() = 0;
  virtual bool UsesDefaultSkin() = 0;
  virtual std::string GetSkinFilePath() = 0;
  virtual std::string GetFactoryDefaultSkinPath() = 0;
  // Takes the preset's skin choice; the path is loaded when it differs from the skin
  // file and a window exists.
  virtual void ApplySkinChoice(bool useDefault, const std::string& path) = 0;
  // The global skin changed while the preset follows it: load that path.
  virtual void LoadGlobalSkin(const std::string& path) = 0;
  virtual void MarkPresetModified() = 0;
  virtual void RecordHistoryStep() = 0;
  virtual void NotifyValuesChanged() = 0;
  // Runs the dialog over the values (the caller keeps its layout in state); true for "Ok".
  virtual bool RunSettingsDialog(CPluginSettingsValues& values, const std::string& title,
                                 Serialization::CXmlDataObject& state, int tab) = 0;
  virtual ~ISettingsCommandsHost() = default;
};

// The dialog as the controller shows it: created over the owner, titled, centred,
// its layout restored, the tab selected when not negative, run, its layout saved.
bool RunPluginSettingsDialog(CPluginSettingsValues& values, const std::string& title,
                             Serialization::CXmlDataObject& state, int tab, GUI::NativeHandle owner,
                             bool skinFileChoiceShown);

class CSettingsCommands {
 public:
  explicit CSettingsCommands(ISettingsCommandsHost& host) : m_host(host) {}

  // Borrowed while connected; null disconnects.
  void SetConnections(const IPluginGUIConnections* connections) noexcept { m_connections = connections; }

  // tab -1: the remembered tab; 1 "Control Input"; 2 "Control Output".
  void OpenPresetSettings(int tab);
  void OpenGlobalSettings();
  void UseGlobalControlSettings();
  void SaveAsGlobalControlSettings();
  void SetInputUsesDefaults(bool uses);
  void SetOutputUsesDefaults(bool uses);

 private:
  std::string Title(const char* form) const;
  // The parameters and the setting copies the dialog edits, with the last message.
  struct CEditCopies;
  bool Prepare(CEditCopies& copies, IMIDIController& midi, System::ITimerProvider& timers) const;

  ISettingsCommandsHost& m_host;
  const IPluginGUIConnections* m_connections = nullptr;
  std::unique_ptr<Serialization::CXmlDataObject> m_presetDialogState =
      std::make_unique<Serialization::CXmlDataObject>("SettingsDialog");
  std::unique_ptr<Serialization::CXmlDataObject> m_globalDialogState =
      std::make_unique<Serialization::CXmlDataObject>("SettingsDialog");
};

}  // namespace Wexel::Audio::Plugin
