// The VST2 effect a host talks to: it owns one plug-in core, turns the host's blocks, events,
// parameter calls, chunks and set-up calls into core operations, and hands back output values,
// latency changes and edits. One class serves every build; builds differ only in the product's
// configurations and identity.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "adapters/vst2/VSTHostCalls.h"
#include "adapters/vst2/VSTParams.h"
#include "adapters/vst2/VSTTransport.h"
#include "audio/dsp/AudioStream.h"
#include "audio/dsp/MIDIEvent.h"
#include "core/Command.h"
#include "core/MessageLoop.h"
#include "core/SingletonInstance.h"
#include "platform/vst2/VSTEffectBase.h"
#include "plugin/AudioPluginInternals.h"

namespace WexelExt::VSTPlugin {

class CVSTPlug final : public Wexel::Vst2::CVstEffectBase, private Wexel::Audio::Plugin::IHostConnection {
 public:
  // The core takes over the description's filter (the record's pointer is cleared).
  CVSTPlug(Wexel::Vst2::audioMasterCallback host, Wexel::Audio::Plugin::PluginDescription& description);
  ~CVSTPlug() override;

  // Every call the host makes on its user-interface thread serves that thread first.
  Wexel::Vst2::VstIntPtr dispatcher(Wexel::Vst2::VstInt32 opcode, Wexel::Vst2::VstInt32 index,
                                    Wexel::Vst2::VstIntPtr value, void* ptr, float opt) override;

  void open() override;
  void suspend() override;
  void resume() override;
  void processReplacing(float** inputs, float** outputs, Wexel::Vst2::VstInt32 frames) override;
  Wexel::Vst2::VstInt32 processEvents(Wexel::Vst2::VstEvents* events) override;
  bool setSpeakerArrangement(Wexel::Vst2::VstSpeakerArrangement* in,
                             Wexel::Vst2::VstSpeakerArrangement* out) override;
  bool setBypass(bool onOff) override;

  // Parameters (VSTPlugParams.cpp).
  void setParameter(Wexel::Vst2::VstInt32 index, float value) override;
  float getParameter(Wexel::Vst2::VstInt32 index) override;
  void setParameterAutomated(Wexel::Vst2::VstInt32 index, float value) override;
  void getParameterName(Wexel::Vst2::VstInt32 index, char* text) override;
  void getParameterLabel(Wexel::Vst2::VstInt32 index, char* text) override;
  void getParameterDisplay(Wexel::Vst2::VstInt32 index, char* text) override;
  bool string2parameter(Wexel::Vst2::VstInt32 index, char* text) override;
  Wexel::Vst2::VstIntPtr vendorSpecific(Wexel::Vst2::VstInt32 index, Wexel::Vst2::VstIntPtr value, void* ptr,
                                        float opt) override;

  // One program that stays program 0.
  void setProgram(Wexel::Vst2::VstInt32) override {}
  void setProgramName(char*) override {}
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(Wexel::Vst2::VstInt32, Wexel::Vst2::VstInt32, char* name) override;

  Wexel::Vst2::VstInt32 getChunk(void** data, bool isPreset) override;
  Wexel::Vst2::VstInt32 setChunk(void* data, Wexel::Vst2::VstInt32 size, bool isPreset) override;

  bool getInputProperties(Wexel::Vst2::VstInt32 index, Wexel::Vst2::VstPinProperties* pin) override;
  bool getOutputProperties(Wexel::Vst2::VstInt32 index, Wexel::Vst2::VstPinProperties* pin) override;
  Wexel::Vst2::VstInt32 getNumMidiInputChannels() override { return 16; }
  Wexel::Vst2::VstInt32 getNumMidiOutputChannels() override { return 16; }
  Wexel::Vst2::VstInt32 getGetTailSize() override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  Wexel::Vst2::VstInt32 getVendorVersion() override;
  Wexel::Vst2::VstPlugCategory getPlugCategory() override;
  Wexel::Vst2::VstIntPtr canDo(char* text) override;

  // The version text as a number: "4.0.3 Build 88 (3c3efeba)" is 4003, "4.1.3" 4130, "2" 2000.
  static Wexel::Vst2::VstInt32 ParseVersionNumber(const char* text);
  // The first configuration (in list order) that fits the active channels with the least
  // surplus; -1 when none fits.
  int ChooseIOConfiguration() const;

