// What the settings commands ask of the editor controller, answered from its parts.
#pragma once

#include "plugin/gui/AudioPluginSkinGUI.h"

namespace Wexel::Audio::Plugin {

// Answers the settings commands by passing each request to the part of the owning controller that
// holds the matter: window host, connection options, skin choice, modified flag, presets or value
// events. It keeps no state of its own beyond a borrowed reference, so the owner must outlive it
// and each answer is as current as the part asked.
class CAudioPluginSkinGUI::CSettingsHost : public ISettingsCommandsHost {
 public:
  explicit CSettingsHost(CAudioPluginSkinGUI& owner) : m_owner(owner) {}
  GUI::NativeHandle GetOwnerWindow() override {
    // The handle is asked for only once the window exists; until then callers get 0.
    return m_owner.m_host->IsCreated() ? m_owner.m_host->GetHandle() : 0;
  }
  System::ITimerProvider* GetTimerProvider() override { return &m_owner.m_host->GetTimers(); }
  bool IsSkinFileChoiceShown() override { return m_owner.m_connections.GetOptions().skinSelectionShown; }
  bool UsesDefaultSkin() override { return m_owner.m_choice.UsesDefaultSkin(); }
  std::string GetSkinFilePath() override { return m_owner.m_choice.GetSkinFilePath(); }
  std::string GetFactoryDefaultSkinPath() override;
  void ApplySkinChoice(bool useDefault, const std::string& path) override {
    m_owner.m_choice.ApplySettingsChoice(useDefault, path);
  }
  // Loading a global skin is the settings choice with useDefault fixed to true.
  void LoadGlobalSkin(const std::string& path) override { m_owner.m_choice.ApplySettingsChoice(true, path); }
  void MarkPresetModified() override { m_owner.m_modified.Set(true); }
  void RecordHistoryStep() override { m_owner.m_presets.RecordHistoryStep(); }
  void NotifyValuesChanged() override { m_owner.m_valueChangeEvents.Notify(); }
  bool RunSettingsDialog(CPluginSettingsValues& values, const std::string& title,
                         Serialization::CXmlDataObject& state, int tab) override;

 private:
  CAudioPluginSkinGUI& m_owner;
};

}  // namespace Wexel::Audio::Plugin
