#include "product/engines/vocoder/FrameKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "product/dsp/FiniteValues.h"
#include "product/dsp/simd/Simd.h"

namespace Qor::Engines {

namespace {

constexpr int N = kKernelFrame;
constexpr int kHalf = N / 2;

void CleanBuffer(float* x, int n) noexcept {
  if (x == nullptr) return;
  for (int i = 0; i < n; ++i) x[i] = FiniteOrZero(x[i]);
}

void FormantShift(KernelState& k, float* v) noexcept {
  const float ratio = k.formantRatio;
  if (!(std::fabs(ratio - 1.0f) > 0.001f)) return;
  const int n = static_cast<int>(static_cast<float>(N) / ratio + 0.5f);
  if (n <= 0) {
    std::fill(v, v + N, 0.0f);
    return;
  }
  float* t = k.work->resampled.data();
  const int used = std::min(n, N);
  const float step = static_cast<float>(N) / static_cast<float>(n);
  for (int m = 0; m < used; ++m) {
    const float x = static_cast<float>(m) * step;
    const int j = static_cast<int>(x);
    const float f = x - static_cast<float>(j);
    t[m] = (1.0f - f) * v[j] + f * v[std::min(j + 1, N - 1)];
  }
  const int w = used / 32;
  if (w > 0) {
    for (int m = 0; m < used; ++m) {
      if (m <= w) {
        t[m] *= std::sqrt(static_cast<float>(m) / static_cast<float>(w));
      } else if (m > used - w) {
        t[m] *= std::sqrt(static_cast<float>(used - m) / static_cast<float>(w));
      }
    }
  }
  std::copy(t, t + used, v);
  std::fill(v + used, v + N, 0.0f);
}

#define QOR_SIMD_KERNEL "product/engines/vocoder/FrameKernelSimd.inc"
#include "product/dsp/simd/SimdKernels.h"

float PeakMagnitude(const float* x) noexcept { return QOR_SIMD_CHOOSE(PeakMagnitude)(x); }
void CleanFrame(float* x) noexcept { QOR_SIMD_CHOOSE(CleanFrame)(x); }

// Frame sums in four interleaved partial sums (their order is free), so that they do not wait
// on one another: lane j of the vector sums values j, j + 4, ...
double SumOfMagnitudes(const float* x) noexcept { return QOR_SIMD_CHOOSE(SumOfMagnitudes)(x); }
double SumOfSquares(const float* x) noexcept { return QOR_SIMD_CHOOSE(SumOfSquares)(x); }

// What the voice's transient detector finds in a hop: the transient level h and the gain of the
// expander below its threshold.
struct Transients {
  float level;
  float expanderGain;
};

// The second difference of the windowed, normalised voice (left in the work's transient row), its level
// against the running average, and the expander's gain from the voice's own level.
Transients DetectTransients(KernelState& k, float p1) noexcept {
  const float* mod = k.modulatorHistory.data();
  const float* w = k.work->synthesis.data();
  float* d = k.work->transient.data();
  float* bv = k.work->carrierFrame.data();  // free until the frames are built
  QOR_SIMD_CHOOSE(WindowedOver)(mod, w, p1, bv);
  d[0] = 2.0f * bv[0] - 3.0f * 0.0f + 0.0f;
  d[1] = 2.0f * bv[1] - 3.0f * bv[0] + 0.0f;
  QOR_SIMD_CHOOSE(SecondDifference)(bv, d);
  const double sumA = SumOfMagnitudes(bv);
  const double sumD = SumOfMagnitudes(d);
  const float c = static_cast<float>(sumD) / 512.0f;
  k.transientAverage = (25.0f / 26.0f) * k.transientAverage + (1.0f / 26.0f) * c;
  const float h = std::max(0.0f, c - 1.75f * k.transientAverage);

  const float threshold = 500.0f * k.expansion;
  const float a = static_cast<float>(sumA);
  const float ge = (a >= threshold || !(threshold > 0.0f)) ? 1.0f : std::sqrt(a / threshold);
  return {h, ge};
}

// The windowed voice and carrier frames, each with the noise burst of the transients added; the
// transient row is scaled for the high-frequency pass-through.
void BuildFrames(KernelState& k, Transients t, float p1, float p2) noexcept {
  const float* mod = k.modulatorHistory.data();
  const float* car = k.carrierHistory.data();
  // The noise from -1 to 1, in the voice frame until the frames are built from its second
  // difference.
  float* noise = k.work->voiceFrame.data();
  for (int i = 0; i < N; ++i) noise[i] = 2.0f * static_cast<float>(k.noiseHistory[i]) / 32767.0f - 1.0f;
  const float* w = k.work->synthesis.data();
  float* d = k.work->transient.data();
  const float burst = t.level * k.unvoicedLevel * (k.algorithm == kKernelSpectral ? 0.2f : 1.0f);
  float* v = k.work->voiceFrame.data();
  float* q = k.work->carrierFrame.data();
  const float inv1 = 1.0f / p1, inv2 = 1.0f / p2;
  const float dScale = 5.0f * t.level;
  // The noise's second difference with n_{-1} = n_{-2} = 0, kept in q until the frames are
  // built from it; e_i is burst times it.
  q[0] = 2.0f * noise[0] - 3.0f * 0.0f + 0.0f;
  q[1] = 2.0f * noise[1] - 3.0f * noise[0] + 0.0f;
  QOR_SIMD_CHOOSE(SecondDifference)(noise, q);
  QOR_SIMD_CHOOSE(FrameRows)(mod, car, w, burst, dScale, inv1, inv2, d, v, q);
  if (k.expanderPost != 0) QOR_SIMD_CHOOSE(ScaleFrame)(v, t.expanderGain);
}

// Traces: the windowed voice frame through the reverb, right output, added to the voice frame.
void AddTraces(KernelState& k, float expanderGain) noexcept {
  float* v = k.work->voiceFrame.data();
  const float traces[5] = {1.0f, k.tracesTime, k.tracesTone, 0.1f, 0.7f};
  RoomReverbSetParameters(k.reverb, traces);
  // With no traces the reverb's output is multiplied by 0: it idles (a later size change clears
  // its lines anyway), which saves 1024 reverb steps per hop.
  if (k.tracesTime == 0.0f) return;
  // The right output alone, a stretch of the modulation at a time: what its single ticks give.
  float* r = k.work->tracesFrame.data();
  RoomReverbProcess(k.reverb, v, v, nullptr, r, N);
  const float tracesGain = k.expanderPost != 0 ? k.tracesTime : k.tracesTime * expanderGain;
  for (int i = 0; i < N; ++i) v[i] += tracesGain * FiniteOrZero(r[i]);
}

// The voice frame crossed with the carrier frame by the chosen algorithm, in place; returns the
// algorithm's output scale.
float CrossSynthesis(KernelState& k) noexcept {
  float* v = k.work->voiceFrame.data();
  float* q = k.work->carrierFrame.data();
  float b = 0.1917f;
  switch (k.algorithm) {
    case kKernelBandsSloped:
    case kKernelBandsFlat:
      CriticalBandVocode(v, q, N, 44100.0f, k.algorithm == kKernelBandsSloped, k.work->bands);
      b = 0.1917f;
      break;
    case kKernelLpc:
      LpcCrossSynthesis(35, v, q, N, true, k.work->lpc, k.dither);
      b = 3.0f;
      break;
    default:
      SpectralCrossSynthesis(v, q, k.work->hann.data(), N, k.work->packedSpectrum.data(),
                             k.work->cosTable.data());
      b = 2.0f;
      break;
  }
  CleanFrame(v);
  return b;
}

// The drive limiter's gain for the windowed output frame at scale b.
float DriveGain(KernelState& k, float b) noexcept {
  const float* v = k.work->voiceFrame.data();
  const float* w = k.work->synthesis.data();
  float* limited = k.work->carrierFrame.data();  // free after the cross-synthesis
  QOR_SIMD_CHOOSE(WindowedFrame)(v, w, b, nullptr, 0.0f, limited);
  const float peak = PeakMagnitude(limited);
  const float limit = std::max(1.0f, 0.24375f * k.drive * peak);
  return 0.5f * k.drive * b / limit;
}

// The level control: the output frame's level at gain g pulled towards the inputs' mean level
// (r1, r2) above the threshold, through the smoothed gain.
void ControlLevel(KernelState& k, float g, float r1, float r2) noexcept {
  float* v = k.work->voiceFrame.data();
  const float* w = k.work->synthesis.data();
  double partial[4] = {0.0, 0.0, 0.0, 0.0};
  for (int i = 0; i < N; i += 4) {
    for (int j = 0; j < 4; ++j) {
      const double s = static_cast<double>(g) * v[i + j] * w[i + j];
      partial[j] += s * s;
    }
  }
  const double energy = (partial[0] + partial[1]) + (partial[2] + partial[3]);
  const float level = std::max(1e-6f, static_cast<float>(std::sqrt(energy / N)));
  const float lo = std::pow(10.0f, k.compressorThreshold / 20.0f);
  const float hi = std::pow(10.0f, (k.compressorThreshold + k.compressorRange) / 20.0f);
  float x = 0.0f;
  if (!(level < lo)) x = (hi - lo) > 0.0f ? std::min(1.0f, (level - lo) / (hi - lo)) : 1.0f;
  const float target = (1.0f - x) + x * (0.5f * (r1 + r2)) / level;
  double state = k.gainState;
  const double coefficient = k.gainCoefficient;
  double y = k.lastGain;
  for (int i = 0; i < N; ++i) {
    const double u = (target - state) * coefficient;
    y = state + u;
    state = y + u;
    v[i] = static_cast<float>(v[i] * y);
  }
  k.gainState = std::isfinite(state) ? static_cast<float>(state) : 0.0f;
  k.lastGain = std::isfinite(y) ? static_cast<float>(y) : 0.0f;
}

// The windowed output frame at gain g with the transients passed through, added to the overlap
// of the channel (both for a negative channel).
void OverlapAdd(int channel, KernelState& k, float g) noexcept {
  const float* v = k.work->voiceFrame.data();
  const float* w = k.work->synthesis.data();
  const float* d = k.work->transient.data();
  const float hf = k.hfPassThrough * 0.5f;
  float* o = k.work->carrierFrame.data();  // free after the cross-synthesis
  QOR_SIMD_CHOOSE(WindowedFrame)(v, w, g, d, hf, o);
  CleanFrame(o);
  if (channel != 1) {
    QOR_SIMD_CHOOSE(AddFrame)(k.overlapFirst.data(), o);
    k.overlapQuietHops[0] = 0;
  }
  if (channel != 0) {
    QOR_SIMD_CHOOSE(AddFrame)(k.overlapSecond.data(), o);
    k.overlapQuietHops[1] = 0;
  }
}

// Moves a frame's last N - hop samples to its start.
template <class T>
void ShiftByHop(T* x) noexcept {
  std::memmove(x, x + kKernelHop, sizeof(T) * (N - kKernelHop));
}

// Moves an overlap on by a hop, unless it holds only zeros: the other output's overlap while
// a channel writes one output would otherwise cost every hop a pass over 4 KB.
void ShiftOverlap(float* overlap, std::int32_t& quietHops) noexcept {
  if (quietHops >= N / kKernelHop) return;
  ++quietHops;
  ShiftByHop(overlap);
  std::fill(overlap + N - kKernelHop, overlap + N, 0.0f);
}

void Hop(int channel, KernelState& k) noexcept {
  ShiftOverlap(k.overlapFirst.data(), k.overlapQuietHops[0]);
  ShiftOverlap(k.overlapSecond.data(), k.overlapQuietHops[1]);

  const float* mod = k.modulatorHistory.data();
  const float* car = k.carrierHistory.data();
  const float p1 = std::max(1.0f, PeakMagnitude(mod));
  const float p2 = std::max(1.0f, PeakMagnitude(car));
  const Transients transients = DetectTransients(k, p1);
  BuildFrames(k, transients, p1, p2);
  AddTraces(k, transients.expanderGain);
  FormantShift(k, k.work->voiceFrame.data());

  // Input levels, needed by the level control only.
  float r1 = 0.0f, r2 = 0.0f;
  if (k.compressorOn != 0) {
    r1 = static_cast<float>(std::sqrt(SumOfSquares(mod) / N));
    r2 = static_cast<float>(std::sqrt(SumOfSquares(car) / N));
  }
  const float b = CrossSynthesis(k);
  const float g = DriveGain(k, b);
  if (k.compressorOn != 0) ControlLevel(k, g, r1, r2);
  OverlapAdd(channel, k, g);

  ShiftByHop(k.modulatorHistory.data());
  ShiftByHop(k.carrierHistory.data());
  ShiftByHop(k.noiseHistory.data());
}

}  // namespace

int KernelNearestAlgorithm(int code) noexcept {
  static constexpr int kCodes[] = {kKernelBandsSloped, kKernelBandsFlat, kKernelLpc, kKernelSpectral};
  int best = kCodes[0];
  long bestDistance = -1;
  for (int c : kCodes) {
    const long distance = std::labs(static_cast<long>(code) - c);
    if (bestDistance < 0 || distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  return best;
}

bool KernelFinishHop(KernelState& state) noexcept {
  if (!state.hopPending) return false;
  state.hopPending = false;
  Hop(state.pendingChannel, state);
  return true;
}

void KernelProcess(int channel, float* modulator, float* carrier, float* out1, float* out2, int count,
                   KernelState& state) noexcept {
  if (state.initialised == 0 || count <= 0) return;
  state.clean = false;
  KernelFinishHop(state);
  CleanBuffer(modulator, count);
  CleanBuffer(carrier, count);
  int k = state.writePosition;
  if (k < N - kKernelHop || k >= N) k = N - kKernelHop;
  // The samples up to the next hop at a time: the inputs go into the histories and the overlap
  // comes out; each input is taken before the output at its place is written, as sample by
  // sample when the two share a buffer.
  float* first = channel <= 0 ? out1 : nullptr;
  float* second = channel != 0 ? out2 : nullptr;
  for (int l = 0; l < count;) {
    const int chunk = std::min(count - l, N - k);
    float* mod = state.modulatorHistory.data() + k;
    float* car = state.carrierHistory.data() + k;
    if (modulator)
      std::copy_n(modulator + l, chunk, mod);
    else
      std::fill_n(mod, chunk, 0.0f);
    if (carrier)
      std::copy_n(carrier + l, chunk, car);
    else
      std::fill_n(car, chunk, 0.0f);
    state.noise.Fill(state.noiseHistory.data() + k, chunk);
    const int read = k - (N - kKernelHop);
    if (first)
      for (int i = 0; i < chunk; ++i) first[l + i] = 0.25f * state.overlapFirst[read + i];
    if (second)
      for (int i = 0; i < chunk; ++i) second[l + i] = 0.25f * state.overlapSecond[read + i];
    l += chunk;
    k += chunk;
    if (k == N) {
      if (l == count && state.deferFinalHop) {
        state.hopPending = true;
        state.pendingChannel = channel;
      } else {
        Hop(channel, state);
      }
      k = N - kKernelHop;
    }
  }
  if (channel != 1) CleanBuffer(out1, count);
  if (channel != 0) CleanBuffer(out2, count);
  state.writePosition = k;
}

}  // namespace Qor::Engines
