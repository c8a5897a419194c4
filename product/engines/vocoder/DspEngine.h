// The DSP (vocoder) engine: per block the vocoder processor graph or the frame kernel, then
// the equaliser, the alignment to one latency, the mix, chorus and reverb. Reached from outside
// through its flat interface (include/DspEngineInterface.h).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "product/dsp/Processor.h"
#include "product/dsp/SolvaraVocoder.h"
#include "product/engines/common/FixedRatioResampler.h"
#include "product/engines/common/LatencyDelay.h"
#include "product/engines/common/RoomDelayLine.h"
#include "product/engines/include/DspBlockList.h"
#include "product/engines/vocoder/EqSection.h"
#include "product/engines/vocoder/GainSmoother.h"
#include "product/engines/vocoder/KernelChannel.h"
#include "product/engines/vocoder/ReverbUnit.h"

namespace Qor::Engines {

constexpr int kDspEngineBanks = 7;  // voice L/R, carrier L/R, pitch voice, vocoder L/R
constexpr int kEqBands = 10;
constexpr int kDspEngineLargestBlock = 16384;  // longer blocks are processed in pieces

// Built-in equaliser bands: centre frequencies (Hz) and the offsets added to the user's gains.
extern const std::array<float, kEqBands> kEqFrequencies;
extern const std::array<float, kEqBands> kEqOffsetsDb;

// The settings of one block as the flat entry takes them: one field per row of DspBlockList.h
// that the engine reads and that is not the block itself.
#define QOR_DSP_FIELD_Limit(type, name, initial) type name = initial;
#define QOR_DSP_FIELD_Index(type, name, initial) type name = initial;
#define QOR_DSP_FIELD_Switch(type, name, initial) type name = initial;
#define QOR_DSP_FIELD_Code(type, name, initial) type name = initial;
#define QOR_DSP_FIELD_Plain(type, name, initial) type name = initial;
#define QOR_DSP_FIELD_Unread(type, name, initial)
#define QOR_DSP_FIELD_Block(type, name, initial)
#define QOR_DSP_SETTING_FIELD(type, name, rule, initial, lowest, highest) \
  QOR_DSP_FIELD_##rule(type, name, initial)
struct DspBlockSettings {
  QOR_DSP_BLOCK_ARGUMENTS(QOR_DSP_SETTING_FIELD)
};
#undef QOR_DSP_SETTING_FIELD

// The same settings as the block reads them, each after its rule: switches as on or off, the
// rest held to their ranges.
#define QOR_DSP_VALUE_FIELD_Switch(type, name, initial) bool name = false;
#define QOR_DSP_VALUE_FIELD(type, name, rule, initial, lowest, highest) \
  QOR_DSP_VALUE_FIELD_##rule(type, name, initial)
#define QOR_DSP_VALUE_FIELD_Limit QOR_DSP_FIELD_Limit
#define QOR_DSP_VALUE_FIELD_Index QOR_DSP_FIELD_Index
#define QOR_DSP_VALUE_FIELD_Code QOR_DSP_FIELD_Code
#define QOR_DSP_VALUE_FIELD_Plain QOR_DSP_FIELD_Plain
#define QOR_DSP_VALUE_FIELD_Unread QOR_DSP_FIELD_Unread
#define QOR_DSP_VALUE_FIELD_Block QOR_DSP_FIELD_Block
struct DspBlockValues {
  QOR_DSP_BLOCK_ARGUMENTS(QOR_DSP_VALUE_FIELD)
};
#undef QOR_DSP_VALUE_FIELD
#undef QOR_DSP_VALUE_FIELD_Switch
#undef QOR_DSP_VALUE_FIELD_Limit
#undef QOR_DSP_VALUE_FIELD_Index
#undef QOR_DSP_VALUE_FIELD_Code
#undef QOR_DSP_VALUE_FIELD_Plain
#undef QOR_DSP_VALUE_FIELD_Unread
#undef QOR_DSP_VALUE_FIELD_Block
#undef QOR_DSP_FIELD_Limit
#undef QOR_DSP_FIELD_Index
#undef QOR_DSP_FIELD_Switch
#undef QOR_DSP_FIELD_Code
#undef QOR_DSP_FIELD_Plain
#undef QOR_DSP_FIELD_Unread
#undef QOR_DSP_FIELD_Block

// The values a block reads from its settings.
DspBlockValues ReadBlockSettings(const DspBlockSettings& settings) noexcept;

class DspEngine {
 public:
  // New engine for sampleRate (raised to 44100 when lower; rates above 768 kHz are refused) and
  // blocks of up to maxBlockSize samples (8192 when not positive). Every buffer is allocated
  // here. Null when memory runs out or the rate is refused.
  static std::unique_ptr<DspEngine> Create(float sampleRate, int maxBlockSize) noexcept;
  ~DspEngine();
  DspEngine(const DspEngine&) = delete;
  DspEngine& operator=(const DspEngine&) = delete;

