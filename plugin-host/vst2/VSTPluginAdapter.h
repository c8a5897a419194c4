// A hosted VST2 plug-in: its module loaded by path, its effect made through the module's entry
// point with our host callback, and presented as a complete plug-in (description, audio
// processor with the parameters, programs). Modules that do not give a well-formed effect are
// refused and released.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/dsp/FilterProductInfo.h"
#include "platform/vst2/VSTInterface.h"
#include "plugin-host/ModuleLoading.h"
#include "plugin-host/vst2/VSTAudioProcessor.h"
#include "plugin-host/vst2/VSTEditorAdapter.h"
#include "plugin-host/vst2/VSTPresetFile.h"
#include "plugin/AudioPlugin.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::VSTHost {

// The callback every hosted effect gets.
Vst2::VstIntPtr VSTHostCallback(Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                Vst2::VstIntPtr value, void* ptr, float opt);

// One program of a hosted plug-in.
class CVSTPreset : public Plugin::IPreset {
 public:
  CVSTPreset(Vst2::AEffect* effect, int index) : m_effect(effect), m_index(index) {}
  const char* GetName() const override;
  bool Load() override;

 private:
  Vst2::AEffect* m_effect;
  int m_index;
  mutable char m_name[96] = {};
};

class CVSTPluginAdapter : public Plugin::IAudioPlugin, public virtual Serialization::ISerializable {
 public:
  // pluginID 0 asks for the module's own plug-in, another value a shell module for that one.
  // Null, with the reason in error, when the module is not a usable VST2 plug-in.
  static std::unique_ptr<CVSTPluginAdapter> Create(const char* path, Vst2::VstInt32 pluginID,
                                                   std::string* error = nullptr);
  static bool ModuleHasPlugin(const char* path, Vst2::VstInt32 pluginID);
  ~CVSTPluginAdapter() override;

  const DSP::IConstFilterProductInfo& GetProductInfo() const override { return *m_info; }
  Plugin::IAudioProcessor& GetAudioProcessor() override { return *m_processor; }
  Plugin::IPluginEditor* GetEditor() override { return m_editor.get(); }
  CVSTEditorAdapter* Editor() noexcept { return m_editor.get(); }
  Plugin::IPresets& GetPresets() override { return m_programs; }
  Plugin::IPresetFileLoader* GetPresetFileLoader() override { return &m_presetFile; }
  Plugin::IPresetFileSaver* GetPresetFileSaver() override { return &m_presetFile; }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }

  // The plug-in's state: bypass, identity, its chunk or its parameter values, its program. A state
  // of another plug-in is refused whole.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // Program and bank files.
  CVSTPresetFile& GetPresetFile() noexcept { return m_presetFile; }

  CVSTAudioProcessor& Processor() noexcept { return *m_processor; }
  Vst2::AEffect* GetEffect() const noexcept { return m_effect; }
  bool IsOpened() const noexcept { return m_opened; }
  bool HasEditor() const noexcept { return (m_effect->flags & Vst2::effFlagsHasEditor) != 0; }

  // The framework's category code for a VST2 category and flags.
  static std::int32_t CategoryCode(Vst2::VstIntPtr category, Vst2::VstInt32 flags) noexcept;

  // The plug-ins of a module: one entry (identifier 0) for a plain module, one per plug-in of
  // a shell module. Holds the module loaded from First until End.
  class CVSTShellIterator {
   public:
    explicit CVSTShellIterator(std::string path) : m_path(std::move(path)) {}
    CVSTShellIterator(const CVSTShellIterator&) = delete;
    CVSTShellIterator& operator=(const CVSTShellIterator&) = delete;
    virtual ~CVSTShellIterator() { End(); }
    virtual bool IsDone() const { return m_id == -1; }
    virtual void End();
    virtual void First();
    virtual void Next();
    Vst2::VstInt32 GetId() const noexcept { return m_id; }
    const std::string& GetName() const noexcept { return m_name; }

   private:
    Vst2::VstInt32 m_id = -1;
    std::string m_name;
    PluginHost::ModuleHandle m_module = nullptr;
    Vst2::AEffect* m_effect = nullptr;
    std::string m_path;
    bool m_shell = false;
  };

 private:
  class CPrograms : public Plugin::IPresets {
   public:
    std::int32_t GetCount() const override { return std::int32_t(items.size()); }
    const Plugin::IPreset& GetAt(int index) const override { return *items[std::size_t(index)]; }
    Plugin::IPreset& GetAt(int index) override { return *items[std::size_t(index)]; }
    std::vector<std::unique_ptr<CVSTPreset>> items;
  };

  CVSTPluginAdapter(Vst2::AEffect* effect, PluginHost::ModuleHandle module, const std::string& defaultName);
  Vst2::VstIntPtr Dispatch(Vst2::VstInt32 opcode, Vst2::VstInt32 index = 0, Vst2::VstIntPtr value = 0,
                           void* ptr = nullptr, float opt = 0.0f);
  std::string Text(Vst2::VstInt32 opcode);

  bool m_opened = false;
  std::unique_ptr<DSP::CFilterProductInfo> m_info;
  PluginHost::ModuleHandle m_module;
  Vst2::AEffect* m_effect;
  std::unique_ptr<CVSTAudioProcessor> m_processor;
  std::unique_ptr<CVSTEditorAdapter> m_editor;
  std::int32_t m_stateVersion = 2;
  CPrograms m_programs;
  CVSTPresetFile m_presetFile;
};

}  // namespace Wexel::Audio::VSTHost
