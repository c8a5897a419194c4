// A hosted VST3 plug-in: one class of a module made through the module's factory, its
// component and edit controller initialised with our host application and connected, its
// description read from the factory, and presented as a complete plug-in (audio processor with
// the parameters, editor, programs as presets, preset files, state). Failures are silent: the
// module is unloaded and the caller reports the error.
#pragma once

#include <memory>
#include <string>

#include "audio/dsp/FilterProductInfo.h"
#include "plugin-host/vst3/VST3AudioProcessor.h"
#include "plugin-host/vst3/VST3ComponentHandler.h"
#include "plugin-host/vst3/VST3EditorAdapter.h"
#include "plugin-host/vst3/VST3Module.h"
#include "plugin-host/vst3/VST3PresetFile.h"
#include "plugin-host/vst3/VST3Presets.h"
#include "plugin/AudioPlugin.h"
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::VST3Host {

// The host application a hosted plug-in is given; it lives as long as its adapter, so the
// plug-in's reference counting changes nothing.
class CVST3HostApplication final : public Steinberg::Vst::HostApplication {
 public:
  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class CVST3PluginAdapter : public Plugin::IAudioPlugin, public virtual Serialization::ISerializable {
 public:
  // Null when the module cannot be loaded, has no factory, or cannot make the class.
  static std::unique_ptr<CVST3PluginAdapter> Create(const char* path, const Steinberg::FUID& classId);
  // True when the module at path declares a class with this identifier.
  static bool ModuleHasClass(const char* path, const Steinberg::FUID& classId);
  CVST3PluginAdapter(const CVST3PluginAdapter&) = delete;
  CVST3PluginAdapter& operator=(const CVST3PluginAdapter&) = delete;
  ~CVST3PluginAdapter() override;

  const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_info; }
  Plugin::IAudioProcessor& GetAudioProcessor() override { return *m_audio; }
  Plugin::IPluginEditor* GetEditor() override { return m_editor; }
  Plugin::IPresets& GetPresets() override { return m_presets; }
  Plugin::IPresetFileLoader* GetPresetFileLoader() override { return &m_presetFile; }
  Plugin::IPresetFileSaver* GetPresetFileSaver() override { return &m_presetFile; }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  // ".vstpreset" files: the loader and saver of the preset commands.
  CVST3PresetFile& GetPresetFile() noexcept { return m_presetFile; }
  CVST3AudioProcessor& AudioProcessor() noexcept { return *m_audio; }
  // Null without a controller.
  CVST3ComponentHandler* Handler() const noexcept { return m_handler; }

  // "version", "bypassed", the component's "chunk" and the controller's "controllerChunk".
  // False when the component gives no state (the rest is written all the same).
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Missing or empty chunks change nothing; a chunk the component refuses changes nothing at
  // all and answers false. Else true when "version", "bypassed" and "chunk" were there, or the
  // stream is incremental.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  const Steinberg::FUID& GetClassId() const noexcept { return m_classId; }
  Steinberg::Vst::IComponent* Component() const noexcept { return m_component; }
  Steinberg::Vst::IAudioProcessor* Processor() const noexcept { return m_processor; }
  // Null for a plug-in without a controller.
  Steinberg::Vst::IEditController* Controller() const noexcept { return m_controller; }
  void* GetModuleHandle() const noexcept { return m_module->GetHandle(); }

  // The audio module classes of a module, in factory order; holds the module from First to End.
  class CVST3ShellIterator {
   public:
    explicit CVST3ShellIterator(std::string path) : m_path(std::move(path)) {}
    CVST3ShellIterator(const CVST3ShellIterator&) = delete;
    CVST3ShellIterator& operator=(const CVST3ShellIterator&) = delete;
    virtual ~CVST3ShellIterator() { End(); }
    virtual bool IsDone() const { return m_index == -1; }
    virtual void End();
    virtual void First();
    virtual void Next();
    Steinberg::FUID GetClassId() const { return Steinberg::FUID::fromTUID(m_info.cid); }
    const char* GetName() const noexcept { return m_info.name; }

   private:
    std::string m_path;
    std::unique_ptr<CVST3Module> m_module;
    Steinberg::IPluginFactory* m_factory = nullptr;
    Steinberg::int32 m_index = -1;
    Steinberg::PClassInfo m_info{};
  };

 private:
  CVST3PluginAdapter(std::unique_ptr<CVST3Module> module, const Steinberg::FUID& classId,
                     std::unique_ptr<CVST3HostApplication> host, Steinberg::Vst::IComponent* component,
                     Steinberg::Vst::IAudioProcessor* processor, Steinberg::Vst::IEditController* controller,
                     const DSP::CFilterProductInfo& info);
  // Connects (or disconnects) the component and the controller through their connection points.
  void Connect(bool connect);
  void MakeEditor();

  // Declared first so that it goes last: the module outlives every interface of it.
  std::unique_ptr<CVST3Module> m_module;
  Steinberg::FUID m_classId;
  std::unique_ptr<CVST3HostApplication> m_host;
  Steinberg::Vst::IComponent* m_component;
  Steinberg::Vst::IAudioProcessor* m_processor;
  Steinberg::Vst::IEditController* m_controller;
  DSP::CFilterProductInfo m_info;
  CVST3PresetFile m_presetFile;
  std::unique_ptr<CVST3AudioProcessor> m_audio;
  CVST3ComponentHandler* m_handler = nullptr;
  CVST3EditorAdapter* m_editor = nullptr;
  CVST3Presets m_presets;
};

}  // namespace Wexel::Audio::VST3Host
