// The product's signal-processing filter: owns the vocoder and synthesizer engines, maps the
// host's buses onto the engine channels and keeps the engine arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/dsp/BaseCoreDSPFilter.h"
#include "product/filter/EngineArguments.h"
#include "product/filter/MacroOffsets.h"
#include "product/filter/PluginIO.h"

namespace SOLVARAVOCODER {

class CSOLVARAVOCODERFilter : public Wexel::Audio::DSP::CBaseCoreDSPFilter, private IEngineValueEffects {
 public:
  CSOLVARAVOCODERFilter();
  // A clone keeps no engines: it is unprepared.
  CSOLVARAVOCODERFilter(const CSOLVARAVOCODERFilter& other);
  ~CSOLVARAVOCODERFilter() override;

  IFilter* Clone() const override { return new CSOLVARAVOCODERFilter(*this); }
  const Wexel::Audio::DSP::IConstFilterProductInfo* GetProductInfo() const override;
  const Wexel::Audio::DSP::IProcessInfo* GetProcessInfo() const override;
  const Wexel::Audio::DSP::IConstParamInfos& GetInputParamInfos() const override;
  std::int32_t GetTailSize() const override { return -1; }
  std::int32_t GetLatency() const override { return m_latency; }

  bool HasEngines() const noexcept { return m_vocoderEngine && m_synthEngine; }
  std::int32_t GetBufferSize() const noexcept { return m_bufferSize; }
  const EngineValues& GetEngineValues() const noexcept { return m_engineValues; }
  const ReceivedValues& GetReceivedValues() const noexcept { return m_receivedValues; }
  const std::string& GetCacheFolder() const noexcept { return m_cacheFolder; }
  const Qoravel::CQorWexelPluginIOCopiedInputs& GetIO() const noexcept { return m_io; }

  // The rates the engines are made for; any other leaves the filter silent.
  static bool IsSupportedSampleRate(double rate) noexcept;

 protected:
  void OnPrepare(const Wexel::Audio::DSP::FilterSetup& setup, bool changed) override;
  void OnInputParamsChanged(const Wexel::Audio::DSP::IConstParamsValues& values) override;
  void ProcessBlock(const Wexel::Audio::DSP::FilterProcessData& data) noexcept override;
  bool IsAlwaysProcessing() const override { return true; }
  bool AcceptsEvents() const override { return true; }

 private:
  void Construct();
  // One piece of at most m_bufferSize samples starting at `offset` in the host block.
  void ProcessPiece(const Wexel::Audio::DSP::FilterProcessData& data, int offset, int count,
                    int& nextEvent) noexcept;
  void ApplyEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event) noexcept;
  void Render(int offset, int count) noexcept;
  void WriteSilence(int offset, int count) noexcept;
  // Controller 1 drives "SYNTH MACRO" and remaps every row whose macro offset moved.
  void ApplyModulationWheel(const Wexel::Audio::MIDI::IConstMIDIEvents* events) noexcept;
  void DestroyEngines();

  // Side effects of the engine value mapping that concern this filter.
  void SetQuantiserParameter(int, float) override {}
  void SetInputGainDb(float) override {}
  void SetAuxInputGainDb(float) override {}
  void KillQuantiserVoices() override {}
  void RequestLatencyUpdate() override { m_engineSettingsChanged = true; }
  void RequestInputLabels() override { m_inputsChanged = true; }
  void RequestHeldNotesRestart() override { m_resendHeldNotes = true; }

  Qor::Engines::DspEngine* m_vocoderEngine = nullptr;
  SynthEngineHandle m_synthEngine = nullptr;
  Qoravel::CQorWexelPluginIOCopiedInputs m_io{4, 2, true};
  std::vector<std::vector<float>> m_workBuffers;
  std::int32_t m_bufferSize = 0;
  bool m_engineSettingsChanged = true;
  bool m_inputsChanged = true;
  bool m_resendHeldNotes = false;
  bool m_valuesReceivedSincePrepare = false;
  std::int32_t m_ioConfigurationId = -1;
  EngineValues m_engineValues{};
  ReceivedValues m_receivedValues{};
  MacroOffsets m_macros{m_receivedValues};
  int* m_synthParamsResult = nullptr;
  bool m_synthHasRun = false;
  std::string m_cacheFolder;
};

}  // namespace SOLVARAVOCODER
