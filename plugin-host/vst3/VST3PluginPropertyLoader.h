// Turning a chosen VST3 bundle into a plug-in slot's value: one factory per audio class of the
// bundle, the user's choice among several, and the load error.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "datamodel/CustomPropertyFileLoader.h"
#include "plugin-host/vst3/VST3PluginPropertyValue.h"

namespace Wexel::Audio::VST3Host {

class CVST3PluginPropertyValueFactory : public PluginHost::IAudioPluginPropertyValueFactory {
 public:
  CVST3PluginPropertyValueFactory(std::string name, std::string path, const Steinberg::FUID& classId)
      : m_name(std::move(name)), m_path(std::move(path)), m_classId(classId) {}
  const char* GetName() const override { return m_name.c_str(); }
  // A value holding the plug-in, or null.
  PluginHost::CAudioPluginPropertyValue* Create() const override;
  IAudioPluginPropertyValueFactory* Clone() const override {
    return new CVST3PluginPropertyValueFactory(*this);
  }
  void Set(std::string name, const Steinberg::FUID& classId) {
    m_name = std::move(name);
    m_classId = classId;
  }

 private:
  std::string m_name;
  std::string m_path;
  Steinberg::FUID m_classId;
};

// The factories of the audio classes of one bundle.
class CVST3PluginIterator : public PluginHost::IAudioPluginPropertyValueFactories {
 public:
  explicit CVST3PluginIterator(const std::string& path)
      : m_shell(path), m_factory("", path, Steinberg::FUID()) {}
  bool IsDone() const override { return m_shell.IsDone(); }
  void End() override { m_shell.End(); }
  void First() override { m_shell.First(); }
  void Next() override { m_shell.Next(); }
  const PluginHost::IAudioPluginPropertyValueFactory* Current() const override;

 private:
  CVST3PluginAdapter::CVST3ShellIterator m_shell;
  mutable CVST3PluginPropertyValueFactory m_factory;
};

class CVST3PluginPropertyLoader : public DataModel::Objects::IDynamicPropertyValueLoader {
 public:
  static constexpr char ClassId[] = "{5B0B1FE2-600B-465C-8475-406D0F298701}";
  // A new value, or null after the load error was shown (nothing when the user cancelled the
  // choice among several classes).
  DataModel::Objects::IDynamicPropertyValue* LoadValue(const char* path) override;
  // The choice among a bundle's classes; the dialog when not set.
  PluginHost::CAudioPluginPropertyValue::ChoiceDialog choice;
  // The load error; the message box when not set.
  PluginHost::CAudioPluginPropertyValue::LoadErrorReport error;
};

}  // namespace Wexel::Audio::VST3Host
