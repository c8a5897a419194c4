// The editor controller's main menu, About box and settings commands.
#include "appengine/skinui/SkinAboutDialog.h"
#include "core/FileUtilities.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin/gui/ControllerSettingsHost.h"
#include "plugin/gui/MainMenu.h"

namespace Wexel::Audio::Plugin {

std::string CAudioPluginSkinGUI::CSettingsHost::GetFactoryDefaultSkinPath() {
  std::string path;
  m_owner.m_choice.GetFactoryDefaultSkinPath(path);
  return path;
}

bool CAudioPluginSkinGUI::CSettingsHost::RunSettingsDialog(CPluginSettingsValues& values,
                                                           const std::string& title,
                                                           Serialization::CXmlDataObject& state, int tab) {
  bool ok = false;
  const GUI::NativeHandle owner = GetOwnerWindow();
  const bool shown = IsSkinFileChoiceShown();
  // Host calls during the dialog's loop wait until it returns.
  m_owner.m_dialogs.RunLoop([&] { ok = RunPluginSettingsDialog(values, title, state, tab, owner, shown); });
  return ok;
}

void CAudioPluginSkinGUI::AddSettingsActions() {
  m_settingsHost = std::make_unique<CSettingsHost>(*this);
  m_settings = std::make_unique<CSettingsCommands>(*m_settingsHost);
  AddAsyncAction("Preset Settings...", [this] { m_settings->OpenPresetSettings(-1); });
  AddAsyncAction("Global Settings...", [this] { m_settings->OpenGlobalSettings(); });
  AddAction("Use Global Control Settings", [this] { m_settings->UseGlobalControlSettings(); });
  AddAction("Save As Global Control Settings", [this] { m_settings->SaveAsGlobalControlSettings(); });
  AddAsyncAction("About", [this] { DisplayAbout(); });
}

void CAudioPluginSkinGUI::OpenMainMenu() {
  if (!m_host->IsCreated()) return;
  CMainMenuParts parts;
  if (m_connections.GetPresetsManager())
    parts.presets = [this](GUI::IMenu& m) { m_presets.AddPresetsMenuItems(m); };
  if (m_connections.GetOptions().skinSelectionShown)
    parts.skins = [this](GUI::IMenu& m) { m_choice.AddSkinMenuItems(m); };
  parts.undo = m_undo.get();
  parts.redo = m_redo.get();
  parts.presetSettings = FindAction("Preset Settings...");
  parts.globalSettings = FindAction("Global Settings...");
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  if (paths && System::FileExists(paths->GetManualFile())) parts.manual = FindAction("User Manual");
  if (paths && *paths->GetLegalFolder() && System::FileExists(paths->GetLegalFolder()))
    parts.legal = FindAction("Legal Information");
  parts.about = FindAction("About");
  if (const auto* product = m_connections.GetProductInfo()) parts.maker = product->GetManufacturer();
  GUI::CPopupMenu menu;
  FillMainMenu(menu, parts);
  m_dialogs.RunLoop([&] { menu.Popup(m_host->GetHandle(), GUI::GetNativeCursorPosition()); });
}

void CAudioPluginSkinGUI::DisplayAbout() {
  const auto* product = m_connections.GetProductInfo();
  const GUI::NativeHandle owner = m_host->IsCreated() ? m_host->GetHandle() : 0;
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  if (paths && *paths->GetAboutFile() && System::FileExists(paths->GetAboutFile())) {
    AppEngine::CGUISkinAboutDialog about(paths->GetAboutFile(),
                                         m_choice.GetSkinZoom() * m_choice.GetHostScale());
    if (product) about.SetProductInfo(*product);
    const std::string name = SkinDisplayName(m_choice.GetSkinFilePath().c_str());
    about.AddVariable("SKIN_NAME", name.empty() ? "No Name" : name.c_str());
    about.AddVariable("SKIN_AUTHOR", "Unknown");
    if (about.Create(owner)) {
      m_dialogs.RunLoop([&] { about.RunModal(); });
      return;
    }
  }
  CAboutInfo info;
  if (product) {
    info.product = product->GetName();
    info.version = product->GetVersion();
    info.maker = product->GetManufacturer();
    info.copyright = product->GetCopyright();
  }
  info.skinSelectionShown = m_connections.GetOptions().skinSelectionShown;
  info.skinName = SkinDisplayName(m_choice.GetSkinFilePath().c_str());
  const std::string title = AboutMessageTitle(info);
  const std::string text = AboutMessageText(info);
  m_dialogs.RunLoop([&] { GUI::ShowInfoMessageBox(owner, text.c_str(), title.c_str()); });
}

}  // namespace Wexel::Audio::Plugin
