// One instance's audio processing for an AAX host: reads the host's MIDI, sets bypass, wraps
// the host's buffers as streams, runs the core's block cycle and hands MIDI, output values and
// latency changes back. Built with the effect parameters object, prepared once from EffectInit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "adapters/aax/AAXParamAdapter.h"
#include "audio/dsp/AudioStream.h"
#include "audio/dsp/MIDIEvent.h"
#include "platform/aax/AAXController.h"
#include "platform/aax/AAXMIDI.h"
#include "platform/aax/AAXTransport.h"
#include "plugin/AudioPluginInternals.h"

namespace WexelExt::AAXPlugin {

class CAAXPluginAlgo;

// The algorithm context the host hands the process procedure: one pointer per described field.
struct SAAXAlgorithmContext {
  const float* bypassPacket;
  CAAXPluginAlgo* const* algorithmPacket;
  const float* const* inputs;
  float* const* outputs;
  const std::int32_t* bufferLength;
  AAX_IMIDINode* midiInput;
  AAX_IMIDINode* midiOutput;
  const std::int32_t* sideChainChannel;
};

inline constexpr std::int32_t kMaxAAXBlockEvents = 2048;
// The largest block the core is prepared for; longer host blocks run in pieces of it.
inline constexpr std::int32_t kMaxAAXInternalBlock = 1024;

class CAAXPluginAlgo {
 public:
  CAAXPluginAlgo(Wexel::Audio::Plugin::CAudioPluginInternalsBase& core, CAAXPluginParamsAdapter& inputs,
                 CAAXPluginConstParamsAdapter& outputs);

  void SetHostChannelCounts(std::int32_t inputs, std::int32_t outputs) noexcept;
  // maxBlock: the host's largest block (0 when it cannot say); the core is prepared for at most
  // the internal ceiling.
  void Prepare(double sampleRate, AAX_IController* controller, const AAX_ITransport* transport,
               std::int32_t maxBlock);
  void ProcessBlock(const SAAXAlgorithmContext& context);
  // Output values refreshed outside blocks, shown without automation or MIDI.
  void PushOutputValues();
  std::int32_t ChooseConfiguration() const;

  std::int32_t GetPreparedOutputChannels() const noexcept { return m_preparedOutputs; }
  std::int32_t GetPreparedBlockSize() const noexcept { return m_preparedBlock; }
  bool HasSideChain() const noexcept { return m_sideChain; }

 private:
  const Wexel::Audio::DSP::IIOConfiguration& CurrentConfiguration() const;
  // The format's side of each piece the core runs.
  class CPiece;
  void ProcessPiece(const SAAXAlgorithmContext& context, std::int32_t sideChainIndex, std::int32_t offset,
                    std::int32_t frames, bool last);
  std::int32_t BindInputs(const SAAXAlgorithmContext& context, std::int32_t sideChainIndex,
                          std::int32_t offset, std::int32_t frames);
  std::int32_t BindOutputs(const SAAXAlgorithmContext& context, std::int32_t offset, std::int32_t frames);
  void ReadMIDIInput(AAX_IMIDINode* node);
  void PublishOutputParams(const Wexel::Audio::DSP::IConstParamsValues& values);
  void CheckLatency();

  Wexel::Audio::Plugin::CAudioPluginInternalsBase& m_core;
  CAAXPluginParamsAdapter& m_inputs;
  CAAXPluginConstParamsAdapter& m_outputs;
  std::int32_t m_hostInputs = 0, m_hostOutputs = 0, m_preparedOutputs = 0;
  bool m_sideChain = false;
  std::vector<Wexel::Audio::DSP::CAudioStream> m_inputStreams, m_outputStreams;
  std::vector<std::vector<float>> m_scratch;
  float m_zero = 0.0f;
  double m_sampleRate = 0.0;
  std::int32_t m_preparedBlock = kMaxAAXInternalBlock;
  Wexel::Audio::MIDI::CMIDIEvent m_inputEvent;
  // The block's events with block times, and those of one piece with piece times.
  std::vector<Wexel::Audio::MIDI::CMIDIEvent> m_events, m_pieceEvents;
  AAX_IController* m_controller = nullptr;
  const AAX_ITransport* m_transport = nullptr;
  std::int32_t m_lastLatency = 0;
};

// The process procedure: each context whose algorithm packet holds an object processes a block.
void ProcessAAXInstances(void* const instancesBegin[], const void* instancesEnd);

}  // namespace WexelExt::AAXPlugin
