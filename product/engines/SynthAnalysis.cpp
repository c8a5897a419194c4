#include "product/engines/SynthAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "product/dsp/CpuFeatures.h"
#include "product/engines/SynthSpectral.h"

namespace Qor::Synth {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

std::vector<float> HannWindow(int n) {
  std::vector<float> w(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) w[std::size_t(j)] = float(0.5 - 0.5 * std::cos(kTwoPi * double(j) / double(n)));
  return w;
}

// Moves the first `count` values of v down by `by` positions.
inline void ShiftDown(float* v, int count, int by) noexcept {
  std::memmove(v, v + by, sizeof(float) * std::size_t(count));
}

// Bin index trunc(f / width + 0.5), or -1 when f is not a usable frequency.
inline int BinOf(double f, double width) noexcept {
  const double b = f / width + 0.5;
  if (!(b >= 0.0 && b < 1.0e9)) return -1;
  return int(b);
}

// Lanes below r set (r in 0..8).
__attribute__((target("avx2"), always_inline)) inline __m256i LanesBelow(int r) noexcept {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(r), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// One step of the crossing count: the lanes of x whose sign differs from `before`, any exact
// zero noted, and the magnitudes added to the sum in lane order.
__attribute__((target("avx2"), always_inline)) inline void CrossingStep(__m256 x, __m256 before,
                                                                        __m256i& changes, __m256& zeros,
                                                                        float& sum) noexcept {
  const __m256 zero = _mm256_setzero_ps();
  zeros = _mm256_or_ps(zeros, _mm256_cmp_ps(x, zero, _CMP_EQ_OQ));
  const __m256 change =
      _mm256_xor_ps(_mm256_cmp_ps(x, zero, _CMP_GT_OQ), _mm256_cmp_ps(before, zero, _CMP_GT_OQ));
  changes = _mm256_sub_epi32(changes, _mm256_castps_si256(change));
  alignas(32) float m[8];
  _mm256_store_ps(m, _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF))));
  sum += m[0];
  sum += m[1];
  sum += m[2];
  sum += m[3];
  sum += m[4];
  sum += m[5];
  sum += m[6];
  sum += m[7];
}

