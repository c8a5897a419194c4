// The slot's load, remove and editor commands.
#include <memory>

#include "appengine/model/RootPathsList.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "plugin-host/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

namespace {

// VST2 modules are shared objects here.
constexpr char kVST2Pattern[] = "*.so";

// The first of ';'-separated folders, normalised; empty for none.
std::string FirstFolder(const std::string& folders) {
  AppEngine::CRootPathsList list;
  list.Split(folders.c_str());
  // The pointer comes from the local list, so the text is copied into the returned string before
  // the list goes.
  const char* first = list.GetAt(0);
  return first ? first : "";
}

}  // namespace

// Only a null skin path falls back to the default folders; an empty string from the skin is used
// and yields no folder.
std::string CLoadAudioPluginAction::VST2Folder() const {
  const char* skinFolders = m_vstPath ? m_vstPath->GetValue() : nullptr;
  return FirstFolder(skinFolders ? skinFolders : m_defaultVST2Folders);
}

void CLoadAudioPluginAction::LoadVST() { LoadPluginFile(VST2Folder(), kVST2Pattern, "VST"); }

void CLoadAudioPluginAction::LoadVST3() {
  LoadPluginFile(FirstFolder(m_defaultVST3Folders), "*.vst3", "VST3");
}

// Searches for the module of the plug-in already assigned, so it does nothing unless the held
// value is of the requested format. Relocation is tried on a clone: cancelling, even after several
// failed files, leaves the property as it was. The custom name and parameter assignments are not
// reset here, as they are when another plug-in is loaded.
void CLoadAudioPluginAction::RelocatePlugin(bool vst3) {
  if (!m_property || !m_dialogs) return;
  const char* type = m_property->GetValue().GetTypeId();
  if (!type || std::string(type) != (vst3 ? kVST3ValueClass : kVST2ValueClass)) return;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(m_property->GetValue().Clone());
  auto* value = dynamic_cast<CAudioPluginPropertyValue*>(copy.get());
  if (!value) return;
  std::string name;
  value->GetPluginName(name);
  name += " (64-bit)";
  const std::string filter = std::string(vst3 ? "VST3 Plug-In" : "VST Plug-In") + " (64-bit)";
  const std::string folder = vst3 ? FirstFolder(m_defaultVST3Folders) : VST2Folder();
  for (;;) {
    std::string path;
    if (!m_dialogs->ChooseFile("Locate " + name, filter, vst3 ? "*.vst3" : kVST2Pattern, folder, path))
      return;
    if (value->Relocate(path.c_str())) {
      // Taken only for the store, so the lock is not held by this method while the file dialog
      // waits for the user.
      Locked(m_guiLock, [&] {
        m_property->BeginCapture();
        m_property->SetValue(*value);
        m_property->EndCapture();
      });
      return;
    }
    m_dialogs->ShowMessage(
        ISlotDialogs::kError, "Error Relocating the Plug-In",
        "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.");
  }
}

