/*
 * Runs the slot's file commands, each going from a dialog to a change of the slot's property or a
 * call on the hosted plug-in. Loading a module picks a loader by the file's name, has it read a
 * value and puts that value into the property; relocating repairs a clone of the present value and
 * sets it only once it works. Changes are made under the GUI lock, while the dialogs run outside
 * it. Loading and saving presets share one last path, so each starts where the other left off.
 */
#include "plugin-host/slot/SlotPluginFiles.h"

#include <memory>

#include "appengine/model/RootPathsList.h"
#include "core/FileUtilities.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "plugin-host/PluginActionSupport.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

namespace {

// VST2 modules are shared objects here.
constexpr char kVST2Pattern[] = "*.so";

// The first of ';'-separated folders, normalised; empty for none.
std::string FirstFolder(const std::string& folders) {
  AppEngine::CRootPathsList list;
  list.Split(folders.c_str());
  // Null when the list has no first entry, and a std::string must not be built from null.
  const char* first = list.GetAt(0);
  return first ? first : "";
}

}  // namespace

std::string CSlotPluginFiles::VST2Folder() const {
  // The defaults apply only when the skin has no path object or its value is null.
  const char* skinFolders = m_slot.vstPath ? m_slot.vstPath->GetValue() : nullptr;
  return FirstFolder(skinFolders ? skinFolders : m_defaultVST2Folders);
}

void CSlotPluginFiles::LoadVST() { LoadPluginFile(VST2Folder(), kVST2Pattern, "VST"); }

void CSlotPluginFiles::LoadVST3() { LoadPluginFile(FirstFolder(m_defaultVST3Folders), "*.vst3", "VST3"); }

void CSlotPluginFiles::RelocatePlugin(bool vst3) {
  if (!m_slot.property || !m_slot.dialogs) return;
  const char* type = m_slot.property->GetValue().GetTypeId();
  // The value in the slot has to be of the format asked for; a VST3 value is not offered to the
  // VST2 command, nor the reverse.
  if (!type || std::string(type) != (vst3 ? kVST3ValueClass : kVST2ValueClass)) return;
  // Relocate is tried on a clone, so cancelling or choosing a wrong module leaves the property as
  // it was.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(m_slot.property->GetValue().Clone());
  auto* value = dynamic_cast<CAudioPluginPropertyValue*>(copy.get());
  if (!value) return;
  std::string name;
  value->GetPluginName(name);
  name += " (64-bit)";
  const std::string filter = std::string(vst3 ? "VST3 Plug-In" : "VST Plug-In") + " (64-bit)";
  const std::string folder = vst3 ? FirstFolder(m_defaultVST3Folders) : VST2Folder();
  // Left only by cancelling or by a module that Relocate accepts; each refusal shows a message and
  // opens the dialog again in the same folder.
  for (;;) {
    std::string path;
    if (!m_slot.dialogs->ChooseFile("Locate " + name, filter, vst3 ? "*.vst3" : kVST2Pattern, folder, path))
      return;
    if (value->Relocate(path.c_str())) {
      Locked(m_slot.guiLock, [&] {
        m_slot.property->BeginCapture();
        m_slot.property->SetValue(*value);
        m_slot.property->EndCapture();
      });
      return;
    }
    m_slot.dialogs->ShowMessage(
        ISlotDialogs::kError, "Error Relocating the Plug-In",
        "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.");
  }
}

void CSlotPluginFiles::LoadPluginFile(const std::string& folder, const std::string& pattern,
                                      const std::string& kind) {
  if (!m_slot.property || !m_slot.dialogs) return;
  std::string path;
  if (!m_slot.dialogs->ChooseFile("Open " + kind + " (64-bit)", kind + " Plug-In", pattern, folder, path))
    return;
  const Core::CCharString entry = DataModel::FileFormatEntryName(path.c_str(), "_file_loader");
  if (entry.IsEmpty()) return;
  const Runtime::IClonableNamedObjectsFactory* loaders = m_slot.property->GetInfo().GetMetadataFactory();
  if (!loaders) return;
  const char* id = DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId;
  void* object = loaders->CreateObject(entry.CStr(), id, nullptr);
  // A loader registered for the file's own entry name is preferred, and the general one is the
  // fallback; with neither, the slot stays unchanged.
  if (!object) object = loaders->CreateObject("ANY_file_loader", id, nullptr);
  if (!object) return;
  auto* loader = static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(object);
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader->LoadValue(path.c_str()));
  // The loader goes back to the factory that created it, under the same interface id. The value it
  // returned is owned separately and lives on.
  loaders->DestroyObject(object, id);
  // Nothing in the slot has been touched up to here, so a failed load or a value equal to the
  // present one keeps the assignments and the custom name.
  if (!value || value->Equals(m_slot.property->GetValue())) return;
  // The loader made the value with no settings: it is the slot's to prepare, as its own values.
  auto* made = dynamic_cast<CAudioPluginPropertyValue*>(value.get());
  if (made) m_action.ConnectNewValue(*made);
  // Asked before the value enters the property; the answer decides below whether the editor is
  // shown at once.
  const bool loading = m_action.WatchLoading(*value);
  Locked(m_slot.guiLock, [&] {
    // Assignments name parameters by index, and index 3 of the old plug-in may be something else
    // in the new one, so they are cleared before the value changes.
    m_action.ApplyParameterAssignment(-1);
    if (m_slot.customName) m_slot.customName->SetValue("");
    m_slot.property->BeginCapture();
    m_slot.property->SetValue(*value);
    m_slot.property->EndCapture();
  });
  // Pairs with ConnectNewValue and waits until the property has been set. Both are skipped for a
  // value of another class.
  if (made) m_action.ReleaseNewValue(*made);
  if (!loading) m_action.ShowNewEditor();
}