// The sign changes between neighbours of q[0..a) (a >= 1), the first sample counting as one,
// and the sum of magnitudes in order, eight at a time; -1 when a sample is an exact zero (its
// sign is then the one before it).
__attribute__((target("avx2"))) int CrossingsAndSumWide(const float* q, int a, float* sumOut) noexcept {
  __m256i changes = _mm256_setzero_si256();
  __m256 zeros = _mm256_setzero_ps();
  float sum = 0.0f;
  int j = 0;
  int crossings = 0;
  if (a >= 8) {
    // Before the first sample stands its own negative, so that it always counts.
    const __m256 x = _mm256_loadu_ps(q);
    const __m256 shifted = _mm256_permutevar8x32_ps(x, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
    const __m256 before = _mm256_blend_ps(shifted, _mm256_xor_ps(shifted, _mm256_set1_ps(-0.0f)), 1);
    CrossingStep(x, before, changes, zeros, sum);
    for (j = 8; j + 8 <= a; j += 8)
      CrossingStep(_mm256_loadu_ps(q + j), _mm256_loadu_ps(q + j - 1), changes, zeros, sum);
    const __m128i c4 = _mm_add_epi32(_mm256_castsi256_si128(changes), _mm256_extracti128_si256(changes, 1));
    const __m128i c2 = _mm_add_epi32(c4, _mm_shuffle_epi32(c4, _MM_SHUFFLE(1, 0, 3, 2)));
    crossings = _mm_cvtsi128_si32(_mm_add_epi32(c2, _mm_shuffle_epi32(c2, _MM_SHUFFLE(2, 3, 0, 1))));
  } else {
    crossings = 1;
    sum += std::fabs(q[0]);
    j = 1;
  }
  bool zeroSeen = q[0] == 0.0f || _mm256_movemask_ps(zeros) != 0;
  for (; j < a; ++j) {
    zeroSeen = zeroSeen || q[j] == 0.0f;
    crossings += (q[j] > 0.0f) != (q[j - 1] > 0.0f);
    sum += std::fabs(q[j]);
  }
  *sumOut = sum;
  return zeroSeen ? -1 : crossings;
}

// dst[j] = src[j] + v * w[j] for j < n, eight at a time, the last step masked.
__attribute__((target("avx2"), always_inline)) inline void AddScaledWide(const float* src, float* dst,
                                                                         const float* w, int n,
                                                                         __m256 v) noexcept {
  int j = 0;
  for (; j + 8 <= n; j += 8)
    _mm256_storeu_ps(dst + j,
                     _mm256_add_ps(_mm256_loadu_ps(src + j), _mm256_mul_ps(v, _mm256_loadu_ps(w + j))));
  if (j < n) {
    const __m256i lanes = LanesBelow(n - j);
    _mm256_maskstore_ps(dst + j, lanes,
                        _mm256_add_ps(_mm256_maskload_ps(src + j, lanes),
                                      _mm256_mul_ps(v, _mm256_maskload_ps(w + j, lanes))));
  }
}

// acc[j] + v * w[j] for the first `hop` values into `frame`, then the accumulator moved down
// a hop with v * w added on the way: acc[j] = acc[j + hop] + v * w[j + hop] below a - hop,
// and the values above a moved down as they are. Ascending, loads before stores: reads lead
// writes.
__attribute__((target("avx2"))) void SpreadWide(float* acc, float* frame, const float* w, int a, int hop,
                                                float v) noexcept {
  const __m256 vv = _mm256_set1_ps(v);
  AddScaledWide(acc, frame, w, hop, vv);
  const int rest = a - hop;
  AddScaledWide(acc + hop, acc, w + hop, rest, vv);
  float* dst = acc + rest;
  const float* src = acc + a;
  int j = 0;
  for (; j + 8 <= hop; j += 8) _mm256_storeu_ps(dst + j, _mm256_loadu_ps(src + j));
  if (j < hop) {
    const __m256i lanes = LanesBelow(hop - j);
    _mm256_maskstore_ps(dst + j, lanes, _mm256_maskload_ps(src + j, lanes));
  }
}

// One run of the analyser's input up to the next frame end: the samples into the queue (0
// where not finite) and the frame's values out, eight at a time, the last step masked.
__attribute__((target("avx2"))) void MoveRunWide(const float* input, float* queue, const float* zcFrame,
                                                 float* zeroCrossing, const float* envFrame, float* envelope,
                                                 int m) noexcept {
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  const __m256 largest = _mm256_set1_ps(3.40282347e38f);
  int j = 0;
  for (; j + 8 <= m; j += 8) {
    const __m256 x = _mm256_loadu_ps(input + j);
    const __m256 zc = _mm256_loadu_ps(zcFrame + j);
    const __m256 env = _mm256_loadu_ps(envFrame + j);
    _mm256_storeu_ps(queue + j,
                     _mm256_and_ps(x, _mm256_cmp_ps(_mm256_and_ps(x, magnitude), largest, _CMP_LE_OQ)));
    _mm256_storeu_ps(zeroCrossing + j, zc);
    _mm256_storeu_ps(envelope + j, env);
  }
  if (j < m) {
    const __m256i lanes = LanesBelow(m - j);
    const __m256 x = _mm256_maskload_ps(input + j, lanes);
    const __m256 zc = _mm256_maskload_ps(zcFrame + j, lanes);
    const __m256 env = _mm256_maskload_ps(envFrame + j, lanes);
    _mm256_maskstore_ps(queue + j, lanes,
                        _mm256_and_ps(x, _mm256_cmp_ps(_mm256_and_ps(x, magnitude), largest, _CMP_LE_OQ)));
    _mm256_maskstore_ps(zeroCrossing + j, lanes, zc);
    _mm256_maskstore_ps(envelope + j, lanes, env);
  }
}

// A run of the freeze at a gain that stays: the samples into the queue (0 where not finite or
// without input) and g * frame + h * x out, eight at a time, the last step masked.
template <bool kInput, bool kOutput>
__attribute__((target("avx2"))) void FreezeRunWide(const float* input, float* queue, const float* frame,
                                                   float* output, int m, float g, float h) noexcept {
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  const __m256 largest = _mm256_set1_ps(3.40282347e38f);
  const __m256 gv = _mm256_set1_ps(g);
  const __m256 hv = _mm256_set1_ps(h);
  for (int j = 0; j < m; j += 8) {
    const bool whole = j + 8 <= m;
    const __m256i lanes = whole ? _mm256_set1_epi32(-1) : LanesBelow(m - j);
    __m256 x = _mm256_setzero_ps();
    if constexpr (kInput) {
      x = whole ? _mm256_loadu_ps(input + j) : _mm256_maskload_ps(input + j, lanes);
      x = _mm256_and_ps(x, _mm256_cmp_ps(_mm256_and_ps(x, magnitude), largest, _CMP_LE_OQ));
    }
    if (whole)
      _mm256_storeu_ps(queue + j, x);
    else
      _mm256_maskstore_ps(queue + j, lanes, x);
    if constexpr (kOutput) {
      const __m256 f = whole ? _mm256_loadu_ps(frame + j) : _mm256_maskload_ps(frame + j, lanes);
      const __m256 y = _mm256_add_ps(_mm256_mul_ps(gv, f), _mm256_mul_ps(hv, x));
      if (whole)
        _mm256_storeu_ps(output + j, y);
      else
        _mm256_maskstore_ps(output + j, lanes, y);
    }
  }
}

// The unfrozen hop of the freeze: acc[j] + w[j] * q[j] / 4 for the first hop into `frame`,
// acc[j] = acc[j + hop] + w[j + hop] * q[j + hop] / 4 below frame - hop, and the values above
// the frame moved down as they are.
__attribute__((target("avx2"))) void PassHopWide(float* acc, float* frame, const float* w,
                                                 const float* q) noexcept {
  constexpr int kFrame = SpectralFreeze::kFrame;
  constexpr int kHop = SpectralFreeze::kHop;
  const __m256 four = _mm256_set1_ps(4.0f);
  for (int j = 0; j < kHop; j += 8)
    _mm256_storeu_ps(
        frame + j,
        _mm256_add_ps(_mm256_loadu_ps(acc + j),
                      _mm256_div_ps(_mm256_mul_ps(_mm256_loadu_ps(w + j), _mm256_loadu_ps(q + j)), four)));
  for (int j = 0; j < kFrame - kHop; j += 8)
    _mm256_storeu_ps(acc + j, _mm256_add_ps(_mm256_loadu_ps(acc + j + kHop),
                                            _mm256_div_ps(_mm256_mul_ps(_mm256_loadu_ps(w + j + kHop),
                                                                        _mm256_loadu_ps(q + j + kHop)),
                                                          four)));
  std::memmove(acc + (kFrame - kHop), acc + kFrame, sizeof(float) * kHop);
}

}  // namespace

