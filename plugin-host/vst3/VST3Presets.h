// The programs of a hosted VST3 plug-in's root program list as the framework's presets: loading
// one sets the plug-in's program-change parameter to the program's value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin/PresetsManager.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Wexel::Audio::VST3Host {

class CVST3Preset : public Plugin::IPreset {
 public:
  // Neither the controller nor the handler is counted.
  CVST3Preset(std::string name, Steinberg::Vst::ParamID id, double value,
              Steinberg::Vst::IEditController* controller, Steinberg::Vst::IComponentHandler* handler)
      : m_name(std::move(name)), m_id(id), m_value(value), m_controller(controller), m_handler(handler) {}
  const char* GetName() const override { return m_name.c_str(); }
  // To the controller, then through the handler so that the cache and the processing learn it.
  bool Load() override;
  double GetValue() const noexcept { return m_value; }

 private:
  std::string m_name;
  Steinberg::Vst::ParamID m_id;
  double m_value;
  Steinberg::Vst::IEditController* m_controller;
  Steinberg::Vst::IComponentHandler* m_handler;
};

class CVST3Presets : public Plugin::IPresets {
 public:
  // Empty without a root program-change parameter, unit information or a root program list.
  void Build(Steinberg::Vst::IEditController* controller, Steinberg::Vst::IComponentHandler* handler);
  std::int32_t GetCount() const override { return std::int32_t(m_items.size()); }
  const Plugin::IPreset& GetAt(int index) const override { return *m_items[std::size_t(index)]; }
  Plugin::IPreset& GetAt(int index) override { return *m_items[std::size_t(index)]; }
  const CVST3Preset& Item(int index) const { return *m_items[std::size_t(index)]; }

 private:
  std::vector<std::unique_ptr<CVST3Preset>> m_items;
};

}  // namespace Wexel::Audio::VST3Host
