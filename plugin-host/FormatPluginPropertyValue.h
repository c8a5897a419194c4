// What the slot values of the plug-in formats share: the module path, the plug-in's identifier
// and last known name, the pending state that keeps a saved state while no plug-in can take
// it, installing a newly made plug-in with that state, and the saved-state keys around the
// plug-in's own state.
#pragma once

#include <memory>
#include <string>

#include "plugin-host/AudioPluginPropertyValue.h"
#include "plugin-host/AudioPluginWrapper.h"
#include "plugin-host/PluginFileChecker.h"
#include "serialization/MemDataObject.h"

namespace Wexel::Audio::PluginHost {

// Adapter: the format's hosted plug-in (an IAudioPlugin that is ISerializable); Id: its
// identifier; State: the format's pending state (ISerializable with GetItems()).
template <class Adapter, class Id, class State>
class TFormatPluginPropertyValue : public CAudioPluginPropertyValue {
 public:
  // Whether a plug-in is held afterwards.
  virtual bool LoadPlugin(const char* path, const Id& id) = 0;

  bool Reload() override {
    const std::string path = m_path;
    const Id id = m_id;
    SetPlugin(nullptr, path, id);
    return LoadPlugin(path.c_str(), id);
  }

  // The loaded plug-in's name; else the saved one; else the module file's name.
  void GetPluginName(std::string& name) const override {
    if (const Adapter* adapter = GetAdapter()) {
      name = adapter->GetProductInfo().GetName();
    } else if (!m_name.empty()) {
      name = m_name;
    } else {
      name = PluginFileName(m_path);
      name.resize(name.size() - PluginFileExtension(name).size());
    }
  }

  const std::string& GetPath() const noexcept { return m_path; }
  std::string GetModulePath() const override { return m_path; }
  const State* GetPendingState() const noexcept { return m_pending.get(); }
  // The held plug-in, behind the oversampler or not; null without one.
  Adapter* GetAdapter() const noexcept {
    Plugin::IAudioPlugin* plugin = GetHeldPlugin();
    if (auto* wrapper = dynamic_cast<CAudioPluginWrapper*>(plugin)) plugin = &wrapper->GetPlugin();
    return dynamic_cast<Adapter*>(plugin);
  }

 protected:
  TFormatPluginPropertyValue() = default;
  TFormatPluginPropertyValue(const TFormatPluginPropertyValue& other)
      : CAudioPluginPropertyValue(other),
        m_path(other.m_path),
        m_name(other.m_name),
        m_id(other.m_id),
        m_pending(other.m_pending ? std::make_unique<State>(*other.m_pending) : nullptr) {}

  // Without adapter the held plug-in's state (of the same identifier) becomes the pending one.
  // With one, it is installed, set up when settings were given, and takes the pending state.
  void SetPlugin(std::unique_ptr<Adapter> adapter, const std::string& path, const Id& id) {
    if (!adapter) {
      if (!m_pending) m_pending = std::make_unique<State>();
      Adapter* held = GetAdapter();
      if (held && id == m_id) {
        Serialization::CMemDataObject state;
        held->SerializeTo(state);
        m_pending->DeSerializeFrom(state);
      }
    }
    m_path = path;
    m_id = id;
    ReleasePlugin();
    if (!adapter) return;
    m_name = adapter->GetProductInfo().GetName();
    Adapter* plugin = adapter.get();
    InstallPlugin(std::move(adapter));
    if (GetRequestedSettings().sampleRate > 0) SetupProcessor(!m_pending);
    if (m_pending) {
      plugin->DeSerializeFrom(m_pending->GetItems());
      m_pending.reset();
    }
  }

  // A plug-in made for (path, id), or none; a pending state and the name of another plug-in go.
  bool Install(std::unique_ptr<Adapter> adapter, const char* path, const Id& id) {
    if (adapter && !(id == m_id)) m_pending.reset();
    if (!(id == m_id)) m_name.clear();
    SetPlugin(std::move(adapter), path ? path : "", id);
    return GetHeldPlugin() != nullptr;
  }

  // "savedState", the plug-in's state (live or pending) under key, and "pluginName".
  void WriteSavedState(Serialization::IWriteDataStream& stream, const std::string& key) const {
    const Adapter* adapter = GetAdapter();
    stream.WriteBool("savedState", adapter || m_pending);
    if (adapter) {
      stream.WriteObject(key.c_str(), *adapter);
    } else if (m_pending) {
      stream.WriteObject(key.c_str(), *m_pending);
    }
    std::string name;
    GetPluginName(name);
    stream.WriteString("pluginName", name.c_str());
  }

  // The keys WriteSavedState wrote; the state also under "plugin" alone. True when
  // "savedState" was there and a state read through the older key was read.
  bool ReadSavedState(const Serialization::IReadDataStream& stream, const std::string& key) {
    const bool incremental = stream.GetStreamFlag();
    bool saved = incremental;
    const bool hasSaved = stream.ReadBool("savedState", saved);
    bool stateRead = true;
    if (saved) {
      Serialization::IDeSerialize* target = GetAdapter();
      if (!target) target = m_pending.get();
      if (target && !stream.ReadObject(key.c_str(), *target))
        stateRead = stream.ReadObject("plugin", *target);
    }
    char* name = nullptr;
    if (stream.ReadString("pluginName", name)) {
      m_name = name;
      delete[] name;
    } else if (!incremental) {
      m_name.clear();
    }
    return hasSaved && stateRead;
  }

  std::string m_path;
  std::string m_name;
  Id m_id{};
  std::unique_ptr<State> m_pending;
};

}  // namespace Wexel::Audio::PluginHost
