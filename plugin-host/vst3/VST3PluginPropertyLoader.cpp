#include "plugin-host/vst3/VST3PluginPropertyLoader.h"

namespace Wexel::Audio::VST3Host {

PluginHost::CAudioPluginPropertyValue* CVST3PluginPropertyValueFactory::Create() const {
  auto value = std::make_unique<CVST3PluginPropertyValue>();
  if (!value->LoadPlugin(m_path.c_str(), m_classId)) return nullptr;
  return value.release();
}

const PluginHost::IAudioPluginPropertyValueFactory* CVST3PluginIterator::Current() const {
  m_factory.Set(m_shell.GetName(), m_shell.GetClassId());
  return &m_factory;
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::LoadValue(const char* path) {
  std::string file = path ? path : "";
  while (file.size() > 1 && file.back() == '/') file.pop_back();
  CVST3PluginIterator plugins(file);
  plugins.First();
  if (!plugins.IsDone()) {
    std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> picked(
        PluginHost::CAudioPluginPropertyValue::SelectShellPlugin(0, plugins, "VST3", choice));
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
    PluginHost::CAudioPluginPropertyValue::ShowLoadError(0, name.c_str(), "VST3");
  }
  return nullptr;
}

}  // namespace Wexel::Audio::VST3Host