// ---- InputAnalyser ----

InputAnalyser::InputAnalyser(int frameSize)
    : frame_(frameSize < 3 ? 3 : frameSize),
      hop_(frame_ / 3),
      offset_(frame_ - hop_),
      pos_(offset_),
      queue_(2 * std::size_t(frame_)),
      zcFrame_(2 * std::size_t(frame_)),
      envFrame_(2 * std::size_t(frame_)),
      zcAcc_(2 * std::size_t(frame_)),
      envAcc_(2 * std::size_t(frame_)),
      window_(HannWindow(frame_)) {}

void InputAnalyser::Reset() noexcept {
  for (auto* v : {&queue_, &zcFrame_, &envFrame_, &zcAcc_, &envAcc_}) std::fill(v->begin(), v->end(), 0.0f);
  pos_ = offset_;
}

void InputAnalyser::Process(int n, const float* input, float* zeroCrossing, float* envelope) noexcept {
  if (!Avx2Kernels()) {
    ProcessPlain(n, input, zeroCrossing, envelope);
    return;
  }
  // Up to the next frame end the samples only move: runs of plain copies.
  int i = 0;
  while (i < n) {
    const int m = std::min(n - i, frame_ - pos_);
    // A non-finite sample would stay in the accumulators for a whole frame: count it as 0.
    MoveRunWide(input + i, queue_.data() + pos_, zcFrame_.data() + (pos_ - offset_), zeroCrossing + i,
                envFrame_.data() + (pos_ - offset_), envelope + i, m);
    i += m;
    pos_ += m;
    if (pos_ == frame_) {
      pos_ = offset_;
      Analyse();
    }
  }
}

