// Gains: a plain per-sample gain, and gains whose value glides through a 2-pole low-pass so
// that changes do not step (linear, or given in dB and smoothed as linear amplitude).
#pragma once

#include <vector>

#include "product/dsp/Processor.h"
#include "product/dsp/Static2PoleFilters.h"

namespace Qor {

// out_i = x_i * g_i for i < n (out may be x), x_i *= v, and acc_i += x_i: over the vector
// layer, the same values as one operation each.
void MultiplyValues(float* out, const float* x, const float* g, std::size_t n) noexcept;
void ScaleValues(float* x, float v, std::size_t n) noexcept;
void AddValues(float* acc, const float* x, std::size_t n) noexcept;

// Multiplies every channel by parameter 0 "Gain" (linear, "Min Gain" to "Max Gain").
class Gain : public Core::Processor {
 public:
  Gain();
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
};

// Gain whose per-sample value passes a Static2PoleLowPass ("Smoothing Cutoff Frequency") before
// it is applied. The smoother starts at rest after Prepare, so the gain fades in from 0.
// Settings: "Min Gain", "Max Gain" (0 and 1), "Smoothing Cutoff Frequency" (Hz, 120).
class SmoothedGain : public Core::Processor {
 public:
  SmoothedGain();
  ~SmoothedGain() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  // As Process, over the first n samples of each of count channels of the caller's, in place.
  void ProcessChannels(float* const* channels, int count, std::size_t n) noexcept;

 protected:
  SmoothedGain(std::vector<Core::SettingDescriptor> descriptors, std::vector<double> settings, bool decibel);

 private:
  // The smoothed gain of the next n samples (n at most the prepared block).
  const float* NextCurve(std::size_t n) noexcept;

  bool m_decibel = false;
  Static2PoleLowPass m_smoother;
  Core::Block m_curve;  // one channel: the gain per sample
};

// The same with "Gain" in dB (-48 to 48 dB by default, decibel mapping); smoothing acts on the
// linear amplitude 10^(gain/20). Default smoothing cutoff 30 Hz.
class SmoothedGainDB : public SmoothedGain {
 public:
  SmoothedGainDB();
};

}  // namespace Qor
