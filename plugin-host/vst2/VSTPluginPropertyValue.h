// A hosted VST2 plug-in as the value of a skin's plug-in slot: the module path and plug-in
// identifier, the plug-in's state saved with the skin's state, a pending state while the module
// cannot be loaded, and the search for a module that has moved inside the plug-in folders.
// Saved states load modules only from inside those folders.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "appengine/model/RootPathsList.h"
#include "plugin-host/FormatPluginPropertyValue.h"
#include "plugin-host/PluginFileChecker.h"
#include "plugin-host/RelocationCache.h"
#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "plugin-host/vst2/VSTStateData.h"

namespace Wexel::Audio::VSTHost {

// The process's record of moved VST2 modules.
PluginHost::CRelocationCache& VSTRelocationCache();
// The plug-in folders used without a preference.
const char* DefaultVSTFolders();
// The module file extension, with its dot.
inline constexpr const char* kModuleExtension = ".so";

class CVSTPluginPropertyValue
    : public PluginHost::TFormatPluginPropertyValue<CVSTPluginAdapter, Vst2::VstInt32, CVSTStateData> {
 public:
  static constexpr char ClassId[] = "{37B3E375-2258-4189-8507-350088B68F4C}";

  CVSTPluginPropertyValue() = default;
  CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other);
  ~CVSTPluginPropertyValue() override;

  // The module's plug-in gives the identifier kept.
  bool LoadPlugin(const char* path, const Vst2::VstInt32& pluginID) override;
  // Takes the module at path only when it holds the current plug-in.
  bool Relocate(const char* path) override;

  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  const char* GetTypeId() const override { return ClassId; }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override {
    return new CVSTPluginPropertyValue(*this);
  }
  // Takes the plug-in folder preference from the owner's objects; null lets it go.
  void ConnectObjects(const Runtime::INamedObjectsFactory* objects) override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  Vst2::VstInt32 GetPluginID() const noexcept { return m_id; }
  // The plug-in folders as the preference (or the default) gives them now.
  AppEngine::CRootPathsList GetFolders() const;
  // Whether the file, with links resolved, lies inside one of the plug-in folders.
  bool IsInsideFolders(const std::string& path) const;
  // Where a missing module of the plug-in is now, searched in the plug-in folders; the path
  // itself when it cannot be found.
  std::string FindMovedModule(const std::string& path, Vst2::VstInt32 pluginID) const;

 private:
  class CPreference;
  std::string SavedPathText() const;
  std::string ResolveSavedPath(const char* text) const;

  std::shared_ptr<CPreference> m_preference;
  mutable std::mutex m_foldersLock;
};

// A file search's test of whether a candidate is the missing module: a long enough common
// prefix of the names, the same extension, and the saved plug-in inside.
class CVSTPluginFileChecker : public PluginHost::CPluginFileChecker {
 public:
  CVSTPluginFileChecker(const std::string& missingPath, Vst2::VstInt32 pluginID)
      : CPluginFileChecker(missingPath), m_pluginID(pluginID) {}

 protected:
  bool HoldsPlugin(const std::string& path) const override;

 private:
  Vst2::VstInt32 m_pluginID;
};

}  // namespace Wexel::Audio::VSTHost
