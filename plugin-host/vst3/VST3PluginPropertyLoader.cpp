/*
 * Makes plug-in values from a bundle's audio classes: LoadValue hands an iterator over them to the
 * shared loader, along with the choice and error callbacks.
 */
#include "plugin-host/vst3/VST3PluginPropertyLoader.h"

namespace Wexel::Audio::VST3Host {

PluginHost::CAudioPluginPropertyValue* CVST3PluginPropertyValueFactory::Create() const {
  auto value = std::make_unique<CVST3PluginPropertyValue>();
  if (!value->LoadPlugin(m_path.c_str(), m_classId)) return nullptr;
  return value.release();
}

const PluginHost::IAudioPluginPropertyValueFactory* CVST3PluginIterator::Current() const {
  // One factory object is refilled at each call, so a pointer returned earlier shows the new
  // class; a caller that wants to keep one needs Clone.
  m_factory.Set(m_shell.GetName(), m_shell.GetClassId());
  return &m_factory;
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::LoadValue(const char* path) {
  std::string file = path ? path : "";
  while (file.size() > 1 && file.back() == '/') file.pop_back();
  CVST3PluginIterator plugins(file);
  return PluginHost::CAudioPluginPropertyValue::LoadModuleValue(file, plugins, "VST3", choice, error);
}

}  // namespace Wexel::Audio::VST3Host
