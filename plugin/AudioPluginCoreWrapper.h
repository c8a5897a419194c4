// The running plug-in's own core presented as a complete plug-in, so that a skin can treat it
// like a hosted one: its parameters, presets, state and bypass. It never processes audio; the
// core keeps processing through its own adapter. It must not outlive the core.
#pragma once

#include "audio/dsp/FilterProductInfo.h"
#include "core/Command.h"
#include "core/MTEventProvider.h"
#include "plugin/AudioPlugin.h"
#include "plugin/AudioPluginInternals.h"

namespace Wexel::Audio::Plugin {

class CAudioPluginCoreWrapper : public virtual IAudioPlugin, public virtual Serialization::ISerializable {
 public:
  class CAudioProcessor : public virtual IAudioProcessor {
   public:
    // After the core's Initialize: the input parameters ("Bypass" first) are watched.
    explicit CAudioProcessor(CAudioPluginInternalsBase& core);
    CAudioProcessor(const CAudioProcessor&) = delete;
    CAudioProcessor& operator=(const CAudioProcessor&) = delete;
    ~CAudioProcessor() override;

    const DSP::IProcessInfo& GetProcessInfo() const override { return *m_core.GetFilter()->GetProcessInfo(); }
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
    std::int32_t GetTailSize() override { return m_core.GetFilter()->GetTailSize(); }
    std::int32_t GetLatency() override { return m_core.GetFilter()->GetLatency(); }
    // The core sets itself up, starts, processes and stops through its own adapter.
    void Setup(double, const DSP::FilterSetup&) override {}
    void Start() override {}
    void Process(const DSP::FilterProcessData&) override {}
    void Stop() override {}
    // Through the core's "Bypass" parameter; one change notifies once.
    void SetBypass(bool bypassed) override;
    bool IsBypassed() const override { return m_bypassed; }
    Core::IEventProvider* GetBypassEvents() override { return &m_bypassEvents; }
    IParamList& GetParams() override { return *m_params; }
    const IConstParamList& GetConstParams() const override { return *m_params; }
    // Ignored beyond the input parameters.
    void SetParamValue(std::int32_t index, double value) override;

   private:
    void BypassChanged();

    CAudioPluginInternalsBase& m_core;
    CInputParamValueList* m_params;
    bool m_bypassed = false;
    System::CMTEventProvider m_bypassEvents;
    Core::TCommand<CAudioProcessor> m_bypassWatcher{this, &CAudioProcessor::BypassChanged};
  };

  explicit CAudioPluginCoreWrapper(CAudioPluginInternalsBase& core);

  // The core's description, whose metadata also says "self_plugin": the plug-in itself.
  const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_info; }
  IAudioProcessor& GetAudioProcessor() override { return m_processor; }
  IPluginEditor* GetEditor() override { return nullptr; }
  IPresets& GetPresets() override { return m_core.GetFactoryPresets(); }
  IPresetsManager* GetPresetsManager() override { return &m_core; }
  // The plug-in's own state.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return m_core.SerializeTo(stream);
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    return m_core.DeSerializeFrom(stream);
  }

 private:
  CAudioPluginInternalsBase& m_core;
  CAudioProcessor m_processor;
  DSP::CFilterProductInfo m_info;
};

}  // namespace Wexel::Audio::Plugin
