// Drives the DSP engine's flat interface from a record of named arguments.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "product/engines/include/DspEngineInterface.h"

namespace DspEngineTest {

constexpr float kLiveTight = 22.0f;
constexpr float kSpectral = 21.0f;
constexpr float kLpcMedium = 6.0f;
constexpr float kSpeechDetailed = 1.0f;
constexpr float kSlopedBands = 0.0f;
// Order matters: the transient test switches between neighbours, so these five entries give four
// switches (22 to 21, 21 to 6, 6 to 1, 1 to 0).
constexpr float kAlgorithms[] = {kLiveTight, kSpectral, kLpcMedium, kSpeechDetailed, kSlopedBands};

// Neutral settings: vocoder bus only at unity, no effects.
struct Args {
  int vocoderOff = 0;
  int stereo = 0;
  int voicePairIndex = 0;
  // The carrier pair starts at signal 2 in Streams, after the modulator pair at 0 and 1.
  int carrierPairIndex = 2;
  float drive = 2.0f;
  float outputGainDb = 0.0f;
  float vocoderGain = 1.0f;
  float carrierGain = 0.0f;
  float voiceGain = 0.0f;
  float tracesTime = 0.0f;
  float negatedTracesTone = 0.0f;
  float algorithmCode = kSpectral;
  float expansion = 0.0f;
  int expanderPost = 0;
  float formantShift = 0.0f;
  float hfPassThrough = 0.0f;
  float unvoicedLevel = 0.0f;
  int reverbOn = 0;
  float reverbMix = 0.0f;
  float reverbSize = 0.5f;
  float reverbDamping = 0.5f;
  int chorusOn = 0;
  float chorusAmount = 0.1f;
  float chorusRate = 1.0f;
  int compressorOn = 0;
  float compressorThreshold = -80.0f;
  float compressorRange = 72.0f;
  // Gains pair by index with the frequencies in Process: entry 5, for instance, belongs to 1000
  // Hz.
  std::array<float, 10> eqGainsDb{};
  // When false, Process hands over a null pointer in place of the gains; synthLatencyGiven does
  // the same for the latency.
  bool eqGiven = true;
  int pitchQuantiserOn = 0;
  int synthOn = 0;
  int synthLatency = 0;
  bool synthLatencyGiven = true;
};

inline int Process(Qor::Engines::DspEngine* engine, const Args& a, int frames, const float* const* signals,
                   float* const* outputs) {
  static const float kFrequencies[10] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  // The arguments are positional, and int and float convert silently, so a swapped pair would
  // still compile. The bare literals are settings that Args cannot vary.
  return Qor::Engines::DspEngineProcess(
      a.vocoderOff, a.stereo, a.voicePairIndex, a.carrierPairIndex, a.drive, a.outputGainDb, 0, a.vocoderGain,
      0, a.carrierGain, 1, 0, a.voiceGain, a.tracesTime, a.negatedTracesTone, a.algorithmCode, a.expansion,
      a.expanderPost, 0.25f, a.formantShift, a.hfPassThrough, a.unvoicedLevel, a.reverbOn, a.reverbMix,
      a.reverbSize, a.reverbDamping, a.chorusOn, a.chorusAmount, a.chorusRate, a.compressorOn,
      a.compressorThreshold, a.compressorRange, nullptr, 0.0f, kFrequencies,
      a.eqGiven ? a.eqGainsDb.data() : nullptr, a.pitchQuantiserOn, a.synthOn, frames, signals, outputs,
      a.synthLatencyGiven ? &a.synthLatency : nullptr, engine);
}

// Five input signals (modulator pair, carrier pair, pitch voice) and the stereo output.
struct Streams {
  std::array<std::vector<float>, 5> in;
  std::array<std::vector<float>, 2> out;
  // Everything starts as silence of one common length, so a test fills only the signals it needs.
  explicit Streams(std::size_t n) {
    for (auto& s : in) s.assign(n, 0.0f);
    for (auto& s : out) s.assign(n, 0.0f);
  }
};

// Runs whole streams through the engine in blocks of `block` samples.
inline void RunStreams(Qor::Engines::DspEngine* engine, const Args& a, Streams& s, int block) {
  // The output length sets the run, so each input must hold at least as many samples. The block
  // size must be positive or the loop would not advance.
  const int n = static_cast<int>(s.out[0].size());
  for (int pos = 0; pos < n; pos += block) {
    // The last block may be short: 24000 samples in blocks of 256 make 93 full blocks and one of
    // 192.
    const int count = std::min(block, n - pos);
    const float* in[5];
    for (int i = 0; i < 5; ++i) in[i] = s.in[static_cast<std::size_t>(i)].data() + pos;
    float* out[2] = {s.out[0].data() + pos, s.out[1].data() + pos};
    Process(engine, a, count, in, out);
  }
}

// Owns one engine for its scope. Successive runs on the same holder continue with the same engine,
// which lets a test change settings midway.
struct EngineHolder {
  Qor::Engines::DspEngine* engine;
  EngineHolder(float rate, int maxBlock) : engine(Qor::Engines::DspEngineCreate(rate, maxBlock)) {}
  ~EngineHolder() { Qor::Engines::DspEngineDestroy(engine); }
  // A copy would destroy the same engine twice.
  EngineHolder(const EngineHolder&) = delete;
  EngineHolder& operator=(const EngineHolder&) = delete;
};

}  // namespace DspEngineTest
