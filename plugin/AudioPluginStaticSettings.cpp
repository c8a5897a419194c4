#include "plugin/AudioPluginStaticSettings.h"

#include <mutex>

#include "core/ProcessWide.h"

namespace Wexel::Audio::Plugin {

CStaticSettings::CStaticSettings(IAudioPluginDataPath* paths) : m_paths(paths), m_settings(*m_paths) {}

void CStaticSettings::InitParameterDescriptions(const CParamInfoList& inputs, const CParamInfoList& outputs) {
  m_settings.InitParameterDescriptions(inputs, outputs);
}

namespace {
// The settings every core of the process shares: not a static object, since cores may still
// be destroyed during static destruction; freed at the module's last exit.
std::mutex g_staticSettingsLock;
CStaticSettings* g_staticSettings = nullptr;

void ReleaseStaticSettings() {
  std::lock_guard lock(g_staticSettingsLock);
  delete g_staticSettings;
  g_staticSettings = nullptr;
}
}  // namespace

IStaticSettings* CStaticSettings::GetProcessWide(const IPackageInfo* package) {
  std::lock_guard lock(g_staticSettingsLock);
  if (!g_staticSettings) {
    g_staticSettings = new CStaticSettings(new CAudioPluginDllFilePaths(package));
    System::AtProcessWideRelease(&ReleaseStaticSettings);
  }
  return g_staticSettings;
}

}  // namespace Wexel::Audio::Plugin
