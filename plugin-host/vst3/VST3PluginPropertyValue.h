// A hosted VST3 plug-in as the value of a skin's plug-in slot: the bundle path and class
// identifier, the plug-in's state saved with the skin's state, a pending state while the bundle
// cannot be loaded, and the search for a bundle that has moved inside the VST3 folders. Saved
// states load bundles only from inside those folders.
#pragma once

#include <string>

#include "appengine/model/RootPathsList.h"
#include "plugin-host/FormatPluginPropertyValue.h"
#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "plugin-host/vst3/VST3StateData.h"

namespace Wexel::Audio::VST3Host {

// The bundle extension, with its dot.
inline constexpr const char* kBundleExtension = ".vst3";

class CVST3PluginPropertyValue
    : public PluginHost::TFormatPluginPropertyValue<CVST3PluginAdapter, Steinberg::FUID, CVST3StateData> {
 public:
  static constexpr char ClassId[] = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

  CVST3PluginPropertyValue() = default;
  CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other) = default;
  ~CVST3PluginPropertyValue() override;

  bool LoadPlugin(const char* path, const Steinberg::FUID& classId) override;
  // Takes the bundle at path only when it offers the current class.
  bool Relocate(const char* path) override;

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

  const Steinberg::FUID& GetClassId() const noexcept { return m_id; }
  // Where a missing bundle of the class is now, searched in the VST3 folders; the path itself
  // when it cannot be found.
  static std::string FindMovedModule(const std::string& path, const Steinberg::FUID& classId);

 private:
  std::string SavedPathText() const;
  static std::string ResolveSavedPath(const char* text);
};

// The 32-digit text of a class identifier, and back (false for a malformed text).
std::string ClassIdText(const Steinberg::FUID& id);
bool ClassIdFromText(const char* text, Steinberg::FUID& id);

}  // namespace Wexel::Audio::VST3Host
