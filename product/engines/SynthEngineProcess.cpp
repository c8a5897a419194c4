// Block processing of the synthesizer engine (audio thread): the voices rendered in 32-sample
// chunks with their events, the freeze and the pitch quantiser on the voice, the noise shaping
// of the carrier and the smoothed output gain.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "product/dsp/CpuFeatures.h"
#include "product/engines/SynthEngine.h"
#include "product/engines/SynthMath.h"

namespace Qor::Synth {

namespace {

constexpr int kShapeChunk = 256;

// One sample of both shapers: (lowPass * k + x) * factor, then x + lowPass + diff, per lane.
inline __m128 ShapeStep(__m128 x2, __m128 d2, __m128d& lowPass, __m128d k, __m128d f) noexcept {
  const __m128d x = _mm_cvtps_pd(x2);
  lowPass = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(lowPass, k), x), f);
  return _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(x, lowPass), _mm_cvtps_pd(d2)));
}

const bool gWide = Avx2Kernels();

// (x[j] - x[j - d]) * factor from j on, eight at a time; returns where it stopped.
__attribute__((target("avx"))) int DifferencesWide(const float* x, int j, int n, int d, float factor,
                                                   float* out) noexcept {
  const __m256 f = _mm256_set1_ps(factor);
  for (; j + 8 <= n; j += 8)
    _mm256_storeu_ps(out + j,
                     _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(x + j), _mm256_loadu_ps(x + j - d)), f));
  return j;
}

__attribute__((target("avx"), always_inline)) inline __m128d LowPassStep(__m128d lowPass, __m128d x,
                                                                         __m128d k, __m128d f) noexcept {
  return _mm_mul_pd(_mm_add_pd(_mm_mul_pd(lowPass, k), x), f);
}

// Both shapers, four samples a step while four remain: each sample's recursion in one register,
// the conversions and the output sums two samples at a time. Returns where it stopped.
__attribute__((target("avx"))) int ShapePairWide(float* a, float* b, const float* d0, const float* d1, int m,
                                                 __m128d* lowPassState, __m128d k, __m128d f) noexcept {
  __m128d lowPass = *lowPassState;
  int j = 0;
  for (; j + 4 <= m; j += 4) {
    const __m128 xa = _mm_loadu_ps(a + j);
    const __m128 xb = _mm_loadu_ps(b + j);
    const __m128 da = _mm_load_ps(d0 + j);
    const __m128 db = _mm_load_ps(d1 + j);
    const __m256d x01 = _mm256_cvtps_pd(_mm_unpacklo_ps(xa, xb));
    const __m256d x23 = _mm256_cvtps_pd(_mm_unpackhi_ps(xa, xb));
    const __m256d dd01 = _mm256_cvtps_pd(_mm_unpacklo_ps(da, db));
    const __m256d dd23 = _mm256_cvtps_pd(_mm_unpackhi_ps(da, db));
    const __m128d l0 = LowPassStep(lowPass, _mm256_castpd256_pd128(x01), k, f);
    const __m128d l1 = LowPassStep(l0, _mm256_extractf128_pd(x01, 1), k, f);
    const __m128d l2 = LowPassStep(l1, _mm256_castpd256_pd128(x23), k, f);
    const __m128d l3 = LowPassStep(l2, _mm256_extractf128_pd(x23, 1), k, f);
    lowPass = l3;
    const __m256d lp01 = _mm256_insertf128_pd(_mm256_castpd128_pd256(l0), l1, 1);
    const __m256d lp23 = _mm256_insertf128_pd(_mm256_castpd128_pd256(l2), l3, 1);
    const __m128 yLow = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_add_pd(x01, lp01), dd01));
    const __m128 yHigh = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_add_pd(x23, lp23), dd23));
    _mm_storeu_ps(a + j, _mm_shuffle_ps(yLow, yHigh, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(b + j, _mm_shuffle_ps(yLow, yHigh, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  *lowPassState = lowPass;
  return j;
}

// The output gain eight samples a step, in the same operations as OutputGainRun's plain path.
template <bool kMix, bool kPerSample>
__attribute__((target("avx"))) int OutputGainWide(const float* a, float* y, int n, const float* gains,
                                                  float gain) noexcept {
  const __m256 gv = _mm256_set1_ps(gain);
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    __m256 v = _mm256_loadu_ps(y + j);
    if constexpr (kMix) v = _mm256_add_ps(_mm256_loadu_ps(a + j), v);
    _mm256_storeu_ps(y + j, _mm256_mul_ps(v, kPerSample ? _mm256_loadu_ps(gains + j) : gv));
  }
  return j;
}

}  // namespace

void OutputGainRun(const float* a, float* y, int n, const float* gains, float gain, bool wide) noexcept {
  int j = 0;
  if (wide && gWide) {
    if (a)
      j = gains ? OutputGainWide<true, true>(a, y, n, gains, gain)
                : OutputGainWide<true, false>(a, y, n, gains, gain);
    else
      j = gains ? OutputGainWide<false, true>(a, y, n, gains, gain)
                : OutputGainWide<false, false>(a, y, n, gains, gain);
  }
  if (a) {
    if (gains)
      for (; j < n; ++j) y[j] = (a[j] + y[j]) * gains[j];
    else
      for (; j < n; ++j) y[j] = (a[j] + y[j]) * gain;
  } else {
    if (gains)
      for (; j < n; ++j) y[j] *= gains[j];
    else
      for (; j < n; ++j) y[j] *= gain;
  }
}

void NoiseShaper::Differences(const float* x, int n, float factor, float* out, bool wide) noexcept {
  const int d = delay_;
  const int head = std::min(d, n);
  int j = 0;
  for (; j < head; ++j) out[j] = (x[j] - line_[d - 1 - j]) * factor;
  if (wide) j = DifferencesWide(x, j, n, d, factor, out);
  const __m128 f = _mm_set1_ps(factor);
  for (; j + 4 <= n; j += 4)
    _mm_storeu_ps(out + j, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(x + j), _mm_loadu_ps(x + j - d)), f));
  for (; j < n; ++j) out[j] = (x[j] - x[j - d]) * factor;
  float next[10];
  for (int i = 0; i < d; ++i) next[i] = i < n ? x[n - 1 - i] : line_[i - n];
  std::memcpy(line_, next, sizeof(float) * std::size_t(d));
}

