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
  if (!text || std::strlen(text) != 32) return false;
  for (const char* c = text; *c; ++c)
    if (!std::isxdigit(static_cast<unsigned char>(*c))) return false;
  return id.fromString(text);
}

CVST3PluginPropertyValue::CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other)
    : CAudioPluginPropertyValue(other),
      m_path(other.m_path),
      m_name(other.m_name),
      m_classId(other.m_classId),
      m_pending(other.m_pending ? std::make_unique<CVST3StateData>(*other.m_pending) : nullptr) {}

CVST3PluginPropertyValue::~CVST3PluginPropertyValue() = default;

const void* CVST3PluginPropertyValue::GetConstInterface(const char* id) const {
  return const_cast<CVST3PluginPropertyValue*>(this)->GetInterface(id);
}

void* CVST3PluginPropertyValue::GetInterface(const char* id) {
  if (Runtime::Detail::SameId(id, ClassId)) return this;
  return CAudioPluginPropertyValue::GetInterface(id);
}

CVST3PluginAdapter* CVST3PluginPropertyValue::GetAdapter() const noexcept {
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (auto* wrapper = dynamic_cast<PluginHost::CAudioPluginWrapper*>(plugin)) plugin = &wrapper->GetPlugin();
  return dynamic_cast<CVST3PluginAdapter*>(plugin);
}

void CVST3PluginPropertyValue::GetPluginName(std::string& name) const {
  if (const CVST3PluginAdapter* adapter = GetAdapter()) {
    name = adapter->GetProductInfo().GetName();
  } else if (!m_name.empty()) {
    name = m_name;
  } else {
    name = FileName(m_path);
    name.resize(name.size() - Extension(name).size());
  }
}

void CVST3PluginPropertyValue::SetPlugin(std::unique_ptr<CVST3PluginAdapter> adapter, const std::string& path,
                                         const FUID& classId) {
  if (!adapter) {
    if (!m_pending) m_pending = std::make_unique<CVST3StateData>();
    CVST3PluginAdapter* held = GetAdapter();
    if (held && classId == m_classId) {
      Serialization::CMemDataObject state;
      held->SerializeTo(state);
      m_pending->DeSerializeFrom(state);
    }
  }
  m_path = path;
  m_classId = classId;
  ReleasePlugin();
  if (!adapter) return;
  m_name = adapter->GetProductInfo().GetName();
  CVST3PluginAdapter* plugin = adapter.get();
  InstallPlugin(std::move(adapter));
  if (GetRequestedSettings().sampleRate > 0) SetupProcessor(!m_pending);
  if (m_pending) {
    plugin->DeSerializeFrom(m_pending->GetItems());
    m_pending.reset();
  }
}

bool CVST3PluginPropertyValue::LoadPlugin(const char* path, const FUID& classId) {
  std::unique_ptr<CVST3PluginAdapter> adapter = CVST3PluginAdapter::Create(path, classId);
  // A pending state of another class is not this one's.
  if (adapter && !(classId == m_classId)) m_pending.reset();
  if (!(classId == m_classId)) m_name.clear();
  SetPlugin(std::move(adapter), path ? path : "", classId);
  return GetHeldPlugin() != nullptr;
}

bool CVST3PluginPropertyValue::Relocate(const char* path) {
  std::unique_ptr<CVST3PluginAdapter> adapter = CVST3PluginAdapter::Create(path, m_classId);
  if (!adapter) return false;
  SetPlugin(std::move(adapter), path, m_classId);
  return true;
}

bool CVST3PluginPropertyValue::Reload() {
  const std::string path = m_path;
  const FUID id = m_classId;
  SetPlugin(nullptr, path, id);
  return LoadPlugin(path.c_str(), id);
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
  std::string found;
  if (VST3RelocationCache().Find(path, found) && Platform::PathExists(found.c_str())) return found;
  const AppEngine::CRootPathsList folders = Folders();
  found = path;
  if (folders.FindFileInRoots(found, 0, nullptr, kBundleExtension) < 0) {
    found = path;
    CVST3PluginFileChecker checker(path, classId);
    if (folders.FindFileInRoots(found, 0, &checker, kBundleExtension) < 0) return path;
  }
  if (found != path) VST3RelocationCache().Insert(path, found);
  return found;
}

bool CVST3PluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  WriteBaseState(stream);
  stream.WriteString("type", "vst3");
  stream.WriteString("path", SavedPathText().c_str());
  stream.WriteString("pluginID", ClassIdText(m_classId).c_str());
  const CVST3PluginAdapter* adapter = GetAdapter();
  stream.WriteBool("savedState", adapter || m_pending);
  if (adapter) {
    stream.WriteObject(StateKey(m_classId).c_str(), *adapter);
  } else if (m_pending) {
    stream.WriteObject(StateKey(m_classId).c_str(), *m_pending);
  }
  std::string name;
  GetPluginName(name);
  stream.WriteString("pluginName", name.c_str());
  return true;
}

bool CVST3PluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  const bool mapChanged = ReadIOMap(stream);
  const bool oversamplingChanged = ReadOversampling(stream);

  FUID id = incremental ? m_classId : FUID();
  char* text = nullptr;
  const bool hasId = stream.ReadString("pluginID", text);
  if (hasId) ClassIdFromText(text, id);
  delete[] text;
  text = nullptr;
  const bool hasPath = stream.ReadString("path", text);
  std::unique_ptr<char[]> owned(text);
  std::string path = hasPath ? ResolveSavedPath(text) : m_path;

  bool loaded = false;
  if ((hasPath || hasId) && (path != m_path || !(id == m_classId))) {
    if (!Platform::PathExists(path.c_str())) path = FindMovedModule(path, id);
    // A saved state names a bundle: it is loaded only from inside the VST3 folders.
    if (PluginHost::IsInsideFolders(Folders(), path)) {
      LoadPlugin(path.c_str(), id);
    } else {
      SetPlugin(nullptr, path, id);
    }
    loaded = true;
  }
  if ((mapChanged || oversamplingChanged) && !loaded && GetHeldPlugin() &&
      GetRequestedSettings().sampleRate > 0)
    Reload();

  bool saved = incremental;
  const bool hasSaved = stream.ReadBool("savedState", saved);
  bool stateRead = true;
  if (saved) {
    Serialization::IDeSerialize* target = GetAdapter();
    if (!target) target = m_pending.get();
    if (target && !stream.ReadObject(StateKey(m_classId).c_str(), *target))
      stateRead = stream.ReadObject("plugin", *target);
  }
  char* name = nullptr;
  if (stream.ReadString("pluginName", name)) {
    m_name = name;
    delete[] name;
  } else if (!incremental) {
    m_name.clear();
  }
  return (hasPath && hasId && hasSaved && stateRead) || incremental;
}

}  // namespace Wexel::Audio::VST3Host
