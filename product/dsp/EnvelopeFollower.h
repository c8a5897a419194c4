// Level detection: an anti-aliased full-wave rectifier, a one-pole filter whose cutoff and mode
// may change every sample, and an envelope follower built from both.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "product/dsp/Processor.h"

namespace Qor {

// Full-wave rectifier. With "Antiderivative Anti-Aliasing On" at 0.5 or more each output is the
// mean of |v| over the segment from the previous input to this one, (F(x) - F(p)) / (x - p)
// with F(v) = sign(v) v^2 / 2, which keeps the kink of |x| from aliasing.
class Absolute : public Core::Processor {
 public:
  explicit Absolute(double antiAliasing = 1.0);
  ~Absolute() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

 private:
  std::vector<float> m_previous;  // per channel
};

// Topology-preserving one-pole with g = tan(pi fc / rate). Parameter 0 "Cutoff Frequency" (Hz,
// log2 mapping between "Min Frequency" and "Max Frequency"), parameter 1 "Low Pass To High
// Pass To All Pass Switch" (0, 1, 2; other modes pass the input). The owner fills both
// buffers, one value per block or one per sample.
class Dynamic1PoleSV : public Core::Processor {
 public:
  Dynamic1PoleSV();
  ~Dynamic1PoleSV() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

  // g / (1 + g) for a cutoff; an infinite or undefined value (cutoff of infinity) becomes 1,
  // the coefficient that makes the low-pass follow its input at once.
  static double Coefficient(float cutoff, double sampleRate) noexcept {
    const double g = std::tan(static_cast<double>(cutoff) * std::numbers::pi / sampleRate);
    const double k = g / (1.0 + g);
    return std::isfinite(k) ? k : 1.0;
  }
  // One low-pass step of integrator z with coefficient k; returns the low-pass output.
  static double Step(double& z, double x, double k) noexcept {
    const double d = k * (x - z);
    const double lp = d + z;
    z = lp + d;
    return lp;
  }
  double Step(std::size_t c, double x, double k) noexcept { return Step(m_state[c], x, k); }
  double& State(std::size_t c) noexcept { return m_state[c]; }
  // Puts a channel whose state overflowed back at rest.
  void SettleState() noexcept {
    for (double& z : m_state)
      if (!std::isfinite(z)) z = 0.0;
  }

 private:
  std::vector<double> m_state;  // integrator per channel
};

// Rectifier followed by a one-pole low-pass whose cutoff is 1000 / t Hz, t the "Attack Time"
// while the rectified input is above the previous output and the "Release Time" otherwise
// (both in ms, per sample). Settings: "Antiderivative Anti-Aliasing On", "Min Attack Time",
// "Max Attack Time", "Min Release Time", "Max Release Time" (parameter ranges; values in the
// buffers are used as they are).
class EnvelopeFollower : public Core::Processor {
 public:
  EnvelopeFollower();
  ~EnvelopeFollower() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

 private:
  Absolute m_rectifier;
  Dynamic1PoleSV m_smoother;
  std::vector<float> m_previous;  // previous output per channel
  Core::Block m_work;             // one sample per channel
  // Coefficients of the last block-wide attack and release times, kept while they repeat.
  float m_attackTime = 0.0f;
  float m_releaseTime = 0.0f;
  double m_attackCoefficient = 0.0;
  double m_releaseCoefficient = 0.0;
  bool m_haveCoefficients = false;
};

}  // namespace Qor
