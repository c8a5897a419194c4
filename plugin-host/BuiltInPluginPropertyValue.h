// A plug-in slot's value whose plug-in is made by class identifier through the object factory
// or handed over directly (the running plug-in itself, behind the core wrapper). It saves the
// identifier and the plug-in's state, and keeps that state as text while no plug-in can be
// made, so that saving writes it back unchanged.
#pragma once

#include <memory>
#include <string>

#include "plugin-host/AudioPluginPropertyValue.h"
#include "plugin/SelfPluginValue.h"

namespace Wexel::Audio::PluginHost {

class CBuiltInPluginPropertyValue : public CAudioPluginPropertyValue,
                                    public virtual Plugin::ISelfPluginValue {
 public:
  static constexpr const char* ClassId = Plugin::kBuiltInPluginValueClassId;
  // The interface the object factory makes plug-ins for.
  static constexpr char PluginInterface[] = "{E900AD5C-B0A3-480f-A963-328411029EE6}";

  CBuiltInPluginPropertyValue() = default;
  CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other);

  // Takes the plug-in (null keeps its state pending) under the identifier.
  void SetPlugin(std::unique_ptr<Plugin::IAudioPlugin> plugin, const std::string& pluginID);
  // Makes the plug-in of that class; whether one is held afterwards.
  bool SetPluginID(const std::string& pluginID);
  bool Reload() override;
  // The core's own wrapper, or (null) nothing any more.
  void HoldPlugin(Plugin::IAudioPlugin* plugin, const char* pluginID) override;

  const std::string& GetPluginID() const noexcept { return m_pluginID; }
  const std::string* GetPendingState() const noexcept { return m_pending.get(); }
  // "plugin" and the identifier in file-safe Base64: a key name XML can carry.
  static std::string StateKey(const std::string& pluginID);

  void GetPluginName(std::string& name) const override;
  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  const char* GetTypeId() const override { return ClassId; }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override {
    return new CBuiltInPluginPropertyValue(*this);
  }
  // The same class and identifier, I/O map and oversampling.
  bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;
  void ConnectObjects(const Runtime::INamedObjectsFactory*) override {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  // The held plug-in's state as XML text; empty when it keeps none.
  std::string HeldState() const;
  bool ApplyState(const char* text);

  std::string m_name;
  std::string m_pluginID;
  std::unique_ptr<std::string> m_pending;
};

}  // namespace Wexel::Audio::PluginHost