  // The 100 ms tick of the core's message loop (public for tests, which tick by hand).
  void OnTimer();
  Wexel::Audio::Plugin::CAudioPluginInternals& GetCore() noexcept { return *m_core; }
  CVSTHostCalls& GetHostCalls() noexcept { return m_hostCalls; }
  int GetActiveInputs() const noexcept { return m_activeInputs; }
  int GetActiveOutputs() const noexcept { return m_activeOutputs; }
  bool IsBypassed() const noexcept { return m_bypassed.load(); }
  // Blocks that went through the filter's silent path (for tests).
  std::uint64_t GetSilentBlockCount() const noexcept { return m_silentBlocks.load(); }

 private:
  using SetupRecord = Wexel::Audio::Plugin::SetupProcessingRecord;

  // IHostConnection: the core's idle tick refreshed the outputs while no blocks come.
  void NotifyOutputsUpdated() override;

  const Wexel::Audio::DSP::IProcessInfo& ProcessInfo() const;
  const Wexel::Audio::DSP::IIOConfiguration& CurrentConfiguration() const;
  const Wexel::Audio::DSP::IConstFilterProductInfo* ProductInfo() const;
  void Setup(bool first);
  void ServeUIThread();
  void CheckLatency();
  bool PinProperties(bool input, int index, Wexel::Vst2::VstPinProperties* pin) const;
  CVSTParamAdapter* Adapter(int index) noexcept;
  bool InputIndex(int index) const noexcept { return index >= 0 && index <= m_inputCount - 1; }

  // The block (VSTPlugProcess.cpp): the format's side of each piece the core runs.
  class CPiece;
  void ProcessPiece(float** inputs, float** outputs, std::int32_t offset, std::int32_t frames);
  bool BindInputs(float** inputs, std::int32_t offset, std::int32_t frames, int nIn);
  void BindOutputs(float** outputs, std::int32_t offset, std::int32_t frames, int nOut);
  void FinishOutputs(float** inputs, float** outputs, std::int32_t offset, std::int32_t frames, int nOut);
  void PublishOutputParams(const Wexel::Audio::DSP::IConstParamsValues& values);
  void SendCollectedEvents();
  void CopyInputsToOutputs(float** inputs, float** outputs, std::int32_t offset, std::int32_t frames);

  std::unique_ptr<Wexel::Audio::Plugin::CAudioPluginInternals> m_core;
  const Wexel::Audio::DSP::IConstFilterProductInfo* m_productInfo;
  std::atomic<bool> m_bypassed{false};
  int m_inputCount = 0;   // 1 + N
  int m_outputCount = 0;  // M
  CVSTHostCalls m_hostCalls;
  std::unique_ptr<CVSTParamsAdapter> m_inputParams;
  std::unique_ptr<CVSTParamsAdapter> m_outputParams;
  std::vector<Wexel::Audio::DSP::CAudioStream> m_inputRecords;
  std::vector<Wexel::Audio::DSP::CAudioStream> m_outputRecords;
  // Output records beyond the host's outputs write here, never into the host's arrays.
  std::vector<std::vector<float>> m_scratch;
  float m_zero = 0.0f;
  int m_activeInputs = 0;
  int m_activeOutputs = 0;
  int m_inputArrangement = -1;
  int m_outputArrangement = -1;
  // The largest block the core is prepared for; longer host blocks run in pieces of it.
  std::int32_t m_preparedBlock = 0;
  std::atomic<int> m_ioChangedPending{0};
  std::atomic<std::int32_t> m_tailSize{0};
  bool m_hostSendsTimeInfo = false;
  Wexel::Vst2::CVstEventBuffer m_midiOut{kMaxBlockEvents};
  std::vector<Wexel::Audio::MIDI::CMIDIEvent> m_midiIn;
  // The events of one piece of a block, in time order, times from the piece's start.
  std::vector<Wexel::Audio::MIDI::CMIDIEvent> m_pieceEvents;
  std::int32_t m_blockFrames = 0;
  Wexel::Audio::MIDI::CMIDIEvent m_inputScratch;
  std::vector<char> m_chunkText;
  std::atomic<std::uint64_t> m_silentBlocks{0};
  Wexel::Core::TCommand<CVSTPlug> m_timerCommand{this, &CVSTPlug::OnTimer};
  // The process-wide loop the cores share, held while this effect lives.
  Wexel::System::TSingletonInstance<Wexel::System::CMessageLoopThread,
                                    Wexel::Audio::Plugin::CAudioPluginInternalsBase>
      m_loop;
};

}  // namespace WexelExt::VSTPlugin
