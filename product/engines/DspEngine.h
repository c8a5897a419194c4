// The DSP (vocoder) engine behind a flat function interface: per block it runs either the
// vocoder processor graph ("LIVE TIGHT") or the frame vocoder kernel on two channels, then a
// ten-band stereo equaliser on the vocoder bus, the alignment of dry voice, carrier,
// pitch-quantised voice and vocoder bus to one latency, their mix, a chorus and a reverb.
// Hosts at 88.2 kHz and above run the kernel at the host rate divided by F = rate / 44100
// (rounded down) through band-limited converters. The engine handle is the last argument of
// every entry; a null handle makes each entry do nothing.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "product/dsp/Processor.h"
#include "product/dsp/SolvaraVocoder.h"
#include "product/engines/EqSection.h"
#include "product/engines/FixedRatioResampler.h"
#include "product/engines/GainSmoother.h"
#include "product/engines/KernelChannel.h"
#include "product/engines/LatencyDelay.h"
#include "product/engines/ReverbUnit.h"
#include "product/engines/RoomDelayLine.h"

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

// New engine for sampleRate (raised to 44100 when lower; rates above 768 kHz are refused) and
// blocks of up to maxBlockSize samples (8192 when not positive). Every buffer is allocated
// here. Null when memory runs out or the rate is refused.
DspEngine* DspEngineCreate(float sampleRate, int maxBlockSize);

// One block (see the argument list). Returns 0 when done or for frameCount <= 0, 1 for a null
// or unready engine. Null entries of signals read as silence, null outputs are skipped, and
// the two outputs may be the same buffer (it then receives the right channel). Blocks longer
// than the maximum given at creation are processed in pieces. Sets flush-to-zero and
// denormals-are-zero for the calling thread and leaves them set. Never allocates.
int DspEngineProcess(int vocoderOff, int stereo, int voicePairIndex, int carrierPairIndex, float drive,
                     float outputGainDb, int vocoderLimiterOn, float vocoderGain, int carrierLimiterOn,
                     float carrierGain, int kernelOption, int pitchLevelFollowerOn, float voiceGain,
                     float tracesTime, float negatedTracesTone, float algorithmCode, float expansion,
                     int expanderPost, float kernelConstant, float formantShift, float hfPassThrough,
                     float unvoicedLevel, int reverbOn, float reverbMix, float reverbSize,
                     float reverbDamping, int chorusOn, float chorusAmount, float chorusRate,
                     int compressorOn, float compressorThreshold, float compressorRange,
                     float* compressorGainOut, float reservedValue, const float* eqFrequencies,
                     const float* eqGainsDb, int pitchQuantiserOn, int synthOn, int frameCount,
                     const float* const* signals, float* const* outputs, const int* synthLatency,
                     DspEngine* engine) noexcept;

// Latency in host samples computed by the last block; 0 for null and before the first block.
int DspEngineGetLatency(const DspEngine* engine) noexcept;

// "4.0.18.0 [2309211245]".
const char* DspEngineGetVersion() noexcept;

void DspEngineDestroy(DspEngine* engine);

// Vocoder-bus latency of the frame vocoder at a working rate, in host samples.
int DspEngineKernelLatency(double sampleRate) noexcept;

}  // namespace Qor::Engines