void InputAnalyser::ProcessPlain(int n, const float* input, float* zeroCrossing, float* envelope) noexcept {
  for (int i = 0; i < n; ++i) {
    queue_[std::size_t(pos_)] = std::isfinite(input[i]) ? input[i] : 0.0f;
    zeroCrossing[i] = zcFrame_[std::size_t(pos_ - offset_)];
    envelope[i] = envFrame_[std::size_t(pos_ - offset_)];
    if (++pos_ == frame_) {
      pos_ = offset_;
      AnalysePlain();
    }
  }
}

void InputAnalyser::Analyse() noexcept {
  const int a = frame_;
  float sum = 0.0f;
  const int crossings = CrossingsAndSumWide(queue_.data(), a, &sum);
  // A frame with an exact zero takes the plain path, which keeps the sign before the zero.
  if (crossings < 0) {
    AnalysePlain();
    return;
  }
  const float zc = float(crossings) * (4.0f / float(a)) / 3.0f;
  const float env = sum * (8.0f / float(a)) / 3.0f;
  SpreadWide(zcAcc_.data(), zcFrame_.data(), window_.data(), a, hop_, zc);
  SpreadWide(envAcc_.data(), envFrame_.data(), window_.data(), a, hop_, env);
  ShiftDown(queue_.data(), a - hop_, hop_);
}

void InputAnalyser::AnalysePlain() noexcept {
  const int a = frame_;
  int previous = 0;
  int crossings = 0;
  float sum = 0.0f;
  for (int j = 0; j < a; ++j) {
    const float x = queue_[std::size_t(j)];
    const int sign = x > 0.0f ? 1 : (x < 0.0f ? -1 : previous);
    if (sign != previous) ++crossings;
    previous = sign;
    sum += std::fabs(x);
  }
  Spread(crossings, sum);
}

void InputAnalyser::Spread(int crossings, float sum) noexcept {
  const int a = frame_;
  const float zc = float(crossings) * (4.0f / float(a)) / 3.0f;
  const float env = sum * (8.0f / float(a)) / 3.0f;
  for (int j = 0; j < a; ++j) {
    zcAcc_[std::size_t(j)] += zc * window_[std::size_t(j)];
    envAcc_[std::size_t(j)] += env * window_[std::size_t(j)];
  }
  std::memcpy(zcFrame_.data(), zcAcc_.data(), sizeof(float) * std::size_t(hop_));
  std::memcpy(envFrame_.data(), envAcc_.data(), sizeof(float) * std::size_t(hop_));
  ShiftDown(zcAcc_.data(), a, hop_);
  ShiftDown(envAcc_.data(), a, hop_);
  ShiftDown(queue_.data(), a - hop_, hop_);
}

// ---- SpectralFreeze ----

SpectralFreeze::SpectralFreeze(double sampleRate)
    : rate_(sampleRate),
      binWidth_(sampleRate / kFrame),
      pos_(kFrame - kHop),
      queue_(2 * kFrame),
      outFrame_(2 * kFrame),
      spectrum_(2 * kFrame),
      phase_(kFrame),
      acc_(2 * kFrame),
      window_(HannWindow(kFrame)),
      capturedMag_(kFrame),
      capturedFreq_(kFrame),
      freezeMag_(kFrame),
      freezeFreq_(kFrame),
      analysisMag_(kFrame),
      analysisFreq_(kFrame),
      scratch_(std::size_t(AnalyseFrameScratchSize(kFrame))),
      history_(4 * std::size_t(kFrame)) {
  PrepareFftTables(kFrame);
}

