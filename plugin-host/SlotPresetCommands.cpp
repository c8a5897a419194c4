// The slot's preset file commands: the hosted plug-in's own preset files, chosen in a dialog that
// starts on the last one while it exists.
#include "core/FileUtilities.h"
#include "plugin-host/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

namespace {

// Where a preset dialog starts: the last file while it exists, else the format's folder.
std::string StartingPoint(const std::string& last, const Plugin::IPresetFileFormat& format) {
  // The remembered path counts only while its file exists. A file deleted since then leads to the
  // format's folder, which may be empty.
  if (!last.empty() && System::FileExists(last.c_str())) return last;
  std::string folder = format.GetPresetFolder();
  // "/Presets" becomes "/Presets/", marking it as a folder. An empty folder stays empty, since a
  // lone "/" would name the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// "*.fxp;*.fxb" gives "fxp".
std::string DefaultExtension(const std::string& patterns) {
  // Without a ';', find gives npos and substr takes the whole text, so a single pattern works like
  // a list.
  std::string first = patterns.substr(0, patterns.find(';'));
  for (std::size_t at = first.find("*."); at != std::string::npos; at = first.find("*.")) first.erase(at, 2);
  return first;
}

}  // namespace

// The path is remembered only after the plug-in has taken the file, so a file that failed is not
// where the next dialog starts.
void CLoadAudioPluginAction::LoadPresetFile() {
  Plugin::IAudioPlugin* plugin = PluginValueOf(m_constProperty) ? GetBoundPlugin() : nullptr;
  Plugin::IPresetFileLoader* loader = plugin ? plugin->GetPresetFileLoader() : nullptr;
  if (!loader || !m_dialogs) return;
  const std::string patterns = loader->GetPresetFilePatterns();
  std::string path;
  if (!m_dialogs->ChooseFile("Open Preset File", patterns, patterns, StartingPoint(m_lastPresetPath, *loader),
                             path))
    return;
  bool loaded = false;
  // The dialog has closed by now, so the user's choice is not waited for inside Locked.
  Locked(m_guiLock, [&] { loaded = loader->LoadFile(path.c_str()); });
  if (loaded)
    m_lastPresetPath = path;
  else
    m_dialogs->ShowMessage(ISlotDialogs::kError, "Error Loading the Preset",
                           "Could not load the preset file:\n" + path);
}

// Shares m_lastPresetPath with LoadPresetFile, so a saved preset is where the next open dialog
// starts, and the other way round.
void CLoadAudioPluginAction::SavePresetFileAs() {
  Plugin::IAudioPlugin* plugin = PluginValueOf(m_constProperty) ? GetBoundPlugin() : nullptr;
  Plugin::IPresetFileSaver* saver = plugin ? plugin->GetPresetFileSaver() : nullptr;
  if (!saver || !m_dialogs) return;
  const std::string patterns = saver->GetPresetFilePatterns();
  std::string path;
  if (!m_dialogs->ChooseSaveFile("Save Preset File", patterns, patterns, DefaultExtension(patterns),
                                 StartingPoint(m_lastPresetPath, *saver), path))
    return;
  bool saved = false;
  Locked(m_guiLock, [&] { saved = saver->SaveFile(path.c_str()); });
  if (saved)
    m_lastPresetPath = path;
  else
    m_dialogs->ShowMessage(ISlotDialogs::kError, "Error Saving the Preset",
                           "Could not save the preset file:\n" + path);
}

}  // namespace Wexel::Audio::PluginHost
