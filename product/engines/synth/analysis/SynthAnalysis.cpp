#include "product/engines/synth/analysis/SynthAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "product/dsp/simd/Simd.h"
#include "product/engines/synth/analysis/SynthSpectral.h"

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

#define QOR_SIMD_KERNEL "product/engines/synth/analysis/SynthAnalysisKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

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
  const auto moveRun = QOR_SIMD_CHOOSE(MoveRun);
  // Up to the next frame end the samples only move: runs of plain copies.
  int i = 0;
  while (i < n) {
    const int m = std::min(n - i, frame_ - pos_);
    // A non-finite sample would stay in the accumulators for a whole frame: count it as 0.
    moveRun(input + i, queue_.data() + pos_, zcFrame_.data() + (pos_ - offset_), zeroCrossing + i,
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
  const int crossings = QOR_SIMD_CHOOSE(CrossingsAndSum)(queue_.data(), a, &sum);
  // A frame with an exact zero takes the plain path, which keeps the sign before the zero.
  if (crossings < 0) {
    AnalysePlain();
    return;
  }
  const float zc = float(crossings) * (4.0f / float(a)) / 3.0f;
  const float env = sum * (8.0f / float(a)) / 3.0f;
  const auto spread = QOR_SIMD_CHOOSE(Spread);
  spread(zcAcc_.data(), zcFrame_.data(), window_.data(), a, hop_, zc);
  spread(envAcc_.data(), envFrame_.data(), window_.data(), a, hop_, env);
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
  // Buffers that overlap other than exactly: the per-sample path.
  if (input && output && input != output && input < output + n && output < input + n) {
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
      QOR_SIMD_CHOOSE(FreezeRun)(in, queue, frame, out, m, g, h);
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
    QOR_SIMD_CHOOSE(PassHop)(acc_.data(), outFrame_.data(), window_.data(), queue_.data());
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