void SpectralFreeze::Process(bool capture, bool bypass, int n, const float* input, float* output) noexcept {
  // Without AVX2, or with buffers that overlap other than exactly: the per-sample path.
  if (!Avx2Kernels() || (input && output && input != output && input < output + n && output < input + n)) {
    ProcessPlain(capture, bypass, n, input, output);
    return;
  }
  constexpr float kStep = 1.0f / float(kFade);
  int i = 0;
  while (i < n) {
    // Up to the next hop the fade direction is fixed; a gain at its end stays there, and the
    // samples then mix with one weight pair, eight at a time.
    const int m = std::min(n - i, kFrame - pos_);
    const bool fadingOut = !frozen_ || bypass_;
    float* queue = queue_.data() + pos_;
    const float* frame = outFrame_.data() + (pos_ - (kFrame - kHop));
    if ((fadingOut && gain_ == 0.0f) || (!fadingOut && gain_ == 1.0f)) {
      const float g = gain_;
      const float h = 1.0f - g;
      const float* in = input ? input + i : nullptr;
      float* out = output ? output + i : nullptr;
      if (in && out)
        FreezeRunWide<true, true>(in, queue, frame, out, m, g, h);
      else if (in)
        FreezeRunWide<true, false>(in, queue, frame, out, m, g, h);
      else if (out)
        FreezeRunWide<false, true>(in, queue, frame, out, m, g, h);
      else
        FreezeRunWide<false, false>(in, queue, frame, out, m, g, h);
    } else {
      for (int j = 0; j < m; ++j) {
        gain_ = fadingOut ? std::max(gain_ - kStep, 0.0f) : std::min(gain_ + kStep, 1.0f);
        float x = input ? input[i + j] : 0.0f;
        if (!std::isfinite(x)) x = 0.0f;
        queue[j] = x;
        const float y = gain_ * frame[j] + (1.0f - gain_) * x;
        if (output) output[i + j] = y;
      }
    }
    i += m;
    pos_ += m;
    if (pos_ == kFrame) {
      pos_ = kFrame - kHop;
      Hop(capture, bypass, true);
    }
  }
}

void SpectralFreeze::ProcessPlain(bool capture, bool bypass, int n, const float* input,
                                  float* output) noexcept {
  constexpr float kStep = 1.0f / float(kFade);
  for (int i = 0; i < n; ++i) {
    if (!frozen_ || bypass_)
      gain_ = std::max(gain_ - kStep, 0.0f);
    else
      gain_ = std::min(gain_ + kStep, 1.0f);
    float x = input ? input[i] : 0.0f;
    if (!std::isfinite(x)) x = 0.0f;
    queue_[std::size_t(pos_)] = x;
    const float y = gain_ * outFrame_[std::size_t(pos_ - (kFrame - kHop))] + (1.0f - gain_) * x;
    if (output) output[i] = y;
    if (++pos_ == kFrame) {
      pos_ = kFrame - kHop;
      Hop(capture, bypass, false);
    }
  }
}