void NoiseShaper::ProcessPair(NoiseShaper& left, NoiseShaper& right, float* x0, float* x1, int n,
                              float factor, bool wide) noexcept {
  wide = wide && gWide;
  if (left.delay_ != right.delay_) {
    for (int j = 0; j < n; ++j) {
      x0[j] = left.Process(x0[j], factor);
      x1[j] = right.Process(x1[j], factor);
    }
    return;
  }
  alignas(16) float d0[kShapeChunk];
  alignas(16) float d1[kShapeChunk];
  const __m128d k = _mm_set_pd(right.k_, left.k_);
  const __m128d f = _mm_set_pd(right.factor_, left.factor_);
  __m128d lowPass = _mm_set_pd(right.lowPass_, left.lowPass_);
  for (int base = 0; base < n; base += kShapeChunk) {
    const int m = std::min(kShapeChunk, n - base);
    float* a = x0 + base;
    float* b = x1 + base;
    left.Differences(a, m, factor, d0, wide);
    right.Differences(b, m, factor, d1, wide);
    int j = wide ? ShapePairWide(a, b, d0, d1, m, &lowPass, k, f) : 0;
    for (; j + 4 <= m; j += 4) {
      const __m128 xa = _mm_loadu_ps(a + j);
      const __m128 xb = _mm_loadu_ps(b + j);
      const __m128 da = _mm_load_ps(d0 + j);
      const __m128 db = _mm_load_ps(d1 + j);
      const __m128 xLow = _mm_unpacklo_ps(xa, xb);
      const __m128 xHigh = _mm_unpackhi_ps(xa, xb);
      const __m128 dLow = _mm_unpacklo_ps(da, db);
      const __m128 dHigh = _mm_unpackhi_ps(da, db);
      const __m128 y0 = ShapeStep(xLow, dLow, lowPass, k, f);
      const __m128 y1 = ShapeStep(_mm_movehl_ps(xLow, xLow), _mm_movehl_ps(dLow, dLow), lowPass, k, f);
      const __m128 y2 = ShapeStep(xHigh, dHigh, lowPass, k, f);
      const __m128 y3 = ShapeStep(_mm_movehl_ps(xHigh, xHigh), _mm_movehl_ps(dHigh, dHigh), lowPass, k, f);
      const __m128 yLow = _mm_movelh_ps(y0, y1);
      const __m128 yHigh = _mm_movelh_ps(y2, y3);
      _mm_storeu_ps(a + j, _mm_shuffle_ps(yLow, yHigh, _MM_SHUFFLE(2, 0, 2, 0)));
      _mm_storeu_ps(b + j, _mm_shuffle_ps(yLow, yHigh, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; j < m; ++j) {
      const __m128 y = ShapeStep(_mm_unpacklo_ps(_mm_set_ss(a[j]), _mm_set_ss(b[j])),
                                 _mm_unpacklo_ps(_mm_set_ss(d0[j]), _mm_set_ss(d1[j])), lowPass, k, f);
      a[j] = _mm_cvtss_f32(y);
      b[j] = _mm_cvtss_f32(_mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
    }
  }
  left.lowPass_ = _mm_cvtsd_f64(lowPass);
  right.lowPass_ = _mm_cvtsd_f64(_mm_unpackhi_pd(lowPass, lowPass));
}

void SynthEngine::Process(float* const* inputs, float* const* outputs, int n) noexcept {
  if (n <= 0 || !outputs || !outputs[2] || (channels_ >= 2 && !outputs[3])) return;
  // Longer blocks than the buffers hold are processed in parts; the parts keep the 32-sample
  // event grid of the whole block.
  for (int base = 0; base < n; base += kMaxBlock) {
    const int m = std::min(kMaxBlock, n - base);
    ProcessPart(inputs, outputs, base, m, base + m >= n);
  }
}

void SynthEngine::ProcessPart(float* const* inputs, float* const* outputs, int base, int n,
                              bool lastPart) noexcept {
  float* in0 = inputs && inputs[0] ? inputs[0] + base : nullptr;
  float* in1 = inputs && inputs[1] ? inputs[1] + base : nullptr;
  float* out0 = outputs[0] ? outputs[0] + base : nullptr;
  float* out1 = outputs[1] ? outputs[1] + base : nullptr;
  float* out2 = outputs[2] + base;
  float* out3 = outputs[3] ? outputs[3] + base : nullptr;
  float* out4 = outputs[4] ? outputs[4] + base : nullptr;

  // 1, 2. Targets of the pitch quantiser: the voices sounding with their key down.
  const float* frequencies = nullptr;
  int held = 0;
  manager_->CollectVoiceFrequencies(&frequencies, &held);
  if (pitchQMode_ == 2) {
    if (held > 0)
      tracker_->SetTargetFrequencies(frequencies, held);
    else
      tracker_->SetTargetFrequencies(nullptr, 0);
  } else {
    tracker_->SetDelayedGain(1.0f);
    tracker_->SetHeldGain(1.0f);
  }

  // 3, 4. The voices, with the velocity track the quantiser follows in mode 2.
  float* track = manager_->ScheduledCount() > 0 && pitchQMode_ == 2 ? gainTrack_.data() : nullptr;
  const float* voiceInputs[2] = {in0, in1};
  float* carrier[2] = {out2, out3};
  manager_->Render(voiceInputs, carrier, n, track, base, lastPart);

  // 5. Velocity to gain.
  if (track) {
    const ParSet& p = *parSet_;
    const float a = p.pitchQVelocityAmount;
    for (int j = 0; j < n; ++j) {
      const float v = track[j];
      const float e = VelocityCurve(std::pow(10.0f, 1.25f * v - 1.25f), p.pitchQVelocityCurve);
      track[j] = (a * e + (1.0f - a)) * (v != 0.0f ? 1.0f : 0.0f);
    }
  }

  // 6, 7. The voice through the freeze (in place) and the pitch quantiser.
  float* scratch = scratch_.data();
  std::fill(scratch, scratch + n, 0.0f);
  if (in0) {
    freeze_->Process(freezeCapture_, freezeBypass_, n, in0, in0);
    if (freeze_->IsFrozen() && !freeze_->IsBypassed() && in1)
      std::memcpy(in1, in0, sizeof(float) * std::size_t(n));
    std::memcpy(scratch, in0, sizeof(float) * std::size_t(n));
    if (pitchQMode_ == 1 || pitchQMode_ == 2) tracker_->Process(n, scratch, scratch, track);
  }

  // 9. Noise shaping of the carrier, then the output gain.
  const float shaping = parSet_->noiseShaping;
  // A gain at rest would step to its own value every sample: the block then skips the steps
  // (a division each, in a chain).
  const bool gainSteady =
      gainStarted_ && float((gainK_ * double(gain_) + double(gainTarget_)) / (1.0 + gainK_)) == gain_;
  if (out3 && out3 != out2) {
    NoiseShaper::ProcessPair(shaper_[0], shaper_[1], out2, out3, n, shaping, true);
  } else {
    // One channel, or both in one buffer (each sample shaped twice, in turn).
    for (int j = 0; j < n; ++j) {
      out2[j] = shaper_[0].Process(out2[j], shaping);
      if (out3) out3[j] = shaper_[1].Process(out3[j], shaping);
    }
  }
  // The gain of each sample, stepped first; the buffers then scale in vector loops.
  const float* gains = nullptr;
  const float g = gain_;
  if (!gainSteady) {
    float* run = gainRun_.data();
    for (int j = 0; j < n; ++j) {
      run[j] = gain_;
      if (!gainStarted_) {
        gainStarted_ = true;
        gain_ = gainTarget_;
      } else {
        gain_ = float((gainK_ * double(gain_) + double(gainTarget_)) / (1.0 + gainK_));
      }
    }
    gains = run;
  }
  if (in0 && out0) OutputGainRun(in0, out0, n, gains, g, true);
  if (in1 && out1) OutputGainRun(in1, out1, n, gains, g, true);
  OutputGainRun(nullptr, out2, n, gains, g, true);
  if (out3) OutputGainRun(nullptr, out3, n, gains, g, true);
  if (out4) OutputGainRun(scratch, out4, n, gains, g, true);
}

}  // namespace Qor::Synth
