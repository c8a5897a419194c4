// The audio processor of a hosted VST3 plug-in: set-up of its buses and processing, blocks
// split at the size it was promised with their parameter changes and MIDI both ways, bypass by
// its own bypass parameter or by the dry input delayed by its latency, and an idle flush that
// hands parameter edits to its processing while the host runs no blocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "core/MessageLoop.h"
#include "core/SingletonInstance.h"
#include "plugin-host/BypassDelayLine.h"
#include "plugin-host/vst3/VST3BusConfigurations.h"
#include "plugin-host/vst3/VST3HostParams.h"
#include "plugin-host/vst3/VST3HostQueues.h"
#include "plugin/AudioPlugin.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace Wexel::Audio::VST3Host {

// The object's interface I with a reference taken, or null when it has none.
template <class I>
I* QueryInterface(Steinberg::FUnknown* unknown) {
  void* obj = nullptr;
  if (!unknown || unknown->queryInterface(I::iid, &obj) != Steinberg::kResultOk) return nullptr;
  return static_cast<I*>(obj);
}

class CVST3AudioProcessor : public Plugin::IAudioProcessor {
 public:
  static constexpr int kMaxEvents = 2048;
  // The block a plug-in is set up for when the host names no maximum.
  static constexpr std::int32_t kDefaultBlock = 1024;
  static constexpr int kIdlePeriodMs = 150;
  // Without blocks for this long, parameter edits go to the plug-in in empty process calls.
  static constexpr int kIdleAfterMs = 1500;

