/*
 * Holds a VST2 plug-in as a slot's value, and saves and restores it. The saved form has the
 * module's path without its extension, the identifier, and the plug-in's state under a key built
 * from that identifier. Reading resolves the path against the plug-in folders, looks for a module
 * that has moved, and loads only from inside those folders. The folder list comes from a
 * preference found by ConnectObjects, or from defaults while none is held.
 */
#include "plugin-host/vst2/VSTPluginPropertyValue.h"

#include <limits.h>
#include <stdlib.h>

#include <cstring>

#include "core/CharString.h"
#include "core/ObjectFactory.h"
#include "core/Path.h"
#include "datamodel/CaptureObject.h"
#include "platform/FileSystem.h"
#include "plugin-host/AudioPluginWrapper.h"
#include "plugin-host/PluginFileChecker.h"
#include "plugin-host/PluginFolders.h"
#include "serialization/MemDataObject.h"

namespace Wexel::Audio::VSTHost {

namespace {

std::string FileName(const std::string& path) { return PluginHost::PluginFileName(path); }
std::string Extension(const std::string& name) { return PluginHost::PluginFileExtension(name); }

std::string Normalized(const std::string& path) {
  Core::CCharString text(path.c_str());
  Core::Path::Normalize(text);
  return text.CStr();
}

// The key of the plug-in's state: "plugin" and the identifier as an unsigned number.
std::string StateKey(Vst2::VstInt32 id) { return "plugin" + std::to_string(std::uint32_t(id)); }

}  // namespace

PluginHost::CRelocationCache& VSTRelocationCache() {
  static PluginHost::CRelocationCache cache;
  return cache;
}

const char* DefaultVSTFolders() {
  // Built once, at the first call, so later changes to HOME are not seen. With HOME=/home/u the
  // list starts with "/home/u/.vst;/home/u/.lxvst;"; without it only the four system folders
  // remain.
  static const std::string folders = [] {
    const char* home = getenv("HOME");
    std::string list;
    if (home && *home) list = std::string(home) + "/.vst;" + home + "/.lxvst;";
    return list + "/usr/local/lib/vst;/usr/lib/vst;/usr/local/lib/lxvst;/usr/lib/lxvst";
  }();
  return folders.c_str();
}

// The preference string object listing the plug-in folders, given back to the objects it came
// from when the last value holding it lets it go.
class CVSTPluginPropertyValue::CPreference {
 public:
  CPreference(const Runtime::INamedObjectsFactory& objects, void* object)
      : m_objects(objects), m_object(object) {}
  ~CPreference() {
    m_objects.DestroyObject(m_object, Runtime::TInterfaceIdentifier<DataModel::IConstCaptureString>::Get());
  }
  std::string Text() const {
    const char* text = static_cast<DataModel::IConstCaptureString*>(m_object)->GetValue();
    return text ? text : "";
  }

 private:
  // Needed again in the destructor, so the factory must outlive every value sharing this
  // preference.
  const Runtime::INamedObjectsFactory& m_objects;
  void* m_object;
};

CVSTPluginPropertyValue::CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other)
    : TFormatPluginPropertyValue(other), m_preference(other.m_preference) {}

CVSTPluginPropertyValue::~CVSTPluginPropertyValue() = default;

const void* CVSTPluginPropertyValue::GetConstInterface(const char* id) const {
  return const_cast<CVSTPluginPropertyValue*>(this)->GetInterface(id);
}

void* CVSTPluginPropertyValue::GetInterface(const char* id) {
  if (Runtime::Detail::SameId(id, ClassId)) return this;
  return CAudioPluginPropertyValue::GetInterface(id);
}

void CVSTPluginPropertyValue::ConnectObjects(const Runtime::INamedObjectsFactory* objects) {
  if (!objects) {
    m_preference.reset();
    return;
  }
  // The first preference found stays until a null factory drops it; passing another factory in
  // between changes nothing.
  if (m_preference) return;
  const char* type = Runtime::TInterfaceIdentifier<DataModel::IConstCaptureString>::Get();
  for (const char* name :
       {"vst_plugins_paths", "vst_plugins_paths_x64", "vst_plugins_path", "vst_plugins_path_x64"}) {
    if (void* object = objects->CreateObject(name, type, nullptr)) {
      m_preference = std::make_shared<CPreference>(*objects, object);
      return;
    }
  }
}

AppEngine::CRootPathsList CVSTPluginPropertyValue::GetFolders() const {
  std::lock_guard<std::mutex> guard(m_foldersLock);
  AppEngine::CRootPathsList folders;
  // The temporary string from Text() lives until the end of this statement, so the pointer stays
  // valid during Split. The defaults serve only when no preference object is held, not when its
  // text is empty.
  folders.Split(m_preference ? m_preference->Text().c_str() : DefaultVSTFolders());
  return folders;
}

