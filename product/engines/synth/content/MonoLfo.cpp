#include "product/engines/synth/content/MonoLfo.h"

#include <cmath>

#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

inline float Clamp1(float x) noexcept { return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x); }

}  // namespace

MonoLfo::MonoLfo(double sampleRate) noexcept : sampleRate_(sampleRate) {}

void MonoLfo::SetRate(double hz) noexcept {
  rate_ = hz;
  increment_ = hz / sampleRate_ * kTwoPi;
}

void MonoLfo::Reserve(int n) {
  if (n > 0 && std::size_t(n) > storage_.size()) storage_.resize(std::size_t(n), 0.0f);
}

void MonoLfo::Render(int n, bool fill) noexcept {
  if (n <= 0) return;
  pending_ = 0;
  if (n > capacity_) {
    // Only a block longer than anything reserved allocates here.
    if (std::size_t(n) > storage_.size()) {
      try {
        storage_.resize(std::size_t(n), 0.0f);
      } catch (...) {
        n = int(storage_.size());
      }
    }
    capacity_ = n;
  }
  if (!fill) {
    pending_ = n;
    pendingPhase_ = phase_;
    pendingIncrement_ = increment_;
    pendingFade_ = fade_;
    // A still, faded-in LFO (one whose rate was never set) stays as it is.
    if (increment_ == 0.0 && fade_ == 1.0f) return;
    for (int i = 0; i < n; ++i) {
      phase_ = WrapPhase(phase_ + increment_);
      fade_ = float(std::fmin(double(fade_) + fadeIncrement_, 1.0));
    }
    return;
  }
  float* out = storage_.data();
  for (int i = 0; i < n; ++i) {
    out[i] = Clamp1(SineLookup(float(phase_))) * fade_ * fade_;
    phase_ = WrapPhase(phase_ + increment_);
    fade_ = float(std::fmin(double(fade_) + fadeIncrement_, 1.0));
  }
}

void MonoLfo::FillPending() noexcept {
  // The same steps as a filling Render from the state the block started from.
  double phase = pendingPhase_;
  float fade = pendingFade_;
  float* out = storage_.data();
  for (int i = 0; i < pending_; ++i) {
    out[i] = Clamp1(SineLookup(float(phase))) * fade * fade;
    phase = WrapPhase(phase + pendingIncrement_);
    fade = float(std::fmin(double(fade) + fadeIncrement_, 1.0));
  }
  pending_ = 0;
}

float MonoLfo::At(int u) const noexcept {
  if (capacity_ <= 0) return 0.0f;
  if (u < 0) u = 0;
  return storage_[std::size_t(u < capacity_ ? u : capacity_ - 1)];
}

}  // namespace Qor::Synth