  // Any interface may be null. Null timers: the process-wide loop shared by every hosted VST3
  // processor (tests give their own and run the idle timer themselves).
  CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor* processor, Steinberg::Vst::IComponent* component,
                      Steinberg::Vst::IEditController* controller, System::ITimerProvider* timers = nullptr);
  CVST3AudioProcessor(const CVST3AudioProcessor&) = delete;
  CVST3AudioProcessor& operator=(const CVST3AudioProcessor&) = delete;
  ~CVST3AudioProcessor() override;

  const DSP::IProcessInfo& GetProcessInfo() const override { return m_configurations.GetProcessInfo(); }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
  std::int32_t GetTailSize() override;
  std::int32_t GetLatency() override;
  void Setup(double sampleRate, const DSP::FilterSetup& setup) override;
  void Start() override;
  void Process(const DSP::FilterProcessData& block) override;
  void Stop() override;
  void SetBypass(bool bypassed) override;
  bool IsBypassed() const override { return m_bypassed.load(); }
  Core::IEventProvider* GetBypassEvents() override { return &m_bypassEvents; }
  Plugin::IParamList& GetParams() override { return m_params; }
  const Plugin::IConstParamList& GetConstParams() const override { return m_params; }
  void SetParamValue(std::int32_t index, double value) override;

  // Lets go of the plug-in (its adapter is going): no more timer, parameters or calls.
  void ReleasePlugin();
  CVST3HostParamsAdapter& Params() noexcept { return m_params; }
  // Found when the processor was made: probing leaves the plug-in in its last probed arrangement.
  const CVST3BusConfigurations& Configurations() const noexcept { return m_configurations; }
  int GetBypassParamIndex() const noexcept { return m_bypassIndex; }
  // The block size the plug-in was set up for; 0 before the first set-up.
  std::int32_t GetPluginBlockSize() const noexcept { return m_pluginBlock; }
  // The idle timer's work, as the loop runs it.
  void OnIdleTimer();

 private:
  struct ProgramParam {
    Steinberg::Vst::ParamID id;
    Steinberg::Vst::UnitID unit;
    Steinberg::int32 steps;
  };
  using BusChannels = std::vector<std::vector<float*>>;
  // Controller numbers a plug-in can map: the 128 controllers, channel pressure and pitch bend.
  static constexpr int kMappable = 130;

  void FindBypassParam();
  void ReadMidiMapping();
  void OnBypassParamChanged();
  void SetupBuses(Steinberg::Vst::BusDirection direction,
                  const std::vector<Steinberg::Vst::SpeakerArrangement>& arrangements,
                  const std::vector<std::uint8_t>& active, std::int32_t first, std::int32_t limit);
  // Points for every parameter whose cached value moved since it was last sent; null for none.
  Steinberg::Vst::IParameterChanges* CollectParamChanges();
  void FlushParamChanges(Steinberg::Vst::IParameterChanges* changes);
  void FillProcessContext();
  void ProcessBypassed(const DSP::FilterProcessData& block, Steinberg::Vst::IParameterChanges* changes);
  void BindChannels(const DSP::FilterProcessData& block, std::int32_t from, std::int32_t frames);
  // The chunk's MIDI: notes to the event list, mapped controllers and programs to points.
  bool AddChunkEvents(const DSP::FilterProcessData& block, std::int32_t from, std::int32_t frames);
  bool AddControllerPoints(const MIDI::IConstMIDIEvent& message, Steinberg::int32 offset);
  bool AddProgramPoints(const MIDI::IConstMIDIEvent& message, Steinberg::int32 offset);
  void SendOutputEvents(MIDI::IMIDITarget* target, std::int32_t from);
  void CopyBack(const DSP::FilterProcessData& block, std::int32_t from, std::int32_t frames);
  static void Silence(const DSP::FilterProcessData& block);

  CVST3HostParamsAdapter m_params;
  CVST3BusConfigurations m_configurations;
  const DSP::IIOConfiguration* m_current = nullptr;
  Steinberg::Vst::IAudioProcessor* m_processor;
  Steinberg::Vst::IComponent* m_component;
  Steinberg::Vst::IEditController* m_controller;
  CEventList m_inputEvents{kMaxEvents};
  CEventList m_outputEvents{kMaxEvents};
  CParameterChanges m_inputChanges;
  CParameterChanges m_outputChanges;
  std::vector<Steinberg::Vst::AudioBusBuffers> m_inputBuses, m_outputBuses;
  BusChannels m_inputChannels, m_outputChannels;
  std::int32_t m_totalInputs = 0, m_totalOutputs = 0;
  // Read from the controller once, so that blocks never call it: per event input bus, channel
  // and controller number the mapped parameter, or kNoParamId.
  std::vector<Steinberg::Vst::ParamID> m_midiMapping;
  Steinberg::Vst::UnitID m_programUnits[16];
  std::vector<ProgramParam> m_programParams;
  int m_bypassIndex = -1;
  double m_sampleRate = 44100.0;
  std::int32_t m_maxBlock = -1;
  std::int32_t m_pluginBlock = 0;
  std::vector<DSP::CDynamicAudioStream> m_work;
  CBypassDelayLine m_bypassDelay{1};
  bool m_active = false;
  std::atomic<bool> m_bypassed{false};
  std::atomic<bool> m_settingBypass{false};
  System::CMTEventProvider m_bypassEvents;
  Core::TCommand<CVST3AudioProcessor> m_bypassCommand{this, &CVST3AudioProcessor::OnBypassParamChanged};
  std::vector<double> m_lastSent;
  // The cache's write count when it was last walked.
  std::uint64_t m_walkedWrites = ~std::uint64_t(0);
  Steinberg::Vst::ProcessContext m_context{};
  // Set while the host runs blocks; guards everything a block or a flush touches.
  System::CLockableBool m_processLock;
  std::atomic<bool> m_activity{false};
  std::atomic<bool> m_setUp{false};
  int m_idleTicks = 0;
  System::TSingletonInstance<System::CMessageLoopThread, CVST3AudioProcessor> m_loop;
  System::ITimerProvider* m_timers = nullptr;
  Core::TCommand<CVST3AudioProcessor> m_idleCommand{this, &CVST3AudioProcessor::OnIdleTimer};
};

}  // namespace Wexel::Audio::VST3Host
