// A hosted VST3 plug-in as the value of a skin's plug-in slot: the bundle path and class
// identifier, the plug-in's state saved with the skin's state, a pending state while the bundle
// cannot be loaded, and the search for a bundle that has moved inside the VST3 folders. Saved
// states load bundles only from inside those folders.
#pragma once

#include <memory>
#include <string>

#include "appengine/model/RootPathsList.h"
#include "plugin-host/AudioPluginPropertyValue.h"
#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "plugin-host/vst3/VST3StateData.h"

namespace Wexel::Audio::VST3Host {

// The bundle extension, with its dot.
inline constexpr const char* kBundleExtension = ".vst3";

class CVST3PluginPropertyValue : public PluginHost::CAudioPluginPropertyValue {
 public:
  static constexpr char ClassId[] = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

  CVST3PluginPropertyValue() = default;
  CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other);
  ~CVST3PluginPropertyValue() override;

  // Whether a plug-in is held afterwards.
  bool LoadPlugin(const char* path, const Steinberg::FUID& classId);
  // Takes the bundle at path only when it offers the current class.
  bool Relocate(const char* path);
  bool Reload() override;

  void GetPluginName(std::string& name) const override;
  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  const char* GetTypeId() const override { return ClassId; }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override {
    return new CVST3PluginPropertyValue(*this);
  }
  // No settings: the VST3 folders are the only ones searched.
  void ConnectObjects(const Runtime::INamedObjectsFactory*) override {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  const std::string& GetPath() const noexcept { return m_path; }
  const Steinberg::FUID& GetClassId() const noexcept { return m_classId; }
  const CVST3StateData* GetPendingState() const noexcept { return m_pending.get(); }
  // The held VST3 plug-in, behind the oversampler or not; null without one.
  CVST3PluginAdapter* GetAdapter() const noexcept;
  // Where a missing bundle of the class is now, searched in the VST3 folders; the path itself
  // when it cannot be found.
  static std::string FindMovedModule(const std::string& path, const Steinberg::FUID& classId);

 private:
  void SetPlugin(std::unique_ptr<CVST3PluginAdapter> adapter, const std::string& path,
                 const Steinberg::FUID& classId);
  std::string SavedPathText() const;
  static std::string ResolveSavedPath(const char* text);

  std::string m_path;
  std::string m_name;
  Steinberg::FUID m_classId;
  std::unique_ptr<CVST3StateData> m_pending;
};

// The 32-digit text of a class identifier, and back (false for a malformed text).
std::string ClassIdText(const Steinberg::FUID& id);
bool ClassIdFromText(const char* text, Steinberg::FUID& id);

}  // namespace Wexel::Audio::VST3Host
