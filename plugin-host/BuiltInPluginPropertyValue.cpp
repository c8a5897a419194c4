/*
 * Keeps a plug-in slot's identifier, name and state consistent while the plug-in itself comes and
 * goes. Changes of plug-in run through SetPlugin, apart from HoldPlugin with null, which just
 * releases. The state moves between the live plug-in and the pending text: SetPlugin with null
 * captures it, and the next plug-in installed receives it and clears the text. Reload is built on
 * that round trip, and DeSerializeFrom uses either side depending on whether a plug-in is held.
 */
#include "plugin-host/BuiltInPluginPropertyValue.h"

#include "core/ObjectFactory.h"
#include "core/TextUtilities.h"
#include "plugin-host/AudioPluginWrapper.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::Audio::PluginHost {

namespace {

// Null both for no plug-in and for one that cannot be serialized, so callers need a single test.
Serialization::ISerializable* StateOf(Plugin::IAudioPlugin* plugin) {
  return dynamic_cast<Serialization::ISerializable*>(plugin);
}

}  // namespace

// The pending text is copied into a string of its own, so a clone and its source can change theirs
// independently.
CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other)
    : CAudioPluginPropertyValue(other),
      m_name(other.m_name),
      m_pluginID(other.m_pluginID),
      m_pending(other.m_pending ? std::make_unique<std::string>(*other.m_pending) : nullptr) {}

std::string CBuiltInPluginPropertyValue::StateKey(const std::string& pluginID) {
  // The encoder's array belongs to the caller and is freed here; if it returns null, the key is
  // just the prefix.
  std::unique_ptr<char[]> encoded(Core::Base64EncodeFileSafe(pluginID.data(), std::int64_t(pluginID.size())));
  return "plugin" + std::string(encoded ? encoded.get() : "");
}

const void* CBuiltInPluginPropertyValue::GetConstInterface(const char* id) const {
  return const_cast<CBuiltInPluginPropertyValue*>(this)->GetInterface(id);
}

void* CBuiltInPluginPropertyValue::GetInterface(const char* id) {
  if (Runtime::Detail::SameId(id, ClassId)) return this;
  // The cast matters: a virtual base can sit at another address than the object, and a void
  // pointer would lose the adjustment. Equals likewise depends on ClassId giving exactly this
  // class's pointer.
  if (Runtime::Detail::SameId(id, Plugin::ISelfPluginValue::InterfaceId))
    return static_cast<Plugin::ISelfPluginValue*>(this);
  return CAudioPluginPropertyValue::GetInterface(id);
}

// The plug-in's state, the pending text and the name are not compared, so two slots with different
// settings in the same plug-in count as equal.
bool CBuiltInPluginPropertyValue::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const {
  const auto* value = static_cast<const CBuiltInPluginPropertyValue*>(other.GetConstInterface(ClassId));
  return value && value->m_pluginID == m_pluginID && value->GetIOMap() == GetIOMap() &&
         value->GetOversamplingRatio() == GetOversamplingRatio() &&
         value->GetOversamplingQuality() == GetOversamplingQuality();
}

void CBuiltInPluginPropertyValue::GetPluginName(std::string& name) const {
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  name = plugin ? plugin->GetProductInfo().GetName() : m_name;
}

// Also empty when saving fails, which SetPlugin takes as a sign to keep the pending text it has.
std::string CBuiltInPluginPropertyValue::HeldState() const {
  const Serialization::ISerializable* state = StateOf(GetHeldPlugin());
  if (!state) return {};
  Serialization::CXmlDataObject document("Root");
  char* text = nullptr;
  if (!state->SerializeTo(document) || !document.SaveToString(text)) return {};
  std::string result(text);
  delete[] text;
  return result;
}

bool CBuiltInPluginPropertyValue::ApplyState(const char* text) {
  Serialization::ISerializable* state = StateOf(GetHeldPlugin());
  Serialization::CXmlDataObject document("Root");
  // Stops at the first failure, so text that does not parse never reaches the plug-in.
  return state && text && document.Parse(text) && state->DeSerializeFrom(document);
}

void CBuiltInPluginPropertyValue::SetPlugin(std::unique_ptr<Plugin::IAudioPlugin> plugin,
                                            const std::string& pluginID) {
  if (!plugin) {
    // The string is created even if there is no state to put in it: its presence marks the slot as
    // waiting, and DeSerializeFrom stores a state it reads only when it exists.
    if (!m_pending) m_pending = std::make_unique<std::string>();
    // Has to happen before ReleasePlugin, after which the state can no longer be read.
    const std::string held = HeldState();
    if (!held.empty()) *m_pending = held;
  }
  m_pluginID = pluginID;
  ReleasePlugin();
  if (!plugin) return;
  m_name = plugin->GetProductInfo().GetName();
  InstallPlugin(std::move(plugin));
  // The processor is set up before the pending state is applied, and only once a sample rate is
  // known.
  if (GetRequestedSettings().sampleRate > 0) SetupProcessor(!m_pending);
  if (m_pending) {
    ApplyState(m_pending->c_str());
    m_pending.reset();
  }
}

