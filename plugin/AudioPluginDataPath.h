// Where a plug-in file finds and keeps its files: the factory data folder beside the
// plug-in's shared library, the user's skins and presets folders and the folder of
// the global settings file. Computed once; read-only afterwards, from any thread.
#pragma once

#include "core/CharString.h"
#include "datamodel/PackageInfo.h"

namespace Wexel::Audio::Plugin {

class IAudioPluginDataPath {
 public:
  // Each text is never null; "" when not computed. Folders end with "/".
  virtual const char* GetModelFile() const = 0;
  virtual const char* GetSharedModelFile() const = 0;
  virtual const char* GetGlobalModelFile() const = 0;
  virtual const char* GetManualFile() const = 0;
  virtual const char* GetAboutFile() const = 0;
  virtual const char* GetFactoryDefaultSkinFile() const = 0;
  virtual const char* GetFactoryDataFolder() const = 0;
  virtual const char* GetFactoryPresetsFolder() const = 0;
  virtual const char* GetFactorySkinsFolder() const = 0;
  virtual const char* GetLegalFolder() const = 0;
  virtual const char* GetGlobalSettingsFile() const = 0;
  virtual const char* GetSettingsFolder() const = 0;
  virtual const char* GetUserDataFolder() const = 0;
  virtual const char* GetUserPresetsFolder() const = 0;
  virtual const char* GetUserSkinsFolder() const = 0;
  virtual const char* GetPackageKey() const = 0;
  virtual ~IAudioPluginDataPath() = default;
};

// Holds the texts; computes nothing.
class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath {
 public:
  const char* GetModelFile() const override { return m_modelFile.CStr(); }
  const char* GetSharedModelFile() const override { return m_sharedModelFile.CStr(); }
  const char* GetGlobalModelFile() const override { return m_globalModelFile.CStr(); }
  const char* GetManualFile() const override { return m_manualFile.CStr(); }
  const char* GetAboutFile() const override { return m_aboutFile.CStr(); }
  const char* GetFactoryDefaultSkinFile() const override { return m_factoryDefaultSkinFile.CStr(); }
  const char* GetFactoryDataFolder() const override { return m_factoryDataFolder.CStr(); }
  const char* GetFactoryPresetsFolder() const override { return m_factoryPresetsFolder.CStr(); }
  const char* GetFactorySkinsFolder() const override { return m_factorySkinsFolder.CStr(); }
  const char* GetLegalFolder() const override { return m_legalFolder.CStr(); }
  const char* GetGlobalSettingsFile() const override { return m_globalSettingsFile.CStr(); }
  const char* GetSettingsFolder() const override { return m_settingsFolder.CStr(); }
  const char* GetUserDataFolder() const override { return m_userDataFolder.CStr(); }
  const char* GetUserPresetsFolder() const override { return m_userPresetsFolder.CStr(); }
  const char* GetUserSkinsFolder() const override { return m_userSkinsFolder.CStr(); }
  const char* GetPackageKey() const override { return m_packageKey.CStr(); }

 protected:
  Core::CCharString m_modelFile;
  Core::CCharString m_sharedModelFile;
  Core::CCharString m_globalModelFile;
  Core::CCharString m_manualFile;
  Core::CCharString m_aboutFile;
  Core::CCharString m_factoryDefaultSkinFile;
  Core::CCharString m_factorySkinsFolder;
  Core::CCharString m_factoryPresetsFolder;
  Core::CCharString m_factoryDataFolder;
  Core::CCharString m_legalFolder;
  Core::CCharString m_globalSettingsFile;
  Core::CCharString m_settingsFolder;
  Core::CCharString m_userDataFolder;
  Core::CCharString m_userPresetsFolder;
  Core::CCharString m_userSkinsFolder;
  Core::CCharString m_packageKey;
};

// Before a file is written at path: when path lies in the user's data folder, the folders
// on the way to it are created when missing. False when a folder could not be made.
bool CreateFolderToWrite(const IAudioPluginDataPath& paths, const char* path);

class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase {
 public:
  // The paths of the shared library that holds this code; package may be null.
  explicit CAudioPluginDllFilePaths(const IPackageInfo* package);
  // The paths of the plug-in file at modulePath (a full path, as the loader resolved
  // it). The settings folder is created when missing; the user's folders among the
  // documents only when something is first written there (CreateFolderToWrite), so that
  // a host's scan leaves the documents folder alone.
  CAudioPluginDllFilePaths(const char* modulePath, const IPackageInfo* package);

 private:
  void Compute(const char* modulePath, const IPackageInfo* package);
};

}  // namespace Wexel::Audio::Plugin
