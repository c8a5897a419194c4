// The audio processor of a hosted VST2 plug-in: set-up, start and stop, one block through
// processReplacing with its MIDI both ways and the host's time information, and bypass, by the
// plug-in itself or by the dry input delayed by the plug-in's latency.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/BufferMIDITarget.h"
#include "audio/dsp/IOConfiguration.h"
#include "core/MTEventProvider.h"
#include "platform/vst2/VSTEventBuffer.h"
#include "plugin-host/BypassDelayLine.h"
#include "plugin-host/vst2/VSTHostParams.h"
#include "plugin/AudioPlugin.h"

namespace Wexel::Audio::VSTHost {

class CVSTAudioProcessor : public Plugin::IAudioProcessor {
 public:
  // Events each way per block.
  static constexpr int kMaxEvents = 2048;
  // The block a plug-in is told when the host names none, and the pieces blocks then run in.
  static constexpr std::int32_t kDefaultBlock = 1024;

  CVSTAudioProcessor(Vst2::AEffect* effect, Vst2::audioMasterCallback host);
  CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
  CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;

  const DSP::IProcessInfo& GetProcessInfo() const override { return *m_processInfo; }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return *m_current; }
  std::int32_t GetTailSize() override;
  std::int32_t GetLatency() override { return m_effect->initialDelay; }
  void Setup(double sampleRate, const DSP::FilterSetup& setup) override;
  void Start() override;
  void Process(const DSP::FilterProcessData& block) override;
  void Stop() override;
  void SetBypass(bool bypassed) override;
  bool IsBypassed() const override { return m_bypassed.load(); }
  Core::IEventProvider* GetBypassEvents() override {
    if (m_canBypass) return nullptr;
    return &m_bypassEvents;
  }
  Plugin::IParamList& GetParams() override { return m_params; }
  const Plugin::IConstParamList& GetConstParams() const override { return m_params; }
  void SetParamValue(std::int32_t index, double value) override;

  // --- For the host callback ---
  CVSTHostParamsAdapter& Params() noexcept { return m_params; }
  // The maximum block size, 1024 while none was given.
  std::int32_t GetHostBlockSize() const noexcept { return m_maxBlock > 0 ? m_maxBlock : kDefaultBlock; }
  double GetSampleRate() const noexcept { return m_sampleRate; }
  // The record the plug-in reads; from now on it is filled every block.
  Vst2::VstTimeInfo* RequestTimeInfo() noexcept;
  // The plug-in's MIDI output: to the block's target inside a block, else kept for the next.
  Vst2::VstIntPtr ProcessEventsFromPlugin(const Vst2::VstEvents* events);

  bool HasBypassCapability() const noexcept { return m_canBypass; }
  bool WantsTimeInfo() const noexcept { return m_wantsTime.load(); }

 private:
  void BuildChannels();
  void RefreshTimeInfo() noexcept;
  void FillTimeInfo(const DSP::FilterProcessData& block) noexcept;
  void SendInputEvents(const DSP::FilterProcessData& block, std::int32_t offset, std::int32_t frames);
  void ProcessPiece(const DSP::FilterProcessData& block, std::int32_t offset, std::int32_t frames);
  float* InputPointer(const DSP::FilterProcessData& block, int j, std::int32_t offset, std::int32_t frames);
  Vst2::VstIntPtr Dispatch(Vst2::VstInt32 opcode, Vst2::VstInt32 index = 0, Vst2::VstIntPtr value = 0,
                           void* ptr = nullptr, float opt = 0.0f);

  CVSTHostParamsAdapter m_params;
  Vst2::AEffect* m_effect;
  std::unique_ptr<DSP::CProcessInfo> m_processInfo;
  std::unique_ptr<DSP::CIOConfiguration> m_current;
  double m_sampleRate = 44100.0;
  CBypassDelayLine m_bypassDelay{1};
  std::vector<float*> m_inputs, m_outputs;
  std::vector<DSP::CDynamicAudioStream> m_work;
  std::int32_t m_maxBlock = -1;
  Vst2::CVstEventBuffer m_events{kMaxEvents};
  bool m_started = false;
  std::atomic<bool> m_bypassed{false};
  System::CMTEventProvider m_bypassEvents;
  std::mutex m_midiLock;
  MIDI::IMIDITarget* m_blockTarget = nullptr;
  MIDI::CBufferMIDITarget m_pending{kMaxEvents};
  bool m_canBypass = false;
  std::atomic<bool> m_wantsTime{false};
  Vst2::VstTimeInfo m_time{};
};

}  // namespace Wexel::Audio::VSTHost
