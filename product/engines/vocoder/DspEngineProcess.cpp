// Audio-thread side of the DSP engine: one block of vocoder, equaliser, alignment, mix,
// chorus and reverb. Nothing here allocates.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/DenormalMode.h"
#include "product/engines/common/MathConstants.h"
#include "product/engines/common/SampleCleaning.h"
#include "product/engines/common/SinCos.h"
#include "product/engines/vocoder/DspEngine.h"

namespace Qor::Engines {

namespace {

constexpr float kSynthCarrierBoost = 1.678f;  // about +4.5 dB

// Every setting is held to the range its control can give (DspBlockList.h), so that no block can
// push a recursive state out of its working range; a non-finite value reads as 0 first.

// Far beyond any real signal (+100 dBFS): samples like these leave the recursive states
// ringing for minutes (or overflowing), so the engine forgets what it heard once such a block
// has passed. The block itself is not limited.
constexpr float kAbsurdSample = 1.0e5f;

bool HoldsAbsurd(const float* x, int n) noexcept { return HoldsOutside(x, n, kAbsurdSample); }

bool HoldsNonFinite(const float* x, int n) noexcept { return HoldsOutside(x, n, FLT_MAX); }

int RoundCode(float x) noexcept {
  if (!std::isfinite(x)) return 0;
  return static_cast<int>(std::lround(std::clamp(x, -1.0e6f, 1.0e6f)));
}

// Codes 22 and 23 run the processor graph, every other code the frame kernels.
bool IsGraphCode(int code) noexcept { return code == 22 || code == 23; }

#define QOR_SIMD_KERNEL "product/engines/vocoder/ChorusKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

// fmod(x, 2*pi), which is x itself inside one turn: the call only where it can change x.
inline double WrapTurn(double x) noexcept { return x >= 0.0 && x < kTwoPi ? x : std::fmod(x, kTwoPi); }

// Every path is delayed to the longest of the pitch voice's and the vocoder bus's delays.
int AlignedLatency(int pitchLatency, int busLatency) noexcept {
  return std::max({0, pitchLatency, busLatency});
}

}  // namespace

// Each rule of DspBlockList.h as the block applies it.
#define QOR_DSP_READ_Limit(x, lowest, highest) ClampFiniteOrZero(x, lowest, highest)
#define QOR_DSP_READ_Index(x, lowest, highest) std::clamp(x, lowest, highest)
#define QOR_DSP_READ_Switch(x, lowest, highest) (x != 0)
#define QOR_DSP_READ_Code(x, lowest, highest) FiniteOrZero(x)
#define QOR_DSP_READ_Plain(x, lowest, highest) x
#define QOR_DSP_READ_ROW_Unread(name, lowest, highest)
#define QOR_DSP_READ_ROW_Block(name, lowest, highest)
#define QOR_DSP_READ_ROW_Limit(name, lowest, highest) v.name = QOR_DSP_READ_Limit(s.name, lowest, highest);
#define QOR_DSP_READ_ROW_Index(name, lowest, highest) v.name = QOR_DSP_READ_Index(s.name, lowest, highest);
#define QOR_DSP_READ_ROW_Switch(name, lowest, highest) v.name = QOR_DSP_READ_Switch(s.name, lowest, highest);
#define QOR_DSP_READ_ROW_Code(name, lowest, highest) v.name = QOR_DSP_READ_Code(s.name, lowest, highest);
#define QOR_DSP_READ_ROW_Plain(name, lowest, highest) v.name = QOR_DSP_READ_Plain(s.name, lowest, highest);
#define QOR_DSP_READ_ROW(type, name, rule, initial, lowest, highest) \
  QOR_DSP_READ_ROW_##rule(name, lowest, highest)
DspBlockValues ReadBlockSettings(const DspBlockSettings& s) noexcept {
  DspBlockValues v;
  QOR_DSP_BLOCK_ARGUMENTS(QOR_DSP_READ_ROW)
  return v;
}
#undef QOR_DSP_READ_ROW
#undef QOR_DSP_READ_ROW_Plain
#undef QOR_DSP_READ_ROW_Code
#undef QOR_DSP_READ_ROW_Switch
#undef QOR_DSP_READ_ROW_Index
#undef QOR_DSP_READ_ROW_Limit
#undef QOR_DSP_READ_ROW_Block
#undef QOR_DSP_READ_ROW_Unread
#undef QOR_DSP_READ_Plain
#undef QOR_DSP_READ_Code
#undef QOR_DSP_READ_Switch
#undef QOR_DSP_READ_Index
#undef QOR_DSP_READ_Limit

void DspEngine::Equalise(const float* gainsDb, int n) noexcept {
  if (gainsDb != nullptr) {
    bool changed = !m_eqGainsSet;
    std::array<float, kEqBands> gains{};
    for (int b = 0; b < kEqBands; ++b) {
      gains[static_cast<std::size_t>(b)] = ClampFiniteOrZero(gainsDb[b], -18.0f, 18.0f);
      if (gains[static_cast<std::size_t>(b)] != m_eqGains[static_cast<std::size_t>(b)]) changed = true;
    }
    if (changed) {
      for (int b = 0; b < kEqBands; ++b) {
        const auto i = static_cast<std::size_t>(b);
        const float gain = gains[i] + kEqOffsetsDb[i];
        for (int side = 0; side < 2; ++side) {
          EqSectionSetPeaking(m_equaliser[static_cast<std::size_t>(side * kEqBands + b)],
                              static_cast<float>(m_sampleRate), kEqFrequencies[i], gain, 1.0f);
        }
      }
      m_eqGains = gains;
      m_eqGainsSet = true;
    }
  }
  // The bands in a row on both sides, in one pass.
  EqSection* left[kEqBands];
  EqSection* right[kEqBands];
  for (int b = 0; b < kEqBands; ++b) {
    left[b] = &m_equaliser[static_cast<std::size_t>(b)];
    right[b] = &m_equaliser[static_cast<std::size_t>(kEqBands + b)];
  }
  EqSectionProcessChain(left, right, kEqBands, m_hostBank[5].data(), m_hostBank[6].data(), n);
}

void DspEngine::RunGraph(const DspBlockValues& a, int code, int n) noexcept {
  if (code != m_lastAlgorithmCode || a.voicePairIndex != m_lastVoicePairIndex) {
    // The graph resets itself without allocating when its processing settings are unchanged;
    // one that has processed nothing since it was prepared is as a reset leaves it.
    if (!m_graphPristine) m_graph.Prepare(m_graphSpec, {});
    ReadGraphLatency();
    for (auto& buffer : m_graph.GetParameterValues()) buffer.resize(1);
  }
  auto& p = m_graph.GetParameterValues();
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
  m_graph.ParametersChanged();

  Core::SizeBlock(m_carrierBlock, 2, static_cast<std::size_t>(n));
  Core::SizeBlock(m_modulatorBlock, 2, static_cast<std::size_t>(n));
  for (int c = 0; c < 2; ++c) {
    std::memcpy(m_modulatorBlock[static_cast<std::size_t>(c)].data(),
                m_hostBank[static_cast<std::size_t>(c)].data(), sizeof(float) * static_cast<std::size_t>(n));
    std::memcpy(m_carrierBlock[static_cast<std::size_t>(c)].data(),
                m_hostBank[static_cast<std::size_t>(2 + c)].data(),
                sizeof(float) * static_cast<std::size_t>(n));
  }
  m_graphPristine = false;
  m_graph.SetInputIndex(0);
  m_graph.Process(&m_carrierBlock);
  m_graph.SetInputIndex(1);
  const Core::Block* out = m_graph.Process(&m_modulatorBlock);
  for (int c = 0; c < 2; ++c) {
    float* bus = m_hostBank[static_cast<std::size_t>(5 + c)].data();
    if (out != nullptr && static_cast<std::size_t>(c) < out->size() &&
        (*out)[static_cast<std::size_t>(c)].size() >= static_cast<std::size_t>(n)) {
      // Cleaning alone would hide a broken state as silence for good.
      if (HoldsNonFinite((*out)[static_cast<std::size_t>(c)].data(), n)) m_resetDue = true;
      CopyClean((*out)[static_cast<std::size_t>(c)].data(), bus, n);
    } else {
      std::fill(bus, bus + n, 0.0f);
    }
  }
}

void DspEngine::RunKernels(const DspBlockValues& a, float* const* bank, int count) noexcept {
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
    KernelChannel& c = *m_channels[static_cast<std::size_t>(index)];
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

void DspEngine::KernelPath(const DspBlockValues& a, int n) noexcept {
  for (auto& channel : m_channels) {
    if (channel) KernelChannelFinishHop(*channel, m_lastStereo == 1);  // left by the last block
  }
  const int stereo = a.stereo ? 1 : 0;
  if (stereo != m_lastStereo) {
    KernelChannelClear(*m_channels[0]);
    KernelChannelClear(*m_channels[1]);
    m_lastStereo = stereo;
  }
  if (m_factor < 2) {
    float* bank[kDspEngineBanks];
    for (int i = 0; i < kDspEngineBanks; ++i) bank[i] = m_hostBank[static_cast<std::size_t>(i)].data();
    RunKernels(a, bank, n);
    return;
  }
  float* bank[kDspEngineBanks];
  for (int i = 0; i < kDspEngineBanks; ++i) bank[i] = m_analysisBank[static_cast<std::size_t>(i)].data();
  int m = 0;
  for (int i = 0; i < 4; ++i) {
    m = FixedRatioDecimate(m_downConverters[static_cast<std::size_t>(i)],
                           m_hostBank[static_cast<std::size_t>(i)].data(), n, bank[i]);
  }
  std::fill(bank[5], bank[5] + m, 0.0f);
  std::fill(bank[6], bank[6] + m, 0.0f);
  if (m > 0) RunKernels(a, bank, m);
  for (int c = 0; c < 2; ++c) {
    float* fifo = m_upFifo[static_cast<std::size_t>(c)].data();
    FixedRatioInterpolate(m_upConverters[static_cast<std::size_t>(c)], bank[5 + c], m, fifo + m_upFifoCount);
    float* bus = m_hostBank[static_cast<std::size_t>(5 + c)].data();
    std::memcpy(bus, fifo, sizeof(float) * static_cast<std::size_t>(n));
    const int left = m_upFifoCount + m * m_factor - n;
    std::memmove(fifo, fifo + n, sizeof(float) * static_cast<std::size_t>(left));
  }
  m_upFifoCount += m * m_factor - n;
}

// What the vocoder held when it was switched off is stale when it comes back on: it starts
// from silence, as the latency delays do.
void DspEngine::ClearVocoderPath() noexcept {
  for (auto& channel : m_channels) {
    if (channel) KernelChannelClear(*channel);
  }
  m_lastAlgorithmCode = -1;  // the graph resets on its next block
  for (auto& d : m_downConverters) FixedRatioDecimatorClear(d);
  for (auto& u : m_upConverters) FixedRatioInterpolatorClear(u);
  if (m_factor >= 2) {
    for (auto& f : m_upFifo) std::fill(f.begin(), f.end(), 0.0f);
    m_upFifoCount = m_factor - 1;
  }
  for (EqSection& e : m_equaliser) e.x1 = e.x2 = e.y1 = e.y2 = 0.0;
}

// Everything that remembers earlier samples, after a block that filled it with values no
// signal has: the next block starts as after a fresh creation, with the settings kept.
void DspEngine::ResetStates() noexcept {
  ClearVocoderPath();
  for (auto& channel : m_channels) {
    if (channel) KernelChannelReset(*channel);
  }
  for (auto& line : m_latencyDelays) LatencyDelayClear(line);
  for (auto& line : m_chorusLines) RoomDelayLineClear(line);
  if (m_reverb && m_reverb->reverb) RoomReverbClear(*m_reverb->reverb);
  m_resetDue = false;
}

// The graph's latency is fixed by its preparation: kept so that it can be read without a block.
void DspEngine::ReadGraphLatency() noexcept {
  const auto& buffer = m_graph.GetLatencyBuffer();
  m_graphLatency = buffer.empty() ? 0 : std::max(0, static_cast<int>(buffer[0]));
}

int DspEngine::ClampedSynthLatency(int given) const noexcept {
  return std::clamp(given, 0, static_cast<int>(m_sampleRate));
}

// The filter-bank graph's delay stays on the bus whether the vocoder runs or not.
int DspEngine::BusLatency(bool vocoderOn, bool graphAlgorithm) const noexcept {
  if (graphAlgorithm) return m_graphLatency;
  return vocoderOn ? KernelLatency(m_sampleRate) : 0;
}

int DspEngine::LatencyFor(int vocoderOff, float algorithmCode, const int* synthLatency) const noexcept {
  const int pitch = synthLatency != nullptr ? ClampedSynthLatency(*synthLatency) : m_synthLatency;
  return AlignedLatency(pitch, BusLatency(vocoderOff == 0, IsGraphCode(RoundCode(algorithmCode))));
}

void DspEngine::SetDelays(int latency, int pitchLatency, int busLatency) noexcept {
  const int own[kDspEngineBanks] = {0, 0, 0, 0, pitchLatency, busLatency, busLatency};
  for (int i = 0; i < kDspEngineBanks; ++i)
    LatencyDelaySet(m_latencyDelays[static_cast<std::size_t>(i)], latency - own[i]);
}

namespace {

struct MixSources {
  const float* voice[2];
  const float* carrier[2];
  const float* bus[2];
  float boost, busScale;
  bool mono;  // the graph's bus summed to both sides
};

// The gains are those of the vocoder bus, the voice, the carrier and the output.
void MixStretch(const MixSources& s, const float* const* gains, float* outL, float* outR, int m) noexcept {
  const float* gV = gains[0];
  const float* gD = gains[1];
  const float* gC = gains[2];
  const float* gO = gains[3];
  if (s.mono) {
    for (int j = 0; j < m; ++j) {
      const float sum = (s.bus[0][j] * s.busScale + s.bus[1][j] * s.busScale) * gV[j] * 0.5f;
      outL[j] = (gD[j] * s.voice[0][j] + sum + gC[j] * (s.carrier[0][j] * s.boost)) * gO[j];
      outR[j] = (gD[j] * s.voice[1][j] + sum + gC[j] * (s.carrier[1][j] * s.boost)) * gO[j];
    }
    return;
  }
  for (int j = 0; j < m; ++j) {
    outL[j] =
        (gV[j] * (s.bus[0][j] * s.busScale) + gD[j] * s.voice[0][j] + gC[j] * (s.carrier[0][j] * s.boost)) *
        gO[j];
    outR[j] =
        (gV[j] * (s.bus[1][j] * s.busScale) + gD[j] * s.voice[1][j] + gC[j] * (s.carrier[1][j] * s.boost)) *
        gO[j];
  }
}

}  // namespace

void DspEngine::Mix(const DspBlockValues& a, bool graphVariant, float outputGain, int n) noexcept {
  auto& d = m_latencyDelays;
  const float* voiceL = m_hostBank[static_cast<std::size_t>(a.voicePairIndex)].data();
  const float* voiceR = m_hostBank[static_cast<std::size_t>(a.voicePairIndex + 1)].data();
  const float* carrierL = m_hostBank[static_cast<std::size_t>(a.carrierPairIndex)].data();
  const float* carrierR = m_hostBank[static_cast<std::size_t>(a.carrierPairIndex + 1)].data();
  const float* pitch = m_hostBank[4].data();
  float* busL = m_hostBank[5].data();
  float* busR = m_hostBank[6].data();
  const float boost = a.synthOn ? kSynthCarrierBoost : 1.0f;
  // The bus goes through its delays unless the graph variant passes an input instead.
  const bool busDelayed = !graphVariant || !a.vocoderOff;
  // Each delay runs a stretch of samples first (each bus sample is read before it is mixed
  // over), then the stretch is mixed.
  constexpr int kStretch = 64;
  float delayed[7][kStretch];
  float gains[4][kStretch];
  const float* const gainRuns[4] = {gains[0], gains[1], gains[2], gains[3]};
  // Where each path's samples come from: the bus, or an input in its place when the vocoder is
  // off, scaled like the carrier where it stands in for it after the boost; the pitch voice
  // in the voice's place.
  MixSources sources;
  sources.boost = boost;
  sources.mono = graphVariant && !a.stereo;
  const bool busPassesInput = a.vocoderOff;
  const bool busIsVoice = a.voicePairIndex == 0;
  sources.busScale = busPassesInput && !busIsVoice && graphVariant ? boost : 1.0f;
  for (int c = 0; c < 2; ++c) {
    sources.carrier[c] = delayed[2 + c];
    sources.voice[c] = a.pitchQuantiserOn ? delayed[4] : delayed[c];
    sources.bus[c] = !busPassesInput ? delayed[5 + c] : busIsVoice ? delayed[c] : delayed[2 + c];
  }
  for (int start = 0; start < n; start += kStretch) {
    const int m = std::min(kStretch, n - start);
    LatencyDelayRun(d[0], voiceL + start, delayed[0], m);
    LatencyDelayRun(d[1], voiceR + start, delayed[1], m);
    LatencyDelayRun(d[2], carrierL + start, delayed[2], m);
    LatencyDelayRun(d[3], carrierR + start, delayed[3], m);
    LatencyDelayRun(d[4], pitch + start, delayed[4], m);
    if (busDelayed) {
      LatencyDelayRun(d[5], busL + start, delayed[5], m);
      LatencyDelayRun(d[6], busR + start, delayed[6], m);
    }
    // The gains of the stretch first; the mix then reads them sample by sample.
    GainSmootherRun(m_gainSmoothers[0], a.vocoderGain, gains[0], m);
    GainSmootherRun(m_gainSmoothers[2], a.voiceGain, gains[1], m);
    GainSmootherRun(m_gainSmoothers[1], a.carrierGain, gains[2], m);
    GainSmootherRun(m_gainSmoothers[3], outputGain, gains[3], m);
    MixStretch(sources, gainRuns, busL + start, busR + start, m);
  }
}

void DspEngine::Chorus(const DspBlockValues& a, bool graphVariant, int n) noexcept {
  if (!a.chorusOn) {
    RoomDelayLineClear(m_chorusLines[0]);
    RoomDelayLineClear(m_chorusLines[1]);
    return;
  }
  const float amount = a.chorusAmount;
  const double omega = (graphVariant ? 0.4 : 0.2) * kPi * a.chorusRate;
  const double step = omega / m_sampleRate;
  float phase = m_chorusPhase;
  float* left = m_hostBank[5].data();
  float* right = m_hostBank[6].data();
  // The delay targets of a stretch of samples first, then each line runs the stretch.
  constexpr int kStretch = 64;
  alignas(32) float targetsLeft[kStretch];
  alignas(32) float targetsRight[kStretch];
  alignas(32) float phases[kStretch];
  alignas(32) float sines[kStretch];
  alignas(32) float cosines[kStretch];
  const auto targets = QOR_SIMD_CHOOSE(ChorusTargetsRun);
  for (int start = 0; start < n; start += kStretch) {
    const int m = std::min(kStretch, n - start);
    for (int i = 0; i < m; ++i) {
      phase = static_cast<float>(WrapTurn(static_cast<double>(phase) + step));
      phases[i] = phase;
    }
    SinCosRun(phases, m, sines, cosines);
    targets(sines, cosines, m, amount, graphVariant, targetsLeft, targetsRight);
    RoomDelayLine* const lines[2] = {&m_chorusLines[0], &m_chorusLines[1]};
    const float* const fractions[2] = {targetsLeft, targetsRight};
    float* const samples[2] = {left + start, right + start};
    RoomDelayLineProcessGlidingPair(lines, fractions, samples, m);
  }
  m_chorusPhase = std::isfinite(phase) ? phase : 0.0f;
}

void DspEngine::Reverb(const DspBlockValues& a, int n) noexcept {
  const float values[5] = {a.reverbOn ? a.reverbMix : 0.0f, a.reverbSize, a.reverbDamping, 1.0f,
                           a.reverbSize};
  ReverbUnitSetParameters(values, 5, m_reverb.get());
  float* pair[2] = {m_hostBank[5].data(), m_hostBank[6].data()};
  ReverbUnitProcess(pair, pair, n, m_reverb.get());
}

void DspEngine::ProcessPiece(const DspBlockValues& a, const float* const* signals, float* const* outputs,
                             int n) noexcept {
  const int code = RoundCode(a.algorithmCode);
  const bool graphAlgorithm = IsGraphCode(code);

  for (int i = 0; i < 5; ++i) {
    CopyClean(signals ? signals[i] : nullptr, m_hostBank[static_cast<std::size_t>(i)].data(), n);
    if (HoldsAbsurd(m_hostBank[static_cast<std::size_t>(i)].data(), n)) m_resetDue = true;
  }
  std::fill(m_hostBank[5].data(), m_hostBank[5].data() + n, 0.0f);
  std::fill(m_hostBank[6].data(), m_hostBank[6].data() + n, 0.0f);

  if (!a.vocoderOff && !m_vocoderWasOn) ClearVocoderPath();
  m_vocoderWasOn = !a.vocoderOff;
  if (!a.vocoderOff) {
    if (graphAlgorithm) {
      RunGraph(a, code, n);
    } else {
      KernelPath(a, n);
    }
    // Only output the engine made passes the equaliser.
    Equalise(a.eqGainsDb, n);
  }

  const float outputGain = std::pow(10.0f, a.outputGainDb * 0.05f);
  if (a.synthLatency != nullptr) m_synthLatency = ClampedSynthLatency(*a.synthLatency);
  const int busLatency = BusLatency(!a.vocoderOff, graphAlgorithm);
  m_latency = AlignedLatency(m_synthLatency, busLatency);
  SetDelays(m_latency, m_synthLatency, busLatency);

  Mix(a, graphAlgorithm, FiniteOrZero(outputGain), n);
  Chorus(a, graphAlgorithm, n);
  Reverb(a, n);

  m_lastAlgorithmCode = code;
  if (graphAlgorithm) m_lastVoicePairIndex = a.voicePairIndex;

  for (int c = 0; c < 2; ++c) {
    if (HoldsNonFinite(m_hostBank[static_cast<std::size_t>(5 + c)].data(), n)) m_resetDue = true;
  }
  if (outputs != nullptr) {
    for (int c = 0; c < 2; ++c) {
      if (outputs[c] != nullptr) CopyClean(m_hostBank[static_cast<std::size_t>(5 + c)].data(), outputs[c], n);
    }
  }
  if (m_resetDue) ResetStates();
}

int DspEngine::Process(const DspBlockSettings& s, int frameCount, const float* const* signals,
                       float* const* outputs) noexcept {
  if (frameCount <= 0) return 0;
  if (!m_ready || m_channelCount < 2) return 1;
  SetFlushToZero();

  const DspBlockValues a = ReadBlockSettings(s);

  for (int done = 0; done < frameCount;) {
    const int n = std::min(m_maxBlock, frameCount - done);
    const float* pieceSignals[5] = {};
    if (signals != nullptr) {
      for (int i = 0; i < 5; ++i) pieceSignals[i] = signals[i] ? signals[i] + done : nullptr;
    }
    float* pieceOutputs[2] = {};
    if (outputs != nullptr) {
      for (int c = 0; c < 2; ++c) pieceOutputs[c] = outputs[c] ? outputs[c] + done : nullptr;
    }
    ProcessPiece(a, signals ? pieceSignals : nullptr, outputs ? pieceOutputs : nullptr, n);
    done += n;
  }
  return 0;
}

}  // namespace Qor::Engines
