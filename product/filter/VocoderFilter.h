// The product's signal-processing filter: owns the vocoder and synthesizer engines, maps the
// host's buses onto the engine channels and keeps the engine arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/dsp/BaseCoreDSPFilter.h"
#include "audio/dsp/FilterProperties.h"
#include "product/dsp/BrutalPitchQuantizerSynth.h"
#include "product/dsp/Gain.h"
#include "product/filter/EngineArguments.h"
#include "product/filter/FreezeBuffer.h"
#include "product/filter/MacroOffsets.h"
#include "product/filter/Notes.h"
#include "product/filter/PersistentState.h"
#include "product/filter/PluginIO.h"
#include "product/filter/QuantiserHandover.h"

namespace SOLVARAVOCODER {

class CSOLVARAVOCODERFilter : public Wexel::Audio::DSP::CBaseCoreDSPFilter, private IEngineValueEffects {
 public:
  // Indices of the output parameters.
  enum EOutputParam : int {
    kOutputLevel = 0,
    kInputLevelOut,
    kSidechainLevel,
    kFlashKeyboardModeTrigger,
    kFilterStatus,
    kFilterStatusUpdated,
    kNumOutputParams
  };
  static constexpr int kNumOutputStrings = 7;
  static constexpr int kLatencyLabel = 6;
  // Events beyond this many in one block are played at the start of their piece.
  static constexpr int kMaxBlockEvents = 4096;

  CSOLVARAVOCODERFilter();
  // A clone keeps no engines: it is unprepared.
  CSOLVARAVOCODERFilter(const CSOLVARAVOCODERFilter& other);
  ~CSOLVARAVOCODERFilter() override;

  IFilter* Clone() const override { return new CSOLVARAVOCODERFilter(*this); }
  const Wexel::Audio::DSP::IConstFilterProductInfo* GetProductInfo() const override;
  const Wexel::Audio::DSP::IProcessInfo* GetProcessInfo() const override;
  const Wexel::Audio::DSP::IConstParamInfos& GetInputParamInfos() const override;
  const Wexel::Audio::DSP::IConstCustomPropertyInfos& GetInputCustomPropertyInfos() const override;
  void SetInputValues(const Wexel::Audio::DSP::IConstFilterProperties& properties) override;
  std::int32_t GetTailSize() const override { return -1; }
  std::int32_t GetLatency() const override { return m_latency; }

  Wexel::Serialization::ISerializable* GetPersistentState() override { return &m_persistentState; }
  void UpdatePersistentState() override;
  // A loaded state's freeze buffer becomes the live one, pending publication or hand-over.
  void ApplyPersistentState();
  void OnDeferredUpdate() override { ApplyPersistentState(); }
  void RefreshOutputs() override;

  const Wexel::Audio::DSP::IConstParamInfos& GetOutputParamInfos() const override;
  const Wexel::Audio::DSP::IConstParamsValues& GetOutputParamValues() const override {
    return m_outputParamValues;
  }
  const Wexel::Audio::DSP::IConstStringInfos& GetOutputStringInfos() const override;
  const Wexel::Audio::DSP::IConstStringValues& GetOutputStringValues() const override {
    return m_outputStrings;
  }
  const Wexel::Audio::DSP::IConstDirtyFlags& GetOutputStringsDirty() const override {
    return m_outputStringsDirty;
  }
  const Wexel::Audio::DSP::IConstCustomPropertyInfos& GetOutputCustomPropertyInfos() const override;
  const Wexel::Audio::DSP::IConstCustomPropertyValues& GetOutputCustomPropertyValues() const override {
    return m_outputCustomValues;
  }
  const Wexel::Audio::DSP::IConstDirtyFlags& GetOutputCustomPropertiesDirty() const override {
    return m_outputCustomDirty;
  }
  // The reader of the outputs clears a flag once it has taken the value.
  Wexel::Audio::DSP::CDirtyFlags& OutputStringsDirty() noexcept { return m_outputStringsDirty; }
  Wexel::Audio::DSP::CDirtyFlags& OutputCustomPropertiesDirty() noexcept { return m_outputCustomDirty; }

