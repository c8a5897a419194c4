// The process-wide settings every plug-in instance shares: the data folders and the global
// settings (MIDI assignments, output refresh rate) read from their file once a process.
#pragma once

#include <memory>

#include "datamodel/PackageInfo.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"

namespace Wexel::Audio::Plugin {

// The process-wide settings of the plug-in: the data folders and the global settings.
class IStaticSettings {
 public:
  // Hands the descriptions to the global settings and loads their file; only the
  // first call of the process has an effect.
  virtual void InitParameterDescriptions(const CParamInfoList& inputs, const CParamInfoList& outputs) = 0;
  virtual CAudioPluginDefaultSettings& GetDefaultSettings() = 0;
  virtual const IAudioPluginDataPath& GetDataPath() = 0;
  virtual ~IStaticSettings() = default;
};

// Static settings over one set of paths (the process-wide ones, or a test's).
class CStaticSettings : public IStaticSettings {
 public:
  // Takes over paths.
  explicit CStaticSettings(IAudioPluginDataPath* paths);
  void InitParameterDescriptions(const CParamInfoList& inputs, const CParamInfoList& outputs) override;
  CAudioPluginDefaultSettings& GetDefaultSettings() override { return m_settings; }
  const IAudioPluginDataPath& GetDataPath() override { return *m_paths; }

  // The process's settings, made by the first call from the paths of the plug-in
  // file that holds this code; kept until the library unloads.
  static IStaticSettings* GetProcessWide(const IPackageInfo* package);

 private:
  std::unique_ptr<IAudioPluginDataPath> m_paths;
  CAudioPluginDefaultSettings m_settings;
};

}  // namespace Wexel::Audio::Plugin
