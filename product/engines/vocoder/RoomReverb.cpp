#include "product/engines/vocoder/RoomReverb.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"
#include "product/engines/common/SinCos.h"

namespace Qor::Engines {
namespace {

constexpr std::array<int, kRoomReverbTaps> kTapNumerators = {
    120, 1635, 2564, 4210, 5946, 6879, 8795, 9666,  5144, 5644, 10203, 12020, 5311, 5541, 10903, 11988,
    64,  255,  3500, 4899, 7122, 8465, 4977, 12419, 5788, 9828, 1035,  3035,  7511, 8232, 9254,  6428};

// (X tap, Y tap, X is left) per lattice step: X -= K*Y, then Y += K*X.
struct LatticeStep {
  int x;
  int y;
  bool xLeft;
};
constexpr std::array<LatticeStep, 16> kLattice = {{{3, 0, true},
                                                   {2, 1, false},
                                                   {7, 4, true},
                                                   {6, 5, false},
                                                   {11, 8, true},
                                                   {10, 9, false},
                                                   {15, 12, true},
                                                   {14, 13, false},
                                                   {19, 16, true},
                                                   {18, 17, false},
                                                   {21, 20, true},
                                                   {23, 22, false},
                                                   {25, 24, true},
                                                   {27, 26, false},
                                                   {29, 28, false},
                                                   {31, 30, false}}};

// Lattice step S, its lines chosen when compiled.
template <std::size_t S>
inline void LatticeRotation(float* L, float* R, const std::array<std::int32_t, kRoomReverbTaps>& t,
                            float K) noexcept {
  constexpr LatticeStep step = kLattice[S];
  float* X = step.xLeft ? L : R;
  float* Y = step.xLeft ? R : L;
  float& xv = X[t[static_cast<std::size_t>(step.x)]];
  float& yv = Y[t[static_cast<std::size_t>(step.y)]];
  xv = xv - K * yv;
  yv = yv + K * xv;
}

// The lattice's steps in their order.
template <std::size_t... S>
inline void Lattice(float* L, float* R, const std::array<std::int32_t, kRoomReverbTaps>& t, float K,
                    std::index_sequence<S...>) noexcept {
  (LatticeRotation<S>(L, R, t, K), ...);
}

float Clamp01(float v) noexcept {
  if (!(v > 0.0f)) return 0.0f;  // also NaN
  return v > 1.0f ? 1.0f : v;
}

// One full turn of the modulation: theta runs over 0..4*pi (the cos(theta/2) term needs the
// whole 4*pi to be continuous) at 0.2 Hz, that is 10 seconds of samples.
double ModulationPeriod(const RoomReverb& reverb) noexcept { return 10.0 * reverb.rate; }

bool AllZero(const float* x, int n) noexcept {
  float any = 0.0f;
  for (int i = 0; i < n; ++i) any = std::max(any, std::fabs(x[i]));
  return any == 0.0f;
}

bool RingIsZero(const std::unique_ptr<RoomDelayLine>& line) noexcept {
  return !line || !line->buffer || AllZero(line->buffer.get(), line->capacity + 1);
}

// Everything a tap, the feedback or the modulation can read is 0.
bool StateIsZero(const RoomReverb& r) noexcept {
  for (int c = 0; c < 2; ++c) {
    if (r.dcInput[c] != 0.0f || r.dcOutput[c] != 0.0f || r.lowPass[c] != 0.0f) return false;
  }
  return AllZero(r.left.get(), r.length) && AllZero(r.right.get(), r.length) &&
         RingIsZero(r.leftModulation) && RingIsZero(r.rightModulation);
}

#define QOR_SIMD_KERNEL "product/engines/vocoder/RoomReverbKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

// Half the angle of the slow oscillator for the next count samples; the phase moves on past them.
void NextHalfAngles(RoomReverb& reverb, int count, float* angles) noexcept {
  const double period = ModulationPeriod(reverb);
  QOR_SIMD_CHOOSE(HalfAnglesRun)(reverb.lfoPhase, period, 0.4 * kPi / reverb.rate, count, angles);
  reverb.lfoPhase += count;
  if (reverb.lfoPhase >= period) reverb.lfoPhase -= period;
}

inline float LeftScale(const RoomReverb& reverb) noexcept { return 0.75f * reverb.size + 0.25f; }
inline float RightScale(const RoomReverb& reverb) noexcept { return 0.3375f * reverb.size + 0.1125f; }

// The delay targets of the modulation for the next sample, from the slow oscillator.
inline void ModulationTargets(RoomReverb& reverb, float& leftTarget, float& rightTarget) noexcept {
  float angle;
  NextHalfAngles(reverb, 1, &angle);
  simd_scalar::F32x1 sHalf, cHalf;
  SinCosRun(&angle, 1, sHalf.v, cHalf.v);
  simd_scalar::F32x1 left, right;
  simd_scalar::TargetsOf(sHalf, cHalf, LeftScale(reverb), RightScale(reverb), reverb.modDepth, left, right);
  leftTarget = left.v[0];
  rightTarget = right.v[0];
}

// The targets of count samples (at most kStretch), over the vector layer.
constexpr int kStretch = 64;
void StretchTargets(RoomReverb& reverb, int count, float* leftTargets, float* rightTargets) noexcept {
  alignas(32) float angles[kStretch], sHalf[kStretch], cHalf[kStretch];
  NextHalfAngles(reverb, count, angles);
  SinCosRun(angles, count, sHalf, cHalf);
  QOR_SIMD_CHOOSE(ModulationTargetsRun)
  (sHalf, cHalf, count, LeftScale(reverb), RightScale(reverb), reverb.modDepth, leftTargets, rightTargets);
}

// The modulation step of one sample: the delay targets from the oscillator's next, then one
// sample (a) through each modulated line.
inline void Modulate(RoomReverb& reverb, float* a) noexcept {
  float leftTarget, rightTarget;
  ModulationTargets(reverb, leftTarget, rightTarget);
  RoomDelayLineSetDelay(*reverb.leftModulation, leftTarget, false);
  RoomDelayLineSetDelay(*reverb.rightModulation, rightTarget, false);
  RoomDelayLineProcess(*reverb.leftModulation, &a[0], &a[0], 1);
  RoomDelayLineProcess(*reverb.rightModulation, &a[1], &a[1], 1);
}

inline bool Modulated(const RoomReverb& reverb) noexcept {
  return reverb.modDepth > 0.0f && reverb.leftModulation && reverb.rightModulation;
}

inline bool CanRunSilent(const RoomReverb& reverb) noexcept {
  return reverb.silent && reverb.active != 0 && reverb.mixTarget == 0.0f && reverb.mix == 0.0f;
}

}  // namespace

void RoomReverbInit(RoomReverb& reverb, float sampleRate) {
  RoomReverbRelease(&reverb, 0);
  reverb.active = 0;
  reverb.linesClear = 0;
  reverb.mixTarget = reverb.mix = reverb.size = 0.0f;
  reverb.combFeedback = reverb.latticeCoefficient = reverb.damping = reverb.modDepth = 0.0f;
  reverb.dcInput[0] = reverb.dcInput[1] = 0.0f;
  reverb.dcOutput[0] = reverb.dcOutput[1] = 0.0f;
  reverb.lowPass[0] = reverb.lowPass[1] = 0.0f;
  reverb.writeIndex = 0;
  reverb.length = 0;
  reverb.taps.fill(0);
  reverb.silent = false;
  reverb.quietSamples = 0;

  float rate = sampleRate > 192000.0f ? 192000.0f : sampleRate;
  if (!(rate > 0.0f)) rate = 44100.0f;
  reverb.rate = rate;
  reverb.rateFactor = rate * 0.000022675736545352265f;
  reverb.dcCoefficient = 0.003f;

  // The modulation starts at a random point of its first second.
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  reverb.random.Seed(static_cast<std::uint32_t>(seconds));
  const int r = reverb.random.Next();
  const int wholeRate = sampleRate > 0.0f && sampleRate < 1e9f ? static_cast<int>(sampleRate) : 0;
  reverb.lfoPhase = wholeRate > 0 ? static_cast<double>(r % wholeRate) : static_cast<double>(r);
  reverb.lfoPhase = std::fmod(reverb.lfoPhase, ModulationPeriod(reverb));

  reverb.leftModulation.reset(new (std::nothrow) RoomDelayLine);
  reverb.rightModulation.reset(new (std::nothrow) RoomDelayLine);
  if (reverb.leftModulation) RoomDelayLineInit(*reverb.leftModulation, rate, 10);
  if (reverb.rightModulation) RoomDelayLineInit(*reverb.rightModulation, rate, 10);
  reverb.left.reset(static_cast<float*>(std::calloc(kRoomReverbLineSize, sizeof(float))));
  reverb.right.reset(static_cast<float*>(std::calloc(kRoomReverbLineSize, sizeof(float))));
  reverb.linesClear = 1;  // new lines are zero: the first size needs no clearing in a block
}

void RoomReverbRelease(RoomReverb* reverb, int flags) {
  if (!reverb) return;
  if (reverb->leftModulation) RoomDelayLineRelease(*reverb->leftModulation);
  if (reverb->rightModulation) RoomDelayLineRelease(*reverb->rightModulation);
  reverb->leftModulation.reset();
  reverb->rightModulation.reset();
  reverb->left.reset();
  reverb->right.reset();
  reverb->active = 0;
  if (flags & 1) delete reverb;
}

void RoomReverbSetSize(RoomReverb& reverb) noexcept {
  reverb.size = Clamp01(reverb.size);
  int length = static_cast<int>((22000.0f * reverb.size + 422.0f) * reverb.rateFactor - 1.0f);
  length = std::clamp(length, 1, kRoomReverbLineSize);
  // Only the positions in use are ever read.
  const int used = std::max(length, reverb.length);
  if (!reverb.linesClear) {
    if (reverb.left) std::fill(reverb.left.get(), reverb.left.get() + used, 0.0f);
    if (reverb.right) std::fill(reverb.right.get(), reverb.right.get() + used, 0.0f);
  }
  reverb.linesClear = 1;
  // The small filter states belong to the tail as well: it restarts from silence.
  for (int c = 0; c < 2; ++c) {
    reverb.dcInput[c] = 0.0f;
    reverb.dcOutput[c] = 0.0f;
    reverb.lowPass[c] = 0.0f;
  }
  reverb.length = length;
  reverb.writeIndex = length > 1 ? 1 : 0;
  const float lengthF = static_cast<float>(length);
  for (int k = 0; k < kRoomReverbTaps; ++k) {
    int tap = static_cast<int>(lengthF * 0.00007462686f *
                               static_cast<float>(kTapNumerators[static_cast<std::size_t>(k)]));
    reverb.taps[static_cast<std::size_t>(k)] = std::clamp(tap, 0, length - 1);
  }
}

void RoomReverbClear(RoomReverb& reverb) noexcept {
  if (reverb.active == 0) return;
  RoomReverbSetSize(reverb);
  if (reverb.leftModulation) RoomDelayLineClear(*reverb.leftModulation);
  if (reverb.rightModulation) RoomDelayLineClear(*reverb.rightModulation);
  reverb.quietSamples = 0;
  reverb.silent = reverb.mix == 0.0f && reverb.mixTarget == 0.0f;
}

void RoomReverbSetParameters(RoomReverb& reverb, const float* values) noexcept {
  const float m = Clamp01(values[0]);
  const float s = Clamp01(values[1]);
  const float d = Clamp01(values[2]);
  const float q = Clamp01(values[3]);
  const float e = Clamp01(values[4]);
  reverb.mixTarget = m;
  reverb.modDepth = q;
  reverb.damping = d * d * d * 33.0f * reverb.rateFactor;
  float t = 0.8f * e;
  if (reverb.size > t && t > 0.799f) t = reverb.size;
  t = std::min(t, 0.91f);
  reverb.combFeedback = 0.9f * t;
  reverb.latticeCoefficient = 1.125f * (0.45f * 0.9f * t + 0.2f * (1.0f - t));
  if (!reverb.left || !reverb.right) return;  // lines missing: stays inactive
  if (reverb.active == 0 || s != reverb.size) {
    reverb.mix = m;
    reverb.size = s;
    RoomReverbSetSize(reverb);
    if (reverb.leftModulation) RoomDelayLineClear(*reverb.leftModulation);
    if (reverb.rightModulation) RoomDelayLineClear(*reverb.rightModulation);
    reverb.active = 1;
    reverb.quietSamples = 0;
    reverb.silent = true;  // everything was just cleared
  }
}

namespace {

inline void GlideMix(RoomReverb& reverb) noexcept {
  reverb.mix = 0.001996008f * reverb.mixTarget + 0.998004f * reverb.mix;
  reverb.linesClear = 0;
}

// What the first half of an active sample hands to its second: the cleaned input, the dry
// gain, and the two samples (one per line) on their way through the modulation.
struct SampleFront {
  float x[2];
  float dry;
  float a[2];
};

// The first half of an active sample: the mix glides, the input is cleaned and damped, and the
// feedback is taken from the lines at write position w, which is all it reads of them.
inline SampleFront Front(RoomReverb& reverb, float inLeft, float inRight, int w) noexcept {
  GlideMix(reverb);
  const float wet = reverb.mix > 0.5f ? 1.0f : 2.0f * reverb.mix;
  SampleFront f;
  f.dry = reverb.mix < 0.5f ? 1.0f : 2.0f - 2.0f * reverb.mix;
  reverb.silent = false;
  // A non-finite input would stay in the lines for good.
  f.x[0] = std::isfinite(inLeft) ? inLeft : 0.0f;
  f.x[1] = std::isfinite(inRight) ? inRight : 0.0f;
  const float g = reverb.damping;
  reverb.lowPass[0] = (g * reverb.lowPass[0] + wet * f.x[0]) / (g + 1.0f);
  reverb.lowPass[1] = (g * reverb.lowPass[1] + wet * f.x[1]) / (g + 1.0f);
  f.a[0] = -(reverb.combFeedback * reverb.left[w] + reverb.lowPass[0]);
  f.a[1] = -(reverb.combFeedback * reverb.right[w] + reverb.lowPass[1]);
  return f;
}

// The second half, once f.a has passed the modulation: the taps give the output, the sample is
// written at the write position and the lattice diffuses, all at the positions k on from where
// they are (none of which may pass the line's end); the positions stay.
void Back(RoomReverb& reverb, const SampleFront& f, int k, float& outLeft, float& outRight) noexcept {
  float* L = reverb.left.get() + k;
  float* R = reverb.right.get() + k;
  const auto& t = reverb.taps;
  float sumL = 0.0f;
  float sumR = 0.0f;
  for (int k = 16; k < 32; ++k) {
    sumL += L[t[static_cast<std::size_t>(k)]];
    sumR += R[t[static_cast<std::size_t>(k)]];
  }
  outLeft = 0.75f * (0.025f * L[t[1]] + 0.1f * L[t[3]] + 0.3f * L[t[7]] + 0.2f * L[t[5]] + 0.325f * L[t[8]] -
                     0.35f * L[t[9]] + 0.375f * L[t[10]] + 0.4f * L[t[11]] + 0.15f * L[t[12]] +
                     0.2f * L[t[13]] + 0.25f * L[t[14]] + 0.3f * L[t[15]] + 0.1f * sumL) +
            f.dry * f.x[0];
  outRight = f.dry * f.x[1] +
             0.75f * (0.05f * R[t[2]] + 0.0125f * R[t[0]] + 0.25f * R[t[6]] + 0.15f * R[t[4]] +
                      0.35f * R[t[9]] - 0.325f * R[t[8]] - 0.375f * R[t[10]] + 0.4f * R[t[11]] +
                      0.15f * R[t[12]] + 0.2f * R[t[13]] + 0.25f * R[t[14]] + 0.3f * R[t[15]] + 0.1f * sumR);

  const int w = reverb.writeIndex;
  const float keep = 1.0f - reverb.dcCoefficient;
  float y[2];
  for (int c = 0; c < 2; ++c) {
    y[c] = f.a[c] - reverb.dcInput[c] + keep * reverb.dcOutput[c];
    reverb.dcInput[c] = f.a[c];
    reverb.dcOutput[c] = y[c];
  }
  L[w] = y[0];
  R[w] = y[1];

  Lattice(L, R, t, reverb.latticeCoefficient, std::make_index_sequence<kLattice.size()>());

  // Once the mix is 0 and nothing non-zero was written for a whole line length, look whether
  // the tail has died away completely.
  if (reverb.mix == 0.0f && reverb.mixTarget == 0.0f && y[0] == 0.0f && y[1] == 0.0f) {
    if (++reverb.quietSamples > reverb.length) {
      reverb.quietSamples = 0;
      reverb.silent = StateIsZero(reverb);
    }
  } else {
    reverb.quietSamples = 0;
  }
}

// One stereo sample.
void Tick(RoomReverb& reverb, float inLeft, float inRight, float& outLeft, float& outRight) noexcept {
  if (reverb.active == 0) {
    GlideMix(reverb);
    return;
  }
  SampleFront f = Front(reverb, inLeft, inRight, reverb.writeIndex);
  if (Modulated(reverb)) Modulate(reverb, f.a);
  Back(reverb, f, 0, outLeft, outRight);
  const int last = reverb.length - 1;
  reverb.writeIndex = reverb.writeIndex >= last ? 0 : reverb.writeIndex + 1;
  static_assert(kRoomReverbTaps % 8 == 0);
  QOR_SIMD_CHOOSE(AdvancePositionsRun)(reverb.taps.data(), kRoomReverbTaps, last);
}

// Every position n on round the lines.
void MovePositions(RoomReverb& reverb, int n) noexcept {
  const int length = reverb.length;
  const int step = n % length;
  auto advance = [&](std::int32_t& position) {
    position += step;
    if (position >= length) position -= length;
  };
  advance(reverb.writeIndex);
  for (auto& tap : reverb.taps) advance(tap);
}

// How many of the next samples (up to limit) may run as a stretch: their first halves first,
// then their modulation in one go, then their second halves. That gives what ticks give while
// no sample's feedback position is one an earlier sample of the stretch writes through the
// lattice (a tap 1..m-1 positions ahead of the write position), and while the look at a dead
// tail, which reads the modulation's rings, cannot come. No position passes the lines' end in
// a stretch. 0: tick the next sample alone.
int StretchLength(const RoomReverb& reverb, int limit) noexcept {
  if (reverb.active == 0) return 0;
  const int length = reverb.length;
  const int w = reverb.writeIndex;
  int m = std::min({limit, kStretch, length - w, length - reverb.quietSamples});
  for (const std::int32_t tap : reverb.taps) {
    const int ahead = tap >= w ? tap - w : tap - w + length;
    if (ahead >= 1) m = std::min(m, ahead);
    m = std::min(m, length - tap);
  }
  return std::max(m, 0);
}

// m samples from i on as one stretch (see StretchLength).
void Stretch(RoomReverb& reverb, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
             int i, int m) noexcept {
  SampleFront f[kStretch];
  alignas(32) float fractions[2][kStretch], a[2][kStretch];
  for (int k = 0; k < m; ++k) {
    f[k] =
        Front(reverb, inLeft ? inLeft[i + k] : 0.0f, inRight ? inRight[i + k] : 0.0f, reverb.writeIndex + k);
    a[0][k] = f[k].a[0];
    a[1][k] = f[k].a[1];
  }
  if (Modulated(reverb)) {
    StretchTargets(reverb, m, fractions[0], fractions[1]);
    RoomDelayLine* const lines[2] = {reverb.leftModulation.get(), reverb.rightModulation.get()};
    const float* const lineFractions[2] = {fractions[0], fractions[1]};
    float* const samples[2] = {a[0], a[1]};
    RoomDelayLineProcessGlidingPair(lines, lineFractions, samples, m);
  }
  for (int k = 0; k < m; ++k) {
    f[k].a[0] = a[0][k];
    f[k].a[1] = a[1][k];
    float yl = outLeft ? outLeft[i + k] : 0.0f;
    float yr = outRight ? outRight[i + k] : 0.0f;
    Back(reverb, f[k], k, yl, yr);
    if (outLeft) outLeft[i + k] = yl;
    if (outRight) outRight[i + k] = yr;
  }
  MovePositions(reverb, m);
}

// Runs samples from..count-1 until the reverb may run silent, in stretches where they can be,
// one tick at a time where not. Returns the sample it stopped before.
int SoundingRun(RoomReverb& reverb, const float* inLeft, const float* inRight, float* outLeft,
                float* outRight, int from, int count) noexcept {
  int i = from;
  while (i < count && !CanRunSilent(reverb)) {
    const int m = StretchLength(reverb, count - i);
    if (m > 0) {
      Stretch(reverb, inLeft, inRight, outLeft, outRight, i, m);
      i += m;
      continue;
    }
    float yl = outLeft ? outLeft[i] : 0.0f;
    float yr = outRight ? outRight[i] : 0.0f;
    Tick(reverb, inLeft ? inLeft[i] : 0.0f, inRight ? inRight[i] : 0.0f, yl, yr);
    if (outLeft) outLeft[i] = yl;
    if (outRight) outRight[i] = yr;
    ++i;
  }
  return i;
}

}  // namespace

void RoomReverbTick(RoomReverb& reverb, float inLeft, float inRight, float& outLeft,
                    float& outRight) noexcept {
  Tick(reverb, inLeft, inRight, outLeft, outRight);
}

void RoomReverbProcess(RoomReverb& reverb, const float* inLeft, const float* inRight, float* outLeft,
                       float* outRight, int count) noexcept {
  int i = 0;
  while (i < count) {
    if (!CanRunSilent(reverb)) {
      i = SoundingRun(reverb, inLeft, inRight, outLeft, outRight, i, count);
      continue;
    }
    // Silent: the mix stays 0 (dry 1, wet 0), every tap reads 0 and every write is 0, so the
    // output is the cleaned input; only the modulation and the positions move.
    const int n = count - i;
    reverb.linesClear = 0;
    const auto dry = QOR_SIMD_CHOOSE(CleanedDry);
    for (int c = 0; c < 2; ++c) {
      const float* in = c == 0 ? inLeft : inRight;
      float* out = c == 0 ? outLeft : outRight;
      if (!out) continue;
      if (in) {
        dry(in + i, out + i, n);
      } else {
        std::fill(out + i, out + count, 0.0f);
      }
    }
    if (Modulated(reverb)) {
      // The feedback of empty lines (-0) through the modulation, a stretch at a time; what
      // comes out is dropped.
      alignas(32) float targetsLeft[kStretch], targetsRight[kStretch];
      for (int j = 0; j < n; j += kStretch) {
        const int m = std::min(kStretch, n - j);
        StretchTargets(reverb, m, targetsLeft, targetsRight);
        RoomDelayLine* const lines[2] = {reverb.leftModulation.get(), reverb.rightModulation.get()};
        const float* const fractions[2] = {targetsLeft, targetsRight};
        RoomDelayLineGlideSilentPair(lines, fractions, m);
      }
    }
    MovePositions(reverb, n);
    i = count;
  }
}

}  // namespace Qor::Engines
