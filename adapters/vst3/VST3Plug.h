// The object a VST3 host sees as the plug-in's component and audio processor. It owns the
// plug-in core and the edit controller, turns the host's bus negotiation into one of the
// filter's input/output configurations, runs the audio block and carries the whole
// plug-in state as XML text in the host's state stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "adapters/vst3/VST3Buses.h"
#include "adapters/vst3/VST3UIThread.h"
#include "audio/dsp/AudioStream.h"
#include "audio/dsp/MIDIEvent.h"
#include "core/Command.h"
#include "core/MessageLoop.h"
#include "core/SingletonInstance.h"
#include "plugin/AudioPluginInternals.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace WexelExt::VST3Plugin {

class CVST3Controller;

class CVST3Plug final : public Steinberg::Vst::IComponent,
                        public Steinberg::Vst::IAudioProcessor,
                        public Steinberg::Vst::IProcessContextRequirements,
                        private CVST3UIThread::IClient {
 public:
  // A new instance from the product hooks with one reference; null when the product
  // allows no instance or its filter cannot be made.
  static Steinberg::FUnknown* Create();
  // Ends the process-wide thread of the module (its last exit) should an instance
  // still hold it; with none left it has ended already. True when no instance holds it.
  static bool StopModuleThreads();

  // FUnknown, shared by both faces.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IComponent
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;
  Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type,
                                          Steinberg::Vst::BusDirection dir) override;
  Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                           Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
  Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo&,
                                               Steinberg::Vst::RoutingInfo&) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                            Steinberg::int32 index, Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

  // IAudioProcessor
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                   Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                  Steinberg::Vst::SpeakerArrangement& arr) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override { return Steinberg::uint32(m_latency.load()); }
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override { return Steinberg::uint32(m_tail.load()); }

  // IProcessContextRequirements: what the transport information reads of the process context.
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

  // For the controller.
  Wexel::Audio::Plugin::CAudioPluginInternals& GetCore() noexcept { return *m_core; }
  // Reads the filter's tail and latency; a new latency is marked for the next tick.
  void RefreshLatency();

  // Events dropped because a block brought more than the reserved storage.
  std::uint64_t GetDroppedEventCount() const noexcept { return m_droppedEvents.load(); }

 private:
  // Takes the description's filter (and clears it there) once the core holds it.
  explicit CVST3Plug(Wexel::Audio::Plugin::PluginDescription& description);
  ~CVST3Plug();

  // The processing-setup record as the component wants the core to have it.
  using SetupRecord = Wexel::Audio::Plugin::SetupProcessingRecord;

  const Wexel::Audio::DSP::IProcessInfo& ProcessInfo() const;
  const Wexel::Audio::DSP::IIOConfiguration& CurrentConfiguration() const;
  void CountActiveChannels();
  void ApplySetup();
  void ResizeStreams();
  // CVST3UIThread::IClient: restart requests on every tick; the core's main-thread calls
  // on the user-interface thread.
  void OnTick() override;
  void OnUIThread() override;
  void ServeUIThread() { m_ui->Serve(); }

  // The audio block (VST3Process.cpp): the format's side of each piece the core runs.
  class CPiece;
  void ProcessPiece(Steinberg::Vst::ProcessData& data, std::int32_t offset, std::int32_t count, bool last);
  void ReadParameterChanges(Steinberg::Vst::IParameterChanges* changes, std::int32_t offset,
                            std::int32_t count, bool last);
  void ReadHostEvents(Steinberg::Vst::IEventList* events, std::int32_t offset, std::int32_t count, bool last);
  void AppendEvent(const Wexel::Audio::MIDI::CMIDIEvent& event) noexcept;
  void MapInputStreams(Steinberg::Vst::ProcessData& data, std::int32_t offset, std::int32_t count);
  void MapOutputStreams(Steinberg::Vst::ProcessData& data, std::int32_t offset, std::int32_t count);
  void PublishOutputParams(const Wexel::Audio::DSP::IConstParamsValues& values);
  void UpdateSilenceFlags(Steinberg::Vst::ProcessData& data, std::int32_t offset);
  void SilenceExtraOutputs(Steinberg::Vst::ProcessData& data);
  void SilenceAllOutputs(Steinberg::Vst::ProcessData& data);
  void CopyInputsToOutputs(Steinberg::Vst::ProcessData& data);

  std::atomic<Steinberg::uint32> m_refCount{1};
  std::atomic<std::int32_t> m_tail{0};
  std::atomic<std::int32_t> m_latency{0};
  std::atomic<std::int32_t> m_latencyChanged{0};
  CBusRecords m_inputBuses;
  CBusRecords m_outputBuses;
  std::vector<Wexel::Audio::DSP::CAudioStream> m_inputStreams;
  std::vector<Wexel::Audio::DSP::CAudioStream> m_outputStreams;
  std::vector<std::vector<float>> m_scratch;
  float m_zero = 0.0f;
  std::shared_ptr<CVST3UIThread> m_ui = std::make_shared<CVST3UIThread>();
  Wexel::Core::TCommand<CVST3UIThread> m_tickCommand{m_ui.get(), &CVST3UIThread::Tick};
  Wexel::Core::TCommand<CVST3Plug> m_resizeCommand{this, &CVST3Plug::ResizeStreams};
  std::unique_ptr<Wexel::Audio::Plugin::CAudioPluginInternals> m_core;
  CVST3Controller* m_controller = nullptr;
  double m_sampleRate = 0.0;
  SetupRecord m_setup;
  SetupRecord m_appliedSetup;
  double m_appliedSampleRate = 44100.0;
  bool m_setupApplied = false;
  std::vector<Wexel::Audio::MIDI::CMIDIEvent> m_events;
  std::int32_t m_eventCount = 0;
  std::atomic<std::uint64_t> m_droppedEvents{0};
  bool m_active = false;
  // The process-wide loop the cores share, held while this instance lives, so that its
  // thread ends with the last instance.
  Wexel::System::TSingletonInstance<Wexel::System::CMessageLoopThread,
                                    Wexel::Audio::Plugin::CAudioPluginInternalsBase>
      m_loop;
};

}  // namespace WexelExt::VST3Plugin