bool CVSTPluginPropertyValue::IsInsideFolders(const std::string& path) const {
  return PluginHost::IsInsideFolders(GetFolders(), path);
}

bool CVSTPluginPropertyValue::LoadPlugin(const char* path, const Vst2::VstInt32& requested) {
  std::unique_ptr<CVSTPluginAdapter> adapter = CVSTPluginAdapter::Create(path, requested);
  // The identifier the plug-in reports replaces the requested one: asking for 0 and getting a
  // plug-in that reports 1234 installs 1234. After a failed load the requested one is passed on
  // with a null adapter.
  const Vst2::VstInt32 pluginID = adapter ? adapter->GetEffect()->uniqueID : requested;
  return Install(std::move(adapter), path, pluginID);
}

bool CVSTPluginPropertyValue::Relocate(const char* path) {
  std::unique_ptr<CVSTPluginAdapter> adapter = CVSTPluginAdapter::Create(path, m_id);
  // Unlike LoadPlugin, a failure or another identifier leaves the current plug-in in place.
  if (!adapter || adapter->GetEffect()->uniqueID != m_id) return false;
  SetPlugin(std::move(adapter), path, m_id);
  return true;
}

std::string CVSTPluginPropertyValue::SavedPathText() const {
  std::string path = m_path;
  GetFolders().FindContaining(path);
  const std::string name = FileName(path);
  path.resize(path.size() - Extension(name).size());
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string CVSTPluginPropertyValue::ResolveSavedPath(const char* text) const {
  // Puts back the extension that SavedPathText cut off. The text must not be null.
  std::string path = Normalized(std::string(text) + kModuleExtension);
  GetFolders().ResolveRelativePath(path, true, 0);
  return path;
}

std::string CVSTPluginPropertyValue::FindMovedModule(const std::string& path, Vst2::VstInt32 pluginID) const {
  CVSTPluginFileChecker checker(path, pluginID);
  return PluginHost::FindMovedModule(path, GetFolders(), VSTRelocationCache(), checker);
}

bool CVSTPluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  WriteBaseState(stream);
  stream.WriteString("type", "vst");
  stream.WriteString("path", SavedPathText().c_str());
  stream.WriteInt("pluginID", m_id);
  // The key is unsigned, so an identifier of -1 is stored under "plugin4294967295".
  WriteSavedState(stream, StateKey(m_id));
  return true;
}

bool CVSTPluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  const bool mapChanged = ReadIOMap(stream);
  const bool oversamplingChanged = ReadOversampling(stream);

  // An incremental stream may leave out the identifier or the path, and the current one then
  // stays. In a full stream a missing identifier means 0, the module's own plug-in.
  Vst2::VstInt32 id = incremental ? m_id : 0;
  const bool hasId = stream.ReadInt("pluginID", id);
  char* text = nullptr;
  const bool hasPath = stream.ReadString("path", text);
  std::unique_ptr<char[]> owned(text);
  std::string path = hasPath ? ResolveSavedPath(text) : m_path;

  bool loaded = false;
  // A stream naming the path and identifier already held does not load the plug-in again.
  if ((hasPath || hasId) && (path != m_path || id != m_id)) {
    if (!Platform::IsRegularFile(path.c_str())) path = FindMovedModule(path, id);
    // A saved state names a module: it is loaded only from inside the plug-in folders.
    if (IsInsideFolders(path)) {
      LoadPlugin(path.c_str(), id);
    } else {
      SetPlugin(nullptr, path, id);
    }
    loaded = true;
  }
  // A changed map or oversampling needs a reload, unless the plug-in was just replaced above, none
  // is held, or no sample rate has been set yet.
  if ((mapChanged || oversamplingChanged) && !loaded && GetHeldPlugin() &&
      GetRequestedSettings().sampleRate > 0)
    Reload();

  // This has to follow the loading, which can replace both the plug-in that takes the state and
  // the m_id that forms the key.
  const bool stateRead = ReadSavedState(stream, StateKey(m_id));
  return (hasPath && stateRead) || incremental;
}

bool CVSTPluginFileChecker::HoldsPlugin(const std::string& path) const {
  // Every check loads the module and opens its plug-in, so a file with merely the right name is
  // not accepted.
  return CVSTPluginAdapter::ModuleHasPlugin(path.c_str(), m_pluginID);
}

}  // namespace Wexel::Audio::VSTHost
