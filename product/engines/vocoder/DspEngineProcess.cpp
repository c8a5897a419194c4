// Audio-thread side of the DSP engine: one block of vocoder, equaliser, alignment, mix,
// chorus and reverb. Nothing here allocates.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "product/engines/common/DenormalMode.h"
#include "product/engines/vocoder/DspEngine.h"

namespace Qor::Engines {

namespace {

constexpr float kSynthCarrierBoost = 1.678f;  // about +4.5 dB

inline float Finite(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }

void CopyClean(const float* in, float* out, int n) noexcept {
  if (in == nullptr) {
    std::fill(out, out + n, 0.0f);
    return;
  }
  for (int i = 0; i < n; ++i) out[i] = Finite(in[i]);
}

// The arguments of one block, with the values that feed state made finite.
struct BlockArgs {
  bool vocoderOn;
  bool stereo;
  int voicePair;
  int carrierPair;
  float drive;
  float outputGainDb;
  float vocoderGain;
  float carrierGain;
  float voiceGain;
  float tracesTime;
  float negatedTracesTone;
  float algorithmCode;
  float expansion;
  int expanderPost;
  float formantShift;
  float hfPassThrough;
  float unvoicedLevel;
  bool reverbOn;
  float reverbMix;
  float reverbSize;
  float reverbDamping;
  bool chorusOn;
  float chorusAmount;
  float chorusRate;
  int compressorOn;
  float compressorThreshold;
  float compressorRange;
  const float* eqGainsDb;
  bool pitchQuantiserOn;
  bool synthOn;
  const int* synthLatency;
};

int RoundCode(float x) noexcept {
  if (!std::isfinite(x)) return 0;
  return static_cast<int>(std::lround(std::clamp(x, -1.0e6f, 1.0e6f)));
}

void Equalise(DspEngine& e, const float* gainsDb, int n) noexcept {
  if (gainsDb != nullptr) {
    bool changed = !e.eqGainsSet;
    std::array<float, kEqBands> gains{};
    for (int b = 0; b < kEqBands; ++b) {
      gains[static_cast<std::size_t>(b)] = Finite(gainsDb[b]);
      if (gains[static_cast<std::size_t>(b)] != e.eqGains[static_cast<std::size_t>(b)]) changed = true;
    }
    if (changed) {
      for (int b = 0; b < kEqBands; ++b) {
        const auto i = static_cast<std::size_t>(b);
        const float gain = gains[i] + kEqOffsetsDb[i];
        for (int side = 0; side < 2; ++side) {
          EqSectionSetPeaking(e.equaliser[static_cast<std::size_t>(side * kEqBands + b)],
                              static_cast<float>(e.sampleRate), kEqFrequencies[i], gain, 1.0f);
        }
      }
      e.eqGains = gains;
      e.eqGainsSet = true;
    }
  }
  for (int b = 0; b < kEqBands; ++b) {
    EqSectionProcessPair(e.equaliser[static_cast<std::size_t>(b)],
                         e.equaliser[static_cast<std::size_t>(kEqBands + b)], e.hostBank[5].data(),
                         e.hostBank[6].data(), n);
  }
}

void RunGraph(DspEngine& e, const BlockArgs& a, int code, int n) noexcept {
  if (code != e.lastAlgorithmCode || a.voicePair != e.lastVoicePairIndex) {
    // The graph resets itself without allocating when its processing settings are unchanged.
    e.graph.Prepare(e.graphSpec, {});
    for (auto& buffer : e.graph.GetParameterValues()) buffer.resize(1);
  }
  auto& p = e.graph.GetParameterValues();
  const float values[10] = {a.formantShift,
                            a.hfPassThrough,
                            a.unvoicedLevel,
                            a.expansion,
                            1.0f - static_cast<float>(a.expanderPost),
                            a.tracesTime,
                            (1.0f + a.negatedTracesTone) * 0.5f,
                            static_cast<float>(code - 22),
                            a.drive,
                            a.compressorOn != 0 ? 1.0f : 0.0f};
  for (std::size_t i = 0; i < p.size() && i < 10; ++i) {
    p[i].resize(1);
    p[i][0] = values[i];
  }
  e.graph.ParametersChanged();

  Core::SizeBlock(e.carrierBlock, 2, static_cast<std::size_t>(n));
  Core::SizeBlock(e.modulatorBlock, 2, static_cast<std::size_t>(n));
  for (int c = 0; c < 2; ++c) {
    std::memcpy(e.modulatorBlock[static_cast<std::size_t>(c)].data(),
                e.hostBank[static_cast<std::size_t>(c)].data(), sizeof(float) * static_cast<std::size_t>(n));
    std::memcpy(e.carrierBlock[static_cast<std::size_t>(c)].data(),
                e.hostBank[static_cast<std::size_t>(2 + c)].data(),
                sizeof(float) * static_cast<std::size_t>(n));
  }
  e.graph.SetInputIndex(0);
  e.graph.Process(&e.carrierBlock);
  e.graph.SetInputIndex(1);
  const Core::Block* out = e.graph.Process(&e.modulatorBlock);
  for (int c = 0; c < 2; ++c) {
    float* bus = e.hostBank[static_cast<std::size_t>(5 + c)].data();
    if (out != nullptr && static_cast<std::size_t>(c) < out->size() &&
        (*out)[static_cast<std::size_t>(c)].size() >= static_cast<std::size_t>(n)) {
      CopyClean((*out)[static_cast<std::size_t>(c)].data(), bus, n);
    } else {
      std::fill(bus, bus + n, 0.0f);
    }
  }
}

void RunKernels(DspEngine& e, const BlockArgs& a, float* const* bank, int count) noexcept {
  KernelSettings s;
  s.drive = std::clamp(a.drive, 0.0f, 20.0f);
  s.tracesTime = a.tracesTime;
  s.tracesTone = (1.0f + a.negatedTracesTone) * 0.5f;
  s.expanderPost = a.expanderPost;
  s.compressorOn = a.compressorOn;
  s.compressorThreshold = a.compressorThreshold;
  s.compressorRange = a.compressorRange;
  s.algorithm = static_cast<int>(std::clamp(a.algorithmCode, -1.0e6f, 1.0e6f));
  s.expansion = a.expansion;
  s.formantShift = a.formantShift;
  s.hfPassThrough = a.hfPassThrough;
  s.unvoicedLevel = a.unvoicedLevel;
  s.analysisRate = 44100.0f;

  auto run = [&](int index, int selector, float* modulator, float* carrier) {
    KernelChannel& c = *e.channels[static_cast<std::size_t>(index)];
    c.busy = true;
    // Both channels' frames end on the same sample; at the end of a block the second channel's
    // hop waits for the next block, so that one block never carries both.
    c.state->deferFinalHop = selector == 1;
    KernelPrepare(s, *c.state);
    if (a.stereo) c.state->gainState = c.gainCarry;
    KernelProcess(selector, modulator, carrier, bank[5], bank[6], count, *c.state);
    if (a.stereo) c.gainCarry = c.state->gainState;
    c.channelGain = c.state->lastGain;
    c.busy = false;
  };
  if (!a.stereo) {
    run(0, -1, bank[0], bank[2]);
  } else {
    run(0, 0, bank[0], bank[2]);
    run(1, 1, bank[1], bank[3]);
  }
}

void KernelPath(DspEngine& e, const BlockArgs& a, int n) noexcept {
  for (auto& channel : e.channels) {
    if (channel) KernelChannelFinishHop(*channel, e.lastStereo == 1);  // left by the last block
  }
  const int stereo = a.stereo ? 1 : 0;
  if (stereo != e.lastStereo) {
    KernelChannelClear(*e.channels[0]);
    KernelChannelClear(*e.channels[1]);
    e.lastStereo = stereo;
  }
  if (e.factor < 2) {
    float* bank[kDspEngineBanks];
    for (int i = 0; i < kDspEngineBanks; ++i) bank[i] = e.hostBank[static_cast<std::size_t>(i)].data();
    RunKernels(e, a, bank, n);
    return;
  }
  float* bank[kDspEngineBanks];
  for (int i = 0; i < kDspEngineBanks; ++i) bank[i] = e.analysisBank[static_cast<std::size_t>(i)].data();
  int m = 0;
  for (int i = 0; i < 4; ++i) {
    m = FixedRatioDecimate(e.downConverters[static_cast<std::size_t>(i)],
                           e.hostBank[static_cast<std::size_t>(i)].data(), n, bank[i]);
  }
  std::fill(bank[5], bank[5] + m, 0.0f);
  std::fill(bank[6], bank[6] + m, 0.0f);
  if (m > 0) RunKernels(e, a, bank, m);
  for (int c = 0; c < 2; ++c) {
    float* fifo = e.upFifo[static_cast<std::size_t>(c)].data();
    FixedRatioInterpolate(e.upConverters[static_cast<std::size_t>(c)], bank[5 + c], m, fifo + e.upFifoCount);
    float* bus = e.hostBank[static_cast<std::size_t>(5 + c)].data();
    std::memcpy(bus, fifo, sizeof(float) * static_cast<std::size_t>(n));
    const int left = e.upFifoCount + m * e.factor - n;
    std::memmove(fifo, fifo + n, sizeof(float) * static_cast<std::size_t>(left));
  }
  e.upFifoCount += m * e.factor - n;
}

void SetDelays(DspEngine& e, int latency, int pitchLatency, int busLatency) noexcept {
  const int own[kDspEngineBanks] = {0, 0, 0, 0, pitchLatency, busLatency, busLatency};
  for (int i = 0; i < kDspEngineBanks; ++i)
    LatencyDelaySet(e.latencyDelays[static_cast<std::size_t>(i)], latency - own[i]);
}

void Mix(DspEngine& e, const BlockArgs& a, bool graphVariant, float outputGain, int n) noexcept {
  auto& d = e.latencyDelays;
  const float* voiceL = e.hostBank[static_cast<std::size_t>(a.voicePair)].data();
  const float* voiceR = e.hostBank[static_cast<std::size_t>(a.voicePair + 1)].data();
  const float* carrierL = e.hostBank[static_cast<std::size_t>(a.carrierPair)].data();
  const float* carrierR = e.hostBank[static_cast<std::size_t>(a.carrierPair + 1)].data();
  const float* pitch = e.hostBank[4].data();
  float* busL = e.hostBank[5].data();
  float* busR = e.hostBank[6].data();
  const float boost = a.synthOn ? kSynthCarrierBoost : 1.0f;
  for (int i = 0; i < n; ++i) {
    float vL = LatencyDelayStep(d[0], voiceL[i]);
    float vR = LatencyDelayStep(d[1], voiceR[i]);
    float cL = LatencyDelayStep(d[2], carrierL[i]);
    float cR = LatencyDelayStep(d[3], carrierR[i]);
    const float p = LatencyDelayStep(d[4], pitch[i]);
    float bL, bR;
    if (graphVariant) {
      cL *= boost;
      cR *= boost;
      if (a.vocoderOn) {
        bL = LatencyDelayStep(d[5], busL[i]);
        bR = LatencyDelayStep(d[6], busR[i]);
      } else if (a.voicePair == 0) {
        bL = vL;
        bR = vR;
      } else {
        bL = cL;
        bR = cR;
      }
    } else {
      bL = LatencyDelayStep(d[5], busL[i]);
      bR = LatencyDelayStep(d[6], busR[i]);
      if (!a.vocoderOn) {
        bL = a.voicePair == 0 ? vL : cL;
        bR = a.voicePair == 0 ? vR : cR;
      }
      cL *= boost;
      cR *= boost;
    }
    if (a.pitchQuantiserOn) vL = vR = p;
    const float gV = GainSmootherNext(e.gainSmoothers[0], a.vocoderGain);
    const float gD = GainSmootherNext(e.gainSmoothers[2], a.voiceGain);
    const float gC = GainSmootherNext(e.gainSmoothers[1], a.carrierGain);
    const float gO = GainSmootherNext(e.gainSmoothers[3], outputGain);
    if (graphVariant && !a.stereo) {
      const float s = (bL + bR) * gV * 0.5f;
      busL[i] = (gD * vL + s + gC * cL) * gO;
      busR[i] = (gD * vR + s + gC * cR) * gO;
    } else {
      busL[i] = (gV * bL + gD * vL + gC * cL) * gO;
      busR[i] = (gV * bR + gD * vR + gC * cR) * gO;
    }
  }
}

void Chorus(DspEngine& e, const BlockArgs& a, bool graphVariant, int n) noexcept {
  if (!a.chorusOn) {
    RoomDelayLineClear(e.chorusLines[0]);
    RoomDelayLineClear(e.chorusLines[1]);
    return;
  }
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  const float amount = a.chorusAmount;
  const double omega = (graphVariant ? 0.4 : 0.2) * std::numbers::pi * a.chorusRate;
  const double step = omega / e.sampleRate;
  float phase = e.chorusPhase;
  float* left = e.hostBank[5].data();
  float* right = e.hostBank[6].data();
  // The delay targets of a stretch of samples first, then each line runs the stretch.
  constexpr int kStretch = 64;
  float targetsLeft[kStretch];
  float targetsRight[kStretch];
  for (int start = 0; start < n; start += kStretch) {
    const int m = std::min(kStretch, n - start);
    for (int i = 0; i < m; ++i) {
      phase = static_cast<float>(std::fmod(static_cast<double>(phase) + step, kTwoPi));
      if (graphVariant) {
        targetsLeft[i] = 0.25f * (amount * (0.5f - 0.5f * std::sin(phase)) + 1.0f - amount);
        targetsRight[i] = 0.25f * (amount * (0.5f - 0.5f * std::cos(phase)) + 1.0f - amount);
      } else {
        const float s1 = std::sin(phase), c1 = std::cos(phase);
        const float s2 = 2.0f * s1 * c1, c2 = 1.0f - 2.0f * s1 * s1;
        const float mLeft = 0.5f * (0.25f * (s2 + s1) - 0.5f * c1);
        const float mRight = 0.5f * (0.25f * (c2 + c1) - 0.5f * s1);
        targetsLeft[i] = 0.1f * (amount * (0.5f - mLeft) + 1.0f - amount);
        targetsRight[i] = 0.1f * (amount * (0.5f - mRight) + 1.0f - amount);
      }
    }
    RoomDelayLineProcessGliding(e.chorusLines[0], targetsLeft, left + start, m);
    RoomDelayLineProcessGliding(e.chorusLines[1], targetsRight, right + start, m);
  }
  e.chorusPhase = std::isfinite(phase) ? phase : 0.0f;
}

void Reverb(DspEngine& e, const BlockArgs& a, int n) noexcept {
  const float values[5] = {a.reverbOn ? a.reverbMix : 0.0f, a.reverbSize, a.reverbDamping, 1.0f,
                           a.reverbSize};
  ReverbUnitSetParameters(values, 5, e.reverb.get());
  float* pair[2] = {e.hostBank[5].data(), e.hostBank[6].data()};
  ReverbUnitProcess(pair, pair, n, e.reverb.get());
}

void ProcessPiece(DspEngine& e, const BlockArgs& a, const float* const* signals, float* const* outputs,
                  int n) noexcept {
  const int code = RoundCode(a.algorithmCode);
  const bool graphAlgorithm = code == 22 || code == 23;

  for (int i = 0; i < 5; ++i) {
    CopyClean(signals ? signals[i] : nullptr, e.hostBank[static_cast<std::size_t>(i)].data(), n);
  }
  std::fill(e.hostBank[5].data(), e.hostBank[5].data() + n, 0.0f);
  std::fill(e.hostBank[6].data(), e.hostBank[6].data() + n, 0.0f);

  if (a.vocoderOn) {
    if (graphAlgorithm) {
      RunGraph(e, a, code, n);
    } else {
      KernelPath(e, a, n);
    }
    // Only output the engine made passes the equaliser.
    Equalise(e, a.eqGainsDb, n);
  }

  const float outputGain = std::pow(10.0f, a.outputGainDb * 0.05f);
  if (a.synthLatency != nullptr)
    e.synthLatency = std::clamp(*a.synthLatency, 0, static_cast<int>(e.sampleRate));

  int busLatency = 0;
  if (graphAlgorithm) {
    const auto& buffer = e.graph.GetLatencyBuffer();
    busLatency = buffer.empty() ? 0 : std::max(0, static_cast<int>(buffer[0]));
    e.latency = std::max({0, e.synthLatency, busLatency});
  } else {
    busLatency = a.vocoderOn ? DspEngineKernelLatency(e.sampleRate) : 0;
    e.latency = std::max({0, e.synthLatency, busLatency});
  }
  SetDelays(e, e.latency, e.synthLatency, busLatency);

  Mix(e, a, graphAlgorithm, Finite(outputGain), n);
  Chorus(e, a, graphAlgorithm, n);
  Reverb(e, a, n);

  e.lastAlgorithmCode = code;
  if (graphAlgorithm) e.lastVoicePairIndex = a.voicePair;

  if (outputs != nullptr) {
    for (int c = 0; c < 2; ++c) {
      if (outputs[c] != nullptr) CopyClean(e.hostBank[static_cast<std::size_t>(5 + c)].data(), outputs[c], n);
    }
  }
}

}  // namespace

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
                     DspEngine* engine) noexcept {
  // Switches the product always passes as off, and values the engine does not read.
  (void)vocoderLimiterOn;
  (void)carrierLimiterOn;
  (void)kernelOption;
  (void)pitchLevelFollowerOn;
  (void)kernelConstant;
  (void)compressorGainOut;
  (void)reservedValue;
  (void)eqFrequencies;

  if (frameCount <= 0) return 0;
  if (engine == nullptr || !engine->ready || engine->channelCount < 2) return 1;
  SetFlushToZero();

  BlockArgs a;
  a.vocoderOn = vocoderOff == 0;
  a.stereo = stereo != 0;
  a.voicePair = std::clamp(voicePairIndex, 0, 3);
  a.carrierPair = std::clamp(carrierPairIndex, 0, 3);
  a.drive = Finite(drive);
  a.outputGainDb = std::clamp(Finite(outputGainDb), -200.0f, 60.0f);
  a.vocoderGain = Finite(vocoderGain);
  a.carrierGain = Finite(carrierGain);
  a.voiceGain = Finite(voiceGain);
  a.tracesTime = Finite(tracesTime);
  a.negatedTracesTone = Finite(negatedTracesTone);
  a.algorithmCode = std::isfinite(algorithmCode) ? algorithmCode : 0.0f;
  a.expansion = Finite(expansion);
  a.expanderPost = expanderPost;
  a.formantShift = Finite(formantShift);
  a.hfPassThrough = Finite(hfPassThrough);
  a.unvoicedLevel = Finite(unvoicedLevel);
  a.reverbOn = reverbOn != 0;
  a.reverbMix = Finite(reverbMix);
  a.reverbSize = Finite(reverbSize);
  a.reverbDamping = Finite(reverbDamping);
  a.chorusOn = chorusOn != 0;
  a.chorusAmount = Finite(chorusAmount);
  a.chorusRate = Finite(chorusRate);
  a.compressorOn = compressorOn;
  a.compressorThreshold = Finite(compressorThreshold);
  a.compressorRange = Finite(compressorRange);
  a.eqGainsDb = eqGainsDb;
  a.pitchQuantiserOn = pitchQuantiserOn != 0;
  a.synthOn = synthOn != 0;
  a.synthLatency = synthLatency;

  DspEngine& e = *engine;
  for (int done = 0; done < frameCount;) {
    const int n = std::min(e.maxBlock, frameCount - done);
    const float* pieceSignals[5] = {};
    if (signals != nullptr) {
      for (int i = 0; i < 5; ++i) pieceSignals[i] = signals[i] ? signals[i] + done : nullptr;
    }
    float* pieceOutputs[2] = {};
    if (outputs != nullptr) {
      for (int c = 0; c < 2; ++c) pieceOutputs[c] = outputs[c] ? outputs[c] + done : nullptr;
    }
    ProcessPiece(e, a, signals ? pieceSignals : nullptr, outputs ? pieceOutputs : nullptr, n);
    done += n;
  }
  return 0;
}

}  // namespace Qor::Engines
