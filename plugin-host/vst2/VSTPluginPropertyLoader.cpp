#include "plugin-host/vst2/VSTPluginPropertyLoader.h"

namespace Wexel::Audio::VSTHost {

PluginHost::CAudioPluginPropertyValue* CVSTPluginPropertyValueFactory::Create() const {
  if (m_pluginID < 0) return nullptr;
  auto value = std::make_unique<CVSTPluginPropertyValue>();
  if (!value->LoadPlugin(m_path.c_str(), m_pluginID)) return nullptr;
  return value.release();
}

const PluginHost::IAudioPluginPropertyValueFactory* CVSTPluginIterator::Current() const {
  m_factory.Set(m_shell.GetName(), m_shell.GetId());
  return &m_factory;
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::LoadValue(const char* path) {
  const std::string file = path ? path : "";
  CVSTPluginIterator plugins(file);
  plugins.First();
  if (!plugins.IsDone()) {
    std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> picked(
        PluginHost::CAudioPluginPropertyValue::SelectShellPlugin(0, plugins, "VST", choice));
    plugins.End();
    if (!picked) return nullptr;
    if (PluginHost::CAudioPluginPropertyValue* value = picked->Create()) return value;
  }
  std::string name =
      file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  if (error) {
    error(name);
  } else {
    PluginHost::CAudioPluginPropertyValue::ShowLoadError(0, name.c_str(), "VST");
  }
  return nullptr;
}

}  // namespace Wexel::Audio::VSTHost
