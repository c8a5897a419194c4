// The editor of a hosted plug-in that has none of its own: a second skin GUI object, bound to
// that plug-in's description, process information and parameters, with the skin the slot names.
#pragma once

#include "plugin/PluginEditor.h"
#include "plugin/gui/AudioPluginSkinGUI.h"

namespace Wexel::Audio::Plugin {

class CGenericPluginEditor : public CAudioPluginSkinGUI, public IHostedPluginEditor {
 public:
  // The parts as those of the skin GUI; null ones take the real ones.
  explicit CGenericPluginEditor(IAudioPlugin* plugin, std::unique_ptr<ISkinHostWindow> host = nullptr,
                                IControllerDialogs* dialogs = nullptr);
  ~CGenericPluginEditor() override;

  void SetEditedPlugin(IAudioPlugin* plugin) override;
  void SetSkinFilePath(const std::string& path) override { CAudioPluginSkinGUI::SetSkinFilePath(path); }
  IPluginEditor& GetPluginEditor() override { return m_editor; }
  IAudioPlugin* GetEditedPlugin() const noexcept { return m_plugin; }

 private:
  CPluginEditor m_editor{*this};
  IAudioPlugin* m_plugin = nullptr;
  // Kept while connected: a connection put off behind an open dialog reads it later.
  CGUIConnections m_record;
};

}  // namespace Wexel::Audio::Plugin
