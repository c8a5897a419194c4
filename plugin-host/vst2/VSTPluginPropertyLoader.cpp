/*
 * Lists the plug-ins of a module file as factories and loads a chosen one into a new property
 * value.
 */
#include "plugin-host/vst2/VSTPluginPropertyLoader.h"

namespace Wexel::Audio::VSTHost {

PluginHost::CAudioPluginPropertyValue* CVSTPluginPropertyValueFactory::Create() const {
  if (m_pluginID < 0) return nullptr;
  auto value = std::make_unique<CVSTPluginPropertyValue>();
  if (!value->LoadPlugin(m_path.c_str(), m_pluginID)) return nullptr;
  return value.release();
}

const PluginHost::IAudioPluginPropertyValueFactory* CVSTPluginIterator::Current() const {
  // The same factory object is refilled on each call, so a caller keeping one past the next call
  // must Clone() it.
  m_factory.Set(m_shell.GetName(), m_shell.GetId());
  return &m_factory;
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::LoadValue(const char* path) {
  const std::string file = path ? path : "";
  CVSTPluginIterator plugins(file);
  return PluginHost::CAudioPluginPropertyValue::LoadModuleValue(file, plugins, "VST", choice, error);
}

}  // namespace Wexel::Audio::VSTHost