void SpectralFreeze::Hop(bool capture, bool bypass, bool wide) noexcept {
  std::memcpy(history_.data() + std::size_t(historyIndex_) * kFrame, queue_.data(), sizeof(float) * kFrame);
  historyIndex_ = (historyIndex_ + 1) % 4;
  if (capture && !previousCapture_) Capture();
  previousCapture_ = capture;
  bypass_ = bypass;

  if (frozen_ && !bypass_) {
    std::fill(spectrum_.begin(), spectrum_.end(), 0.0f);
    const double delta = double(kHop) * kTwoPi / double(kFrame);
    for (int j = 0; j < kBins; ++j) {
      const float mag = freezeMag_[std::size_t(j)];
      const float freq = freezeFreq_[std::size_t(j)];
      // Checked again at use: the arrays are writable from outside.
      if (!(mag >= 0.0f && mag <= kMaxMagnitude) || !(freq >= 0.0f && double(freq) <= rate_ * 0.5)) continue;
      float ph = phase_[std::size_t(j)];
      ph = float(double(ph) + (double(freq) - double(j) * binWidth_) / binWidth_ * kTwoPi / 4.0 +
                 double(j) * delta);
      if (!std::isfinite(ph)) ph = 0.0f;
      double e = std::trunc(double(ph) / kPi);
      if (std::fmod(e, 2.0) != 0.0) e += e < 0.0 ? -1.0 : 1.0;
      ph = float(double(ph) - e * kPi);
      phase_[std::size_t(j)] = ph;
      spectrum_[2 * std::size_t(j)] = std::cos(ph) * mag;
      spectrum_[2 * std::size_t(j) + 1] = std::sin(ph) * mag;
    }
    spectrum_[1] = 0.0f;
    ComplexFft(spectrum_.data(), kFrame, 1);
    for (int j = 0; j < kFrame; ++j)
      acc_[std::size_t(j)] += window_[std::size_t(j)] * spectrum_[2 * std::size_t(j)] / 4096.0f;
  } else if (wide) {
    // The input through: the window's share added and the accumulator moved in one pass.
    PassHopWide(acc_.data(), outFrame_.data(), window_.data(), queue_.data());
    ShiftDown(queue_.data(), kFrame - kHop, kHop);
    return;
  } else {
    for (int j = 0; j < kFrame; ++j)
      acc_[std::size_t(j)] += window_[std::size_t(j)] * queue_[std::size_t(j)] / 4.0f;
  }
  std::memcpy(outFrame_.data(), acc_.data(), sizeof(float) * kHop);
  ShiftDown(acc_.data(), kFrame, kHop);
  ShiftDown(queue_.data(), kFrame - kHop, kHop);
}

void SpectralFreeze::Capture() noexcept {
  std::fill(capturedMag_.begin(), capturedMag_.end(), 0.0f);
  std::fill(capturedFreq_.begin(), capturedFreq_.end(), 0.0f);
  const float* frame = history_.data() + std::size_t(historyIndex_) * kFrame;
  AnalyseFrame(frame, kFrame, kFrame, analysisMag_.data(), analysisFreq_.data(), phase_.data(), true,
               scratch_.data());
  for (int j = 0; j < kBins; ++j) {
    const double f = double(analysisFreq_[std::size_t(j)]) * rate_;
    const int k = BinOf(f, binWidth_);
    if (k > 0 && k <= kBins - 1) {
      capturedMag_[std::size_t(k)] += float(kFrame) * analysisMag_[std::size_t(j)];
      if (capturedFreq_[std::size_t(k)] == 0.0f) capturedFreq_[std::size_t(k)] = float(f);
    }
  }
  std::fill(freezeMag_.begin(), freezeMag_.end(), 0.0f);
  std::fill(freezeFreq_.begin(), freezeFreq_.end(), 0.0f);
  for (int k = 0; k < kBins; ++k) {
    const int m = BinOf(capturedFreq_[std::size_t(k)], binWidth_);
    if (m > 0 && m <= kBins - 1) {
      freezeMag_[std::size_t(m)] += capturedMag_[std::size_t(k)];
      freezeFreq_[std::size_t(m)] = capturedFreq_[std::size_t(k)];
    }
  }
  CommitFreezeData();
}

void SpectralFreeze::ClearFreezeData() noexcept {
  std::fill(phase_.begin(), phase_.end(), 0.0f);
  std::fill(freezeMag_.begin(), freezeMag_.end(), 0.0f);
  std::fill(freezeFreq_.begin(), freezeFreq_.end(), 0.0f);
}

void SpectralFreeze::CommitFreezeData() noexcept {
  for (int j = 0; j < kFrame; ++j) {
    float& mag = freezeMag_[std::size_t(j)];
    float& freq = freezeFreq_[std::size_t(j)];
    if (!(mag >= 0.0f && mag <= kMaxMagnitude)) mag = 0.0f;
    if (!(freq >= 0.0f && double(freq) <= rate_ * 0.5)) {
      freq = 0.0f;
      mag = 0.0f;
    }
    if (!std::isfinite(phase_[std::size_t(j)])) phase_[std::size_t(j)] = 0.0f;
  }
  frozen_ = true;
}

}  // namespace Qor::Synth
