/*
 * Points a skin GUI at a hosted plug-in by filling one connection record with pointers into that
 * plug-in and handing it to the base class, so the plug-in must stay alive until it is replaced or
 * cleared.
 */
#include "plugin/gui/GenericPluginEditor.h"

namespace Wexel::Audio::Plugin {

CGenericPluginEditor::CGenericPluginEditor(IAudioPlugin* plugin, std::unique_ptr<ISkinHostWindow> host,
                                           IControllerDialogs* dialogs)
    : CAudioPluginSkinGUI(std::move(host), dialogs) {
  // A hosted plug-in's values change without telling: the skin polls them.
  SetValuePolling(true);
  SetEditedPlugin(plugin);
}

// Disconnects while m_record still exists, since members are destroyed before the base class that
// was given its address.
CGenericPluginEditor::~CGenericPluginEditor() { SetConnections(nullptr); }

void CGenericPluginEditor::SetEditedPlugin(IAudioPlugin* plugin) {
  if (plugin == m_plugin) return;
  m_plugin = plugin;
  if (!plugin) {
    SetConnections(nullptr);
    return;
  }
  IAudioProcessor& processor = plugin->GetAudioProcessor();
  m_record = CGUIConnections();
  GUIConnectionEntries& entries = m_record.Entries();
  entries.productInfo = &plugin->GetProductInfo();
  entries.processInfo = &processor.GetProcessInfo();
  entries.inputParams = &processor.GetParams();
  SetConnections(&m_record);
}

}  // namespace Wexel::Audio::Plugin