bool CBuiltInPluginPropertyValue::SetPluginID(const std::string& pluginID) {
  std::unique_ptr<Plugin::IAudioPlugin> plugin(
      static_cast<Plugin::IAudioPlugin*>(Runtime::CreateObject(pluginID.c_str(), PluginInterface)));
  // A pending state of another class is not this plug-in's.
  if (plugin && pluginID != m_pluginID) m_pending.reset();
  // A failed creation would otherwise leave the former plug-in's name showing under the new
  // identifier. With the same identifier the last known name stays.
  if (pluginID != m_pluginID) m_name.clear();
  SetPlugin(std::move(plugin), pluginID);
  return GetHeldPlugin() != nullptr;
}

void CBuiltInPluginPropertyValue::HoldPlugin(Plugin::IAudioPlugin* plugin, const char* pluginID) {
  if (!plugin) {
    // Unlike SetPlugin with null, this keeps no state; the identifier and name stay as they are.
    ReleasePlugin();
    return;
  }
  SetPlugin(std::unique_ptr<Plugin::IAudioPlugin>(plugin), pluginID ? pluginID : "");
}

bool CBuiltInPluginPropertyValue::Reload() {
  // The first call stores the state as pending and releases the old plug-in before a new one is
  // made. Since the identifier is unchanged, SetPluginID keeps that text and SetPlugin applies it.
  // If creation fails, the state remains pending.
  const std::string id = m_pluginID;
  SetPlugin(nullptr, id);
  return SetPluginID(id);
}

bool CBuiltInPluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  WriteBaseState(stream);
  stream.WriteString("type", "Builtin");
  stream.WriteString("pluginID", m_pluginID.c_str());
  const bool held = GetHeldPlugin() != nullptr;
  stream.WriteBool("savedState", held || m_pending);
  const std::string key = StateKey(m_pluginID);
  if (held) {
    const std::string state = HeldState();
    if (!state.empty()) stream.WriteString(key.c_str(), state.c_str());
  } else if (m_pending) {
    stream.WriteString(key.c_str(), m_pending->c_str());
  }
  std::string name;
  GetPluginName(name);
  stream.WriteString("pluginName", name.c_str());
  return true;
}

bool CBuiltInPluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  // Read before the identifier, so the new settings are in place when SetPluginID makes a plug-in.
  const bool changed = ReadIOMap(stream);
  const bool oversampling = ReadOversampling(stream);
  char* text = nullptr;
  const bool hasType = stream.ReadString("type", text);
  delete[] text;
  text = nullptr;
  const bool hasId = stream.ReadString("pluginID", text);
  const std::string id = hasId ? text : m_pluginID;
  delete[] text;
  bool taken = false;
  if (hasId && id != m_pluginID) {
    SetPluginID(id);
    taken = true;
  }
  // New settings call for a fresh plug-in, unless SetPluginID has just run and used them.
  if (GetHeldPlugin() && (changed || oversampling) && !taken && GetRequestedSettings().sampleRate > 0)
    Reload();

  // An incremental stream without this entry still has its state looked for; a full one without it
  // does not.
  bool saved = incremental;
  const bool hasSaved = stream.ReadBool("savedState", saved);
  bool stateRead = true;
  if (saved) {
    text = nullptr;
    // The key is derived from m_pluginID, so the identifier must have been taken over by now.
    stateRead = stream.ReadString(StateKey(m_pluginID).c_str(), text);
    std::unique_ptr<char[]> owned(text);
    if (stateRead) {
      if (GetHeldPlugin()) {
        stateRead = ApplyState(text);
      } else if (m_pending) {
        *m_pending = text;
      }
    }
  }
  text = nullptr;
  // Comes after SetPluginID, which may clear or replace the name.
  if (stream.ReadString("pluginName", text)) {
    m_name = text;
    delete[] text;
  } else if (!incremental) {
    m_name.clear();
  }
  // A full stream must hold type, identifier and the saved flag, and any state it announces must
  // be read and, with a plug-in held, applied. The name is optional, and an incremental stream
  // succeeds whatever it lacks.
  return (hasType && hasId && hasSaved && stateRead) || incremental;
}

}  // namespace Wexel::Audio::PluginHost