void CSlotPluginFiles::RemovePlugin() {
  if (!m_slot.property) return;
  Locked(m_slot.guiLock, [&] {
    // Same order as when loading: assignments and custom name go while the old value is still in
    // the property.
    m_action.ApplyParameterAssignment(-1);
    if (m_slot.customName) m_slot.customName->SetValue("");
    m_slot.property->BeginCapture();
    // An empty slot holds an empty value object, so reading the property still gives a value.
    m_slot.property->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    m_slot.property->EndCapture();
  });
}
namespace {

// Where a preset dialog starts: the last file while it exists, else the format's folder.
std::string StartingPoint(const std::string& last, const Plugin::IPresetFileFormat& format) {
  if (!last.empty() && System::FileExists(last.c_str())) return last;
  std::string folder = format.GetPresetFolder();
  // The trailing separator tells the dialog that this is a folder to open, not a file to select:
  // "/presets" becomes "/presets/". An empty folder stays empty and sets no starting point.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// "*.fxp;*.fxb" gives "fxp".
std::string DefaultExtension(const std::string& patterns) {
  // Without a ';' the find gives npos and the whole text is taken. "*.fxp;*.fxb" is cut to
  // "*.fxp", and erasing "*." leaves "fxp".
  std::string first = patterns.substr(0, patterns.find(';'));
  for (std::size_t at = first.find("*."); at != std::string::npos; at = first.find("*.")) first.erase(at, 2);
  return first;
}

}  // namespace

void CSlotPluginFiles::LoadPresetFile() {
  // Needs both a plug-in value in the property and a plug-in bound to the slot; either one missing
  // ends the command without a message.
  Plugin::IAudioPlugin* plugin = PluginValueOf(m_slot.constProperty) ? m_slot.BoundPlugin() : nullptr;
  Plugin::IPresetFileLoader* loader = plugin ? plugin->GetPresetFileLoader() : nullptr;
  if (!loader || !m_slot.dialogs) return;
  const std::string patterns = loader->GetPresetFilePatterns();
  std::string path;
  if (!m_slot.dialogs->ChooseFile("Open Preset File", patterns, patterns,
                                  StartingPoint(m_lastPresetPath, *loader), path))
    return;
  bool loaded = false;
  // The lock covers only the plug-in's work: the chooser has closed before it, and an error box
  // opens after its release.
  Locked(m_slot.guiLock, [&] { loaded = loader->LoadFile(path.c_str()); });
  if (loaded)
    m_lastPresetPath = path;
  else
    m_slot.dialogs->ShowMessage(ISlotDialogs::kError, "Error Loading the Preset",
                                "Could not load the preset file:\n" + path);
}

void CSlotPluginFiles::SavePresetFileAs() {
  Plugin::IAudioPlugin* plugin = PluginValueOf(m_slot.constProperty) ? m_slot.BoundPlugin() : nullptr;
  Plugin::IPresetFileSaver* saver = plugin ? plugin->GetPresetFileSaver() : nullptr;
  if (!saver || !m_slot.dialogs) return;
  const std::string patterns = saver->GetPresetFilePatterns();
  std::string path;
  if (!m_slot.dialogs->ChooseSaveFile("Save Preset File", patterns, patterns, DefaultExtension(patterns),
                                      StartingPoint(m_lastPresetPath, *saver), path))
    return;
  bool saved = false;
  Locked(m_slot.guiLock, [&] { saved = saver->SaveFile(path.c_str()); });
  // Remembered only on success, so a failed save does not move the starting point of the next
  // dialog.
  if (saved)
    m_lastPresetPath = path;
  else
    m_slot.dialogs->ShowMessage(ISlotDialogs::kError, "Error Saving the Preset",
                                "Could not save the preset file:\n" + path);
}

}  // namespace Wexel::Audio::PluginHost
