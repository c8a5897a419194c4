// Turning a chosen VST2 module file into a plug-in slot's value: one factory per plug-in of
// the module (several for a shell), the user's choice among them, and the load error.
#pragma once

#include <memory>
#include <string>

#include "datamodel/CustomPropertyFileLoader.h"
#include "plugin-host/vst2/VSTPluginPropertyValue.h"

namespace Wexel::Audio::VSTHost {

class CVSTPluginPropertyValueFactory : public PluginHost::IAudioPluginPropertyValueFactory {
 public:
  CVSTPluginPropertyValueFactory(std::string name, std::string path, Vst2::VstInt32 pluginID)
      : m_name(std::move(name)), m_path(std::move(path)), m_pluginID(pluginID) {}
  const char* GetName() const override { return m_name.c_str(); }
  // A value holding the plug-in, or null (also for a negative identifier).
  PluginHost::CAudioPluginPropertyValue* Create() const override;
  IAudioPluginPropertyValueFactory* Clone() const override {
    return new CVSTPluginPropertyValueFactory(*this);
  }
  void Set(std::string name, Vst2::VstInt32 pluginID) {
    m_name = std::move(name);
    m_pluginID = pluginID;
  }

 private:
  std::string m_name;
  std::string m_path;
  Vst2::VstInt32 m_pluginID;
};

// The factories of the plug-ins of one module file.
class CVSTPluginIterator : public PluginHost::IAudioPluginPropertyValueFactories {
 public:
  explicit CVSTPluginIterator(const std::string& path) : m_shell(path), m_factory("", path, 0) {}
  bool IsDone() const override { return m_shell.IsDone(); }
  void End() override { m_shell.End(); }
  void First() override { m_shell.First(); }
  void Next() override { m_shell.Next(); }
  const PluginHost::IAudioPluginPropertyValueFactory* Current() const override;

 private:
  CVSTPluginAdapter::CVSTShellIterator m_shell;
  mutable CVSTPluginPropertyValueFactory m_factory;
};

class CVSTPluginPropertyLoader : public DataModel::Objects::IDynamicPropertyValueLoader {
 public:
  static constexpr char ClassId[] = "{E7787AC0-ACF0-4D05-835B-2B2873E09513}";
  // A new value, or null after the load error was shown (nothing when the user cancelled the
  // choice of a shell's plug-in).
  DataModel::Objects::IDynamicPropertyValue* LoadValue(const char* path) override;
  // The choice among a shell's plug-ins; the dialog when not set.
  PluginHost::CAudioPluginPropertyValue::ChoiceDialog choice;
  // The load error; the message box when not set.
  PluginHost::CAudioPluginPropertyValue::LoadErrorReport error;
};

}  // namespace Wexel::Audio::VSTHost