  bool HasEngines() const noexcept { return m_vocoderEngine && m_synthEngine; }
  std::int32_t GetBufferSize() const noexcept { return m_bufferSize; }
  const EngineValues& GetEngineValues() const noexcept { return m_engineValues; }
  const ReceivedValues& GetReceivedValues() const noexcept { return m_receivedValues; }
  const std::string& GetCacheFolder() const noexcept { return m_cacheFolder; }
  const Qoravel::CQorWexelPluginIOCopiedInputs& GetIO() const noexcept { return m_io; }
  const std::vector<std::int32_t>& GetHeldNotes() const noexcept { return m_heldNotes; }
  const std::vector<std::int32_t>& GetSoundingNotes() const noexcept { return m_soundingNotes; }
  const CSOLVARAVOCODERFreezeBuffer& GetFreezeBuffer() const noexcept { return m_freezeBuffer; }
  CSOLVARAVOCODERFreezeBuffer& GetFreezeBuffer() noexcept { return m_freezeBuffer; }
  const CSOLVARAVOCODERNotes& GetNotesOut() const noexcept { return m_notesOut; }
  std::int32_t GetBlockTooLong() const noexcept { return m_blockTooLong; }
  // The pitch quantiser's current output delay as it reports it.
  int GetPitchQuantiserLatency() noexcept;
  // The quantiser holds its voices and rings only while it is to run (or from a set-up at
  // which it was to run).
  bool QuantiserPrepared() const noexcept { return m_quantiserPrepared; }
  const QuantiserHandover& GetQuantiserHandover() const noexcept { return m_quantiserHandover; }

  // Not the audio thread: writes out the reports the setting mapping queued (also on each update
  // and at destruction). Returns the number of lines written.
  int FlushMessages() { return m_messages.Flush(); }
  std::uint32_t PendingMessages() const noexcept { return m_messages.Pending(); }

  // The rates the engines are made for; any other leaves the filter silent.
  static bool IsSupportedSampleRate(double rate) noexcept;
  // How many set-ups of this process have played the warm-up's pair of engines: one for each
  // rate and channel count since the start or the module's last exit.
  static int WarmUpsPlayed() noexcept;

 protected:
  void OnPrepare(const Wexel::Audio::DSP::FilterSetup& setup, bool changed) override;
  void OnReset() override;
  void ProcessBlock(const Wexel::Audio::DSP::FilterProcessData& data) noexcept override;
  bool IsAlwaysProcessing() const override { return true; }
  // The core's update runs off the audio thread: the queued reports go out there, and a
  // quantiser that is to run is prepared there.
  void OnUpdateEnd() override;
  bool AcceptsEvents() const override { return true; }

 private:
  // The events of one sample offset, as the synthesizer engine hands them back.
  struct EventList {
    const Wexel::Audio::MIDI::IConstMIDIEvent* const* events = nullptr;
    int count = 0;
  };

  void Construct();
  void PrepareEngines(const Wexel::Audio::DSP::FilterSetup& setup);
  void PrepareProcessors(double rate, int blockSize);
  void WarmEngineCode(double rate, int blockSize, int channels);
  // The pitch voice's delay for the current settings, as the engines report it.
  int VoiceLatency() noexcept;
  // The latency the next block will have; reported from now on.
  void UpdateLatency() noexcept;
  void ApplyValueSet(const Wexel::Audio::DSP::IConstFilterProperties& properties);
  void ApplyPersistentNotes(const Wexel::DataModel::Objects::IDynamicPropertyValue& value);
  // One piece of at most m_bufferSize samples starting at `offset` in the host block.
  void ProcessPiece(const Wexel::Audio::DSP::FilterProcessData& data, int offset, int count) noexcept;
  void OrderEvents(const Wexel::Audio::MIDI::IConstMIDIEvents* events, int sampleCount) noexcept;
  // Registers the events of [first, end) with the synthesizer engine; returns end.
  int ScheduleEvents(int offset, int count) noexcept;
  void SendQuantiserEvents(int first, int end, int offset, int count) noexcept;
  static void RunGain(Qor::SmoothedGainDB& gain, float* left, float* right, int count) noexcept;
  void RunPitchQuantiser(float* channel, int count) noexcept;
  void QuantiserEvent(const Qor::Event::Msg& event) noexcept;
  void AdoptQuantiser(std::unique_ptr<Qor::BrutalPitchQuantizerSynth> quantiser);
  void QuantiserAdopted(std::int64_t blockLength) noexcept;
  void ApplyQuantiserSettings() noexcept;
  void HandFreezeBufferToEngine() noexcept;
  void PlayEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event) noexcept;
  void WriteSilence(int offset, int count) noexcept;
  // Controller 1 drives "SYNTH MACRO" and remaps every row whose macro offset moved.
  void ApplyModulationWheel(const Wexel::Audio::MIDI::IConstMIDIEvents* events) noexcept;
  void DestroyEngines();
  // The synthesizer takes the engine values unless they are those it took last.
  void SetSynthParameters() noexcept;
  bool KeyboardIsGui() const noexcept { return m_engineValues[kKeyboardMode] != 1.0f; }
  // The filter's own pitch quantiser plays the keys in the last two modes.
  bool QuantiserRuns() const noexcept {
    return m_engineValues[kPitchQOnOff] > 0 && m_engineValues[kVoicePitchMode] >= 3;
  }
  void RestartHeldNotes() noexcept;
  void StopAndStartNotes(const std::vector<std::int32_t>& stop,
                         const std::vector<std::int32_t>& start) noexcept;
  void KillAllQuantiserVoices() noexcept;
  void SetOutputString(int index, const char* text);
  void RefreshLabels();
  void RefreshFreezeBuffer();
  void RefreshStatus() noexcept;

