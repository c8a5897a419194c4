// ".vstpreset" files of a hosted VST3 plug-in, as a file loader and saver for the preset
// commands: the SDK's preset format, checked against the plug-in's class identifier.
#pragma once

#include <cstddef>
#include <string>

#include "plugin/AudioPlugin.h"
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Wexel::Audio::VST3Host {

class CVST3PresetFile : public virtual Plugin::IPresetFileLoader, public virtual Plugin::IPresetFileSaver {
 public:
  // Neither interface is counted: Forget before they go.
  CVST3PresetFile(const Steinberg::FUID& classId, Steinberg::Vst::IComponent* component,
                  Steinberg::Vst::IEditController* controller)
      : m_classId(classId), m_component(component), m_controller(controller) {}

  static const char* GetFilePatterns() noexcept { return "*.vstpreset"; }
  // The largest preset file read.
  static constexpr std::size_t kMaxFileSize = 64u << 20;
  // "VST3 Presets" in the user's documents folder, or the documents folder without it.
  static std::string GetFilePath();
  std::string GetPresetFilePatterns() const override { return GetFilePatterns(); }
  std::string GetPresetFolder() const override { return GetFilePath(); }

  // False for a file of another class or one that cannot be read.
  bool LoadFile(const char* path) override;
  // Written whole under a temporary name and renamed, so a failed save leaves the previous file.
  bool SaveFile(const char* path) override;
  void Forget() noexcept {
    m_component = nullptr;
    m_controller = nullptr;
  }

 private:
  Steinberg::FUID m_classId;
  Steinberg::Vst::IComponent* m_component;
  Steinberg::Vst::IEditController* m_controller;
};

}  // namespace Wexel::Audio::VST3Host