  // One block: 0 when done or for frameCount <= 0, 1 for an unready engine. Null entries of
  // signals read as silence, null outputs are skipped, and the two outputs may be the same
  // buffer (it then receives the right channel). Blocks longer than the maximum given at
  // creation are processed in pieces. Sets flush-to-zero and denormals-are-zero for the
  // calling thread and leaves them set. Never allocates.
  int Process(const DspBlockSettings& settings, int frameCount, const float* const* signals,
              float* const* outputs) noexcept;

  // Latency in host samples computed by the last block; 0 before the first block.
  int Latency() const noexcept { return m_latency; }

  // The latency a block with these settings gives, without running one: the figure Process
  // computes and Latency() then reports. A null synthLatency stands for the last one given.
  int LatencyFor(int vocoderOff, float algorithmCode, const int* synthLatency) const noexcept;

  // Vocoder-bus latency of the frame vocoder at a working rate, in host samples.
  static int KernelLatency(double sampleRate) noexcept;

 private:
  DspEngine() = default;
  void Build(float givenRate, int maxBlock);
  void ProcessPiece(const DspBlockValues& a, const float* const* signals, float* const* outputs,
                    int n) noexcept;
  void Equalise(const float* gainsDb, int n) noexcept;
  void RunGraph(const DspBlockValues& a, int code, int n) noexcept;
  void RunKernels(const DspBlockValues& a, float* const* bank, int count) noexcept;
  void KernelPath(const DspBlockValues& a, int n) noexcept;
  void ClearVocoderPath() noexcept;
  void ResetStates() noexcept;
  void SetDelays(int latency, int pitchLatency, int busLatency) noexcept;
  int ClampedSynthLatency(int given) const noexcept;
  int BusLatency(bool vocoderOn, bool graphAlgorithm) const noexcept;
  void ReadGraphLatency() noexcept;
  void Mix(const DspBlockValues& a, bool graphVariant, float outputGain, int n) noexcept;
  void Chorus(const DspBlockValues& a, bool graphVariant, int n) noexcept;
  void Reverb(const DspBlockValues& a, int n) noexcept;

  int m_channelCount = 0;
  bool m_ready = false;
  int m_lastStereo = -1;
  double m_sampleRate = 44100.0;  // working rate: the creation rate, at least 44100
  int m_latency = 0;
  int m_graphLatency = 0;  // what the graph reported after its last preparation
  int m_maxBlock = 0;      // block size every buffer was sized for
  std::array<std::vector<float>, kDspEngineBanks> m_hostBank;
  std::array<std::vector<float>, kDspEngineBanks> m_analysisBank;
  int m_hostBankCapacity = -1;
  int m_analysisBankCapacity = -1;
  std::array<EqSection, 2 * kEqBands> m_equaliser{};  // left bands 1..10, then right bands 1..10
  std::array<float, kEqBands> m_eqGains{};            // user gains the coefficients were made for
  bool m_eqGainsSet = false;
  float m_chorusPhase = 0.0f;
  std::array<RoomDelayLine, 2> m_chorusLines;
  std::array<LatencyDelay, kDspEngineBanks> m_latencyDelays;
  std::unique_ptr<ReverbUnit> m_reverb;
  std::array<std::unique_ptr<KernelChannel>, 2> m_channels;
  int m_lastAlgorithmCode = 0;
  bool m_vocoderWasOn = true;
  bool m_resetDue = false;  // a state heard something absurd during this block
  int m_lastVoicePairIndex = 0;
  int m_synthLatency = 0;
  std::array<GainSmoother, 4> m_gainSmoothers{};  // vocoder, carrier, voice, output

  // Analysis-rate conversion (factor >= 2 only): voice L/R and carrier L/R down, vocoder L/R
  // up; the up side's output waits in a FIFO that starts with factor - 1 zeros, so every host
  // block gets exactly its length whatever the block length.
  int m_factor = 1;
  std::array<FixedRatioDecimator, 4> m_downConverters;
  std::array<FixedRatioInterpolator, 2> m_upConverters;
  std::array<std::vector<float>, 2> m_upFifo;
  int m_upFifoCount = 0;

  SolvaraVocoder m_graph;
  bool m_graphPristine = true;  // prepared and not run since
  Core::Block m_carrierBlock;
  Core::Block m_modulatorBlock;
  Core::ProcessingSpec m_graphSpec;
};

}  // namespace Qor::Engines