  static void OnSynthEvents(int offset, void* events, void* user);
  static void OnSoundingNotes(int* notes, int count, int value, void* user);

  // Side effects of the engine value mapping that concern this filter.
  void SetQuantiserParameter(int index, float value) override;
  void SetInputGainDb(float db) override;
  void SetAuxInputGainDb(float db) override;
  void KillQuantiserVoices() override { KillAllQuantiserVoices(); }
  void RequestLatencyUpdate() override { m_engineSettingsChanged = true; }
  void RequestInputLabels() override { m_inputsChanged = true; }
  void RequestHeldNotesRestart() override { m_resendHeldNotes = true; }
  FilterMessageQueue& Messages() noexcept override { return m_messages; }

  Qor::Engines::DspEngine* m_vocoderEngine = nullptr;
  SynthEngineHandle m_synthEngine = nullptr;
  int* m_synthParamsResult = nullptr;
  // The engine values the synthesizer took last (up to the followed levels, which no argument
  // reads), valid while m_synthTook: a block with the same values skips the call, whose code and
  // argument rows would come into the caches only to set what is set.
  EngineValues m_synthTookValues{};
  bool m_synthTook = false;
  Qor::SmoothedGainDB m_inputGain;
  Qor::SmoothedGainDB m_auxInputGain;
  // Unprepared (no voices, no rings) until it is to run: see QuantiserHandover.
  std::unique_ptr<Qor::BrutalPitchQuantizerSynth> m_pitchQuantiser =
      std::make_unique<Qor::BrutalPitchQuantizerSynth>();
  bool m_quantiserPrepared = false;
  QuantiserKeys m_quantiserKeys;
  QuantiserHandover m_quantiserHandover;
  Qoravel::CQorWexelPluginIOCopiedInputs m_io{4, 2, true};
  std::vector<std::vector<float>> m_workBuffers;
  std::int32_t m_bufferSize = 0;
  bool m_engineSettingsChanged = true;
  bool m_latencyLabelDirty = true;
  bool m_valuesReceivedSincePrepare = false;
  Wexel::Audio::DSP::CParamsValues m_outputParamValues{kNumOutputParams};
  Wexel::Containers::TPointersValueVector<Wexel::DataModel::Objects::IDynamicPropertyValue>
      m_outputCustomValues{2};
  Wexel::Audio::DSP::CDirtyFlags m_outputCustomDirty;
  Wexel::Containers::ValueVector<const char*, Wexel::Core::CCharString> m_outputStrings{kNumOutputStrings};
  Wexel::Audio::DSP::CDirtyFlags m_outputStringsDirty;
  EngineValues m_engineValues{};
  FilterMessageQueue m_messages;
  ReceivedValues m_receivedValues{};
  MacroOffsets m_macros{m_receivedValues};
  CSOLVARAVOCODERNotes m_notesOut;
  CSOLVARAVOCODERFreezeBuffer m_freezeBuffer;
  std::vector<std::int32_t> m_soundingNotes;
  std::vector<std::int32_t> m_heldNotes;
  bool m_resendHeldNotes = false;
  bool m_synthHasRun = false;
  std::int32_t m_soundingValue = -1;
  std::int32_t m_ioConfigurationId = -1;
  bool m_inputsChanged = true;
  std::string m_cacheFolder;
  std::int32_t m_flashKeyboardModeRequest = 0;
  SOLVARAVOCODERPersistentState m_persistentState;
  bool m_freezeChanged = true;
  std::int32_t m_blockTooLong = 0;
  Qor::Core::Block m_pitchQuantiserBlock;
  // The pitch voice's delay handed to the vocoder engine, which aligns the other paths by it.
  int m_voiceLatency = 0;
  // The block's events by offset: pointers ordered by offset, one list per distinct offset.
  std::vector<const Wexel::Audio::MIDI::IConstMIDIEvent*> m_orderedEvents;
  std::vector<int> m_eventOffsets;
  std::vector<EventList> m_eventLists;
  int m_eventCount = 0;
  int m_nextEvent = 0;  // the first ordered event of the coming piece
};

}  // namespace SOLVARAVOCODER
