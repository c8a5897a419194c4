// A hosted plug-in run oversampled: its processor works at the ratio times the host's rate,
// each block resampled up before it and down after it, MIDI times moved into and out of the
// oversampled time base, and latency and tail reported in host samples. Everything else
// passes through to the hosted plug-in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/BufferMIDITarget.h"
#include "audio/dsp/SampleRateConverter.h"
#include "plugin/AudioPlugin.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::PluginHost {

// The host's transport as the oversampled plug-in sees it: positions earlier by the up
// converter's delay, in oversampled samples. The framework's transport carries no questions of
// its own yet, so the corrections are offered over the host's values.
class CLocalTransportInfoWrapper : public DSP::ITransportInfo {
 public:
  CLocalTransportInfoWrapper(const DSP::ITransportInfo& host, double ratio, double upLatency,
                             double sampleRate) noexcept
      : m_host(host), m_ratio(ratio), m_upLatency(upLatency), m_sampleRate(sampleRate) {}

  const DSP::ITransportInfo& GetHost() const noexcept { return m_host; }
  std::int64_t GetPositionInSamples(std::int64_t hostSamples) const noexcept;
  double GetPositionInSeconds(double hostSeconds) const noexcept;
  double GetPositionInQuarterNotes(double hostQuarterNotes, double tempo, int denominator) const noexcept;

 private:
  const DSP::ITransportInfo& m_host;
  double m_ratio;
  double m_upLatency;
  double m_sampleRate;
};

class CAudioPluginWrapper : public Plugin::IAudioPlugin, public virtual Serialization::ISerializable {
 public:
  class CAudioProcessorWrapper : public Plugin::IAudioProcessor {
   public:
    CAudioProcessorWrapper(Plugin::IAudioProcessor& wrapped, double ratio, std::int32_t quality);
    CAudioProcessorWrapper(const CAudioProcessorWrapper&) = delete;
    CAudioProcessorWrapper& operator=(const CAudioProcessorWrapper&) = delete;

    const DSP::IProcessInfo& GetProcessInfo() const override { return m_wrapped.GetProcessInfo(); }
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override {
      return m_wrapped.GetCurrentIOConfiguration();
    }
    // In host samples; a negative tail (endless) stays as it is.
    std::int32_t GetTailSize() override;
    // The hosted latency in host samples plus both converters' delays.
    std::int32_t GetLatency() override;
    // Sets the hosted processor up at the oversampled rate and sizes every buffer for the
    // largest block, so that blocks do not allocate.
    void Setup(double sampleRate, const DSP::FilterSetup& setup) override;
    void Start() override { m_wrapped.Start(); }
    void Process(const DSP::FilterProcessData& block) override;
    void Reserved() override { m_wrapped.Reserved(); }
    void Stop() override { m_wrapped.Stop(); }
    void SetBypass(bool bypassed) override { m_wrapped.SetBypass(bypassed); }
    bool IsBypassed() const override { return m_wrapped.IsBypassed(); }
    Core::IEventProvider* GetBypassEvents() override { return m_wrapped.GetBypassEvents(); }
    // The hosted parameters, as the hosted processor's constant list gives them.
    Plugin::IParamList& GetParams() override;
    const Plugin::IConstParamList& GetConstParams() const override { return m_wrapped.GetConstParams(); }
    void SetParamValue(std::int32_t index, double value) override { m_wrapped.SetParamValue(index, value); }
    // Frees converters, streams and buffers (not the hosted processor).
    void Destroy();

    double GetRatio() const noexcept { return m_ratio; }
    std::int32_t GetQuality() const noexcept { return m_quality; }
    double GetUpLatency() const noexcept { return m_upLatency; }
    double GetDownLatency() const noexcept { return m_downLatency; }

   private:
    // Streams picked per channel without copying: the host's own or our buffers.
    class CStreamRefs : public DSP::IAudioStreams {
     public:
      void SetCount(std::int32_t count) { m_items.assign(std::size_t(std::max(count, 0)), nullptr); }
      void Set(std::int32_t index, DSP::IAudioStream* stream) noexcept {
        m_items[std::size_t(index)] = stream;
      }
      std::int32_t GetCount() const override { return std::int32_t(m_items.size()); }
      const DSP::IAudioStream& GetAt(int index) const override { return *m_items[std::size_t(index)]; }
      DSP::IAudioStream& GetAt(int index) override { return *m_items[std::size_t(index)]; }

     private:
      std::vector<DSP::IAudioStream*> m_items;
    };

    std::int32_t ResampleUp(const DSP::FilterProcessData& block);
    void MoveEventsIn(const DSP::FilterProcessData& block, std::int32_t oversampled);
    void MoveEventsOut(const DSP::FilterProcessData& block, std::int32_t oversampled);
    void ResampleDown(const DSP::FilterProcessData& block, std::int32_t oversampled);

    Plugin::IAudioProcessor& m_wrapped;
    double m_ratio;
    std::int32_t m_quality;
    double m_sampleRate = 1.0;
    std::unique_ptr<DSP::CSampleRateConverter> m_up, m_down;
    double m_upLatency = 0.0;
    double m_downLatency = 0.0;
    DSP::CDynamicAudioStreams m_oversampledInputs, m_oversampledOutputs, m_hostRateBuffers;
    CStreamRefs m_inputRefs, m_outputRefs;
    MIDI::CBufferMIDITarget m_midiIn, m_midiOut;
  };

  // Owns the plug-in.
  CAudioPluginWrapper(std::unique_ptr<Plugin::IAudioPlugin> plugin, double ratio, std::int32_t quality);

  const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_plugin->GetProductInfo(); }
  Plugin::IAudioProcessor& GetAudioProcessor() override { return m_processor; }
  Plugin::IPluginEditor* GetEditor() override { return m_plugin->GetEditor(); }
  Plugin::IPresets& GetPresets() override { return m_plugin->GetPresets(); }
  Plugin::IPresetFileLoader* GetPresetFileLoader() override { return m_plugin->GetPresetFileLoader(); }
  Plugin::IPresetFileSaver* GetPresetFileSaver() override { return m_plugin->GetPresetFileSaver(); }
  Plugin::IPresetsManager* GetPresetsManager() override { return m_plugin->GetPresetsManager(); }
  // The hosted plug-in's state; false when it keeps none.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  Plugin::IAudioPlugin& GetPlugin() noexcept { return *m_plugin; }
  CAudioProcessorWrapper& GetProcessorWrapper() noexcept { return m_processor; }

 private:
  std::unique_ptr<Plugin::IAudioPlugin> m_plugin;
  CAudioProcessorWrapper m_processor;
};

}  // namespace Wexel::Audio::PluginHost
