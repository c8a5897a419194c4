/*
 * Saves a slot's plug-in as a shortened path, a class identifier and a state, and restores it from
 * them. Writing cuts off the bundle extension, which reading appends again before it resolves the
 * path against the VST3 folders. On reading, the settings come first, then path and identifier
 * decide whether a plug-in must be loaded, and the saved state is read last. A path that no longer
 * exists is searched for by the class it must hold.
 */
#include "plugin-host/vst3/VST3PluginPropertyValue.h"

#include <cctype>
#include <cstring>

#include "core/CharString.h"
#include "core/ObjectFactory.h"
#include "core/Path.h"
#include "platform/FileSystem.h"
#include "plugin-host/AudioPluginWrapper.h"
#include "plugin-host/PluginFileChecker.h"
#include "plugin-host/PluginFolders.h"
#include "plugin-host/vst3/VST3PluginFileChecker.h"
#include "plugin-host/vst3/VST3PluginFolders.h"
#include "serialization/MemDataObject.h"

namespace Wexel::Audio::VST3Host {

using Steinberg::FUID;

namespace {

std::string FileName(const std::string& path) { return PluginHost::PluginFileName(path); }
std::string Extension(const std::string& name) { return PluginHost::PluginFileExtension(name); }

std::string Normalized(const std::string& path) {
  Core::CCharString text(path.c_str());
  Core::Path::Normalize(text);
  return text.CStr();
}

AppEngine::CRootPathsList Folders() {
  AppEngine::CRootPathsList folders;
  folders.Split(DefaultVST3Folders());
  return folders;
}

std::string StateKey(const FUID& id) { return "plugin" + ClassIdText(id); }

}  // namespace

std::string ClassIdText(const FUID& id) {
  char text[40] = {};
  id.toString(text);
  return text;
}

bool ClassIdFromText(const char* text, FUID& id) {
  // Exactly 32 hexadecimal digits are accepted; other text is refused before id is touched.
  if (!text || std::strlen(text) != 32) return false;
  for (const char* c = text; *c; ++c)
    if (!std::isxdigit(static_cast<unsigned char>(*c))) return false;
  return id.fromString(text);
}

CVST3PluginPropertyValue::~CVST3PluginPropertyValue() = default;

const void* CVST3PluginPropertyValue::GetConstInterface(const char* id) const {
  return const_cast<CVST3PluginPropertyValue*>(this)->GetInterface(id);
}

void* CVST3PluginPropertyValue::GetInterface(const char* id) {
  if (Runtime::Detail::SameId(id, ClassId)) return this;
  return CAudioPluginPropertyValue::GetInterface(id);
}

bool CVST3PluginPropertyValue::LoadPlugin(const char* path, const FUID& classId) {
  return Install(CVST3PluginAdapter::Create(path, classId), path, classId);
}

bool CVST3PluginPropertyValue::Relocate(const char* path) {
  std::unique_ptr<CVST3PluginAdapter> adapter = CVST3PluginAdapter::Create(path, m_id);
  // Unlike LoadPlugin, which hands even a null adapter on to Install, a failure here returns
  // before the slot is changed.
  if (!adapter) return false;
  SetPlugin(std::move(adapter), path, m_id);
  return true;
}

std::string CVST3PluginPropertyValue::SavedPathText() const {
  std::string path = m_path;
  Folders().FindContaining(path);
  const std::string name = FileName(path);
  if (Extension(name) == kBundleExtension) path.resize(path.size() - std::strlen(kBundleExtension));
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string CVST3PluginPropertyValue::ResolveSavedPath(const char* text) {
  std::string path = Normalized(std::string(text) + kBundleExtension);
  // The folder that holds it, else the first: a missing bundle is then searched for.
  const AppEngine::CRootPathsList folders = Folders();
  if (folders.ResolveRelativePath(path, true, 0) < 0) folders.ResolveRelativePath(path, false, 0);
  return path;
}

std::string CVST3PluginPropertyValue::FindMovedModule(const std::string& path, const FUID& classId) {
  CVST3PluginFileChecker checker(path, classId);
  return PluginHost::FindMovedModule(path, Folders(), VST3RelocationCache(), checker, kBundleExtension);
}

bool CVST3PluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  WriteBaseState(stream);
  stream.WriteString("type", "vst3");
  stream.WriteString("path", SavedPathText().c_str());
  stream.WriteString("pluginID", ClassIdText(m_id).c_str());
  WriteSavedState(stream, StateKey(m_id));
  return true;
}

bool CVST3PluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  const bool mapChanged = ReadIOMap(stream);
  const bool oversamplingChanged = ReadOversampling(stream);

  // An incremental stream may leave the identifier out and then means the current class; a full
  // one starts from the empty identifier.
  FUID id = incremental ? m_id : FUID();
  char* text = nullptr;
  const bool hasId = stream.ReadString("pluginID", text);
  if (hasId) ClassIdFromText(text, id);
  delete[] text;
  // Nulled after the delete, so that owned does not take over a freed array when the stream has no
  // path.
  text = nullptr;
  const bool hasPath = stream.ReadString("path", text);
  std::unique_ptr<char[]> owned(text);
  std::string path = hasPath ? ResolveSavedPath(text) : m_path;

  bool loaded = false;
  // Nothing is loaded here when neither path nor class differs, so a stream that changes only
  // settings or state keeps the plug-in it has.
  if ((hasPath || hasId) && (path != m_path || !(id == m_id))) {
    if (!Platform::PathExists(path.c_str())) path = FindMovedModule(path, id);
    // A saved state names a bundle: it is loaded only from inside the VST3 folders.
    if (PluginHost::IsInsideFolders(Folders(), path)) {
      LoadPlugin(path.c_str(), id);
    } else {
      // No plug-in is set, but the slot is still given the path and identifier that were asked
      // for.
      SetPlugin(nullptr, path, id);
    }
    loaded = true;
  }
  // A changed map or oversampling leads to a reload only when no load was tried above, a plug-in
  // is held and a sample rate was already requested.
  if ((mapChanged || oversamplingChanged) && !loaded && GetHeldPlugin() &&
      GetRequestedSettings().sampleRate > 0)
    Reload();

  // Read after any load, because the key is built from m_id as it stands then: state saved for one
  // class is not looked up under another's key.
  const bool stateRead = ReadSavedState(stream, StateKey(m_id));
  return (hasPath && hasId && stateRead) || incremental;
}

}  // namespace Wexel::Audio::VST3Host
