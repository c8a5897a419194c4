// The state of the DSP (vocoder) engine behind its flat interface (include/DspEngineInterface.h).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "product/dsp/Processor.h"
#include "product/dsp/SolvaraVocoder.h"
#include "product/engines/common/FixedRatioResampler.h"
#include "product/engines/common/LatencyDelay.h"
#include "product/engines/common/RoomDelayLine.h"
#include "product/engines/include/DspEngineInterface.h"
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

struct DspEngine {
  int channelCount = 0;
  bool ready = false;
  int lastStereo = -1;
  double sampleRate = 44100.0;  // working rate: the creation rate, at least 44100
  int latency = 0;
  int maxBlock = 0;  // block size every buffer was sized for
  std::array<std::vector<float>, kDspEngineBanks> hostBank;
  std::array<std::vector<float>, kDspEngineBanks> analysisBank;
  int hostBankCapacity = -1;
  int analysisBankCapacity = -1;
  std::array<EqSection, 2 * kEqBands> equaliser{};  // left bands 1..10, then right bands 1..10
  std::array<float, kEqBands> eqGains{};            // user gains the coefficients were made for
  bool eqGainsSet = false;
  float chorusPhase = 0.0f;
  std::array<RoomDelayLine, 2> chorusLines;
  std::array<LatencyDelay, kDspEngineBanks> latencyDelays;
  std::unique_ptr<ReverbUnit> reverb;
  std::array<std::unique_ptr<KernelChannel>, 2> channels;
  int lastAlgorithmCode = 0;
  int lastVoicePairIndex = 0;
  int synthLatency = 0;
  std::array<GainSmoother, 4> gainSmoothers{};  // vocoder, carrier, voice, output

  // Analysis-rate conversion (factor >= 2 only): voice L/R and carrier L/R down, vocoder L/R
  // up; the up side's output waits in a FIFO that starts with factor - 1 zeros, so every host
  // block gets exactly its length whatever the block length.
  int factor = 1;
  std::array<FixedRatioDecimator, 4> downConverters;
  std::array<FixedRatioInterpolator, 2> upConverters;
  std::array<std::vector<float>, 2> upFifo;
  int upFifoCount = 0;

  SolvaraVocoder graph;
  Core::Block carrierBlock;
  Core::Block modulatorBlock;
  Core::ProcessingSpec graphSpec;
};

}  // namespace Qor::Engines