void CLoadAudioPluginAction::LoadPluginFile(const std::string& folder, const std::string& pattern,
                                            const std::string& kind) {
  if (!m_property || !m_dialogs) return;
  std::string path;
  if (!m_dialogs->ChooseFile("Open " + kind + " (64-bit)", kind + " Plug-In", pattern, folder, path)) return;
  // The loader is looked up by an entry name derived from the chosen path, with "ANY_file_loader"
  // as the fallback when the factory creates nothing under that name.
  const Core::CCharString entry = DataModel::FileFormatEntryName(path.c_str(), "_file_loader");
  if (entry.IsEmpty()) return;
  const Runtime::IClonableNamedObjectsFactory* loaders = m_property->GetInfo().GetMetadataFactory();
  if (!loaders) return;
  const char* id = DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId;
  void* object = loaders->CreateObject(entry.CStr(), id, nullptr);
  if (!object) object = loaders->CreateObject("ANY_file_loader", id, nullptr);
  if (!object) return;
  auto* loader = static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(object);
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader->LoadValue(path.c_str()));
  // The loader goes back to the factory that made it, under the same interface identifier, and
  // before any early return below. The loaded value has its own owner and stays.
  loaders->DestroyObject(object, id);
  // Choosing a file that gives an equal value changes nothing, so the custom name and assignments
  // survive.
  if (!value || value->Equals(m_property->GetValue())) return;
  // Called before the value is stored; the answer is kept because the editor is shown from here
  // only when no loading is pending.
  const bool loading = WatchLoading(*value);
  Locked(m_guiLock, [&] {
    // The reset, the emptied name and the new value share one hold of the lock, so another thread
    // taking it can't find the new plug-in under the old name.
    ApplyParameterAssignment(-1);
    if (m_customName) m_customName->SetValue("");
    m_property->BeginCapture();
    m_property->SetValue(*value);
    m_property->EndCapture();
  });
  if (!loading) ShowNewEditor();
}

void CLoadAudioPluginAction::RemovePlugin() {
  if (!m_property) return;
  Locked(m_guiLock, [&] {
    ApplyParameterAssignment(-1);
    if (m_customName) m_customName->SetValue("");
    m_property->BeginCapture();
    m_property->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    m_property->EndCapture();
  });
}

void CLoadAudioPluginAction::ShowEditor(bool show, bool updateParameter) {
  if (GetBoundPlugin()) {
    if (show && m_widget)
      OpenEditorWindow();
    else if (m_editorWindow)
      m_editorWindow->Destroy();
  }
  if (!m_showEditor || !updateParameter) return;
  // With the guard down, OnShowEditorChanged returns at once; otherwise this write would open or
  // destroy the window a second time. A request to show without a bound plug-in stores 0.
  m_echoGuard = false;
  SetInGesture(*m_showEditor, show && GetBoundPlugin() ? 1.0 : 0.0);
  m_echoGuard = true;
}

void CLoadAudioPluginAction::ShowEditorOrReportMissing(bool show, bool updateParameter) {
  ShowEditor(show, updateParameter);
  const IAudioPluginPropertyValue* value = PluginValueOf(m_constProperty);
  if (!value || GetBoundPlugin() || !m_dialogs) return;
  const DataModel::Objects::IDynamicPropertyValue& held = m_constProperty->GetValue();
  // A delay-loaded value may have no plug-in yet without having failed, so it brings up no
  // message.
  if (held.GetConstInterface(DataModel::IDelayLoadedPropertyValue::InterfaceId)) return;
  if (!held.GetConstInterface(CAudioPluginPropertyValue::ClassId)) return;
  std::string name;
  value->GetPluginName(name);
  // The VST2 text names the module's path, the others the plug-in's name, which also stands in for
  // an empty path.
  const bool vst2 = std::string(held.GetTypeId() ? held.GetTypeId() : "") == kVST2ValueClass;
  std::string module = vst2 ? static_cast<const CAudioPluginPropertyValue*>(
                                  held.GetConstInterface(CAudioPluginPropertyValue::ClassId))
                                  ->GetModulePath()
                            : name;
  if (module.empty()) module = name;
  const std::string text =
      "Could not load the following plug-in:\n" + module + "\n\nPlease check that your " +
      (vst2 ? "VST " : "") + "plug-in is properly installed and 64-bit Intel compatible.\n" +
      (vst2 ? "\nYou may also want to verify your VST plug-ins directory in the preferences." : "");
  m_dialogs->ShowMessage(ISlotDialogs::kInformation, "Error Loading " + name, text);
}

// For an assigned plug-in that isn't loaded this is the menu's "More Info": no window can open,
// and the message about the missing module may follow.
void CLoadAudioPluginAction::ToggleEditor() { ShowEditorOrReportMissing(!IsEditorShown(), true); }

}  // namespace Wexel::Audio::PluginHost
