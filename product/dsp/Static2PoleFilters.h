// Fixed second-order filters (cookbook biquads) whose cutoff is a construction setting.
// Coefficients and states are double precision; the signal stays single precision.
#pragma once

#include <vector>

#include "product/dsp/BiquadCoefficients.h"
#include "product/dsp/Processor.h"

namespace Qor {

// x[0..n) = v, over the vector layer.
void FillValues(float* x, float v, std::size_t n) noexcept;

// Transposed direct form II section with one state pair per channel. A non-finite input
// sample is taken as 0, so it never poisons the state.
class StaticBiquadState {
 public:
  void Reset(std::size_t channels);
  void Run(const BiquadCoefficients& k, std::size_t channel, float* samples, std::size_t n) noexcept;
  // Run on channels 0 and 1 at once (two lanes of one register), with the same results.
  void RunPair(const BiquadCoefficients& k, float* left, float* right, std::size_t n) noexcept;
  // Run on every channel of a block.
  void RunBlock(const BiquadCoefficients& k, Core::Block& block) noexcept;

 private:
  std::vector<double> m_z1;
  std::vector<double> m_z2;
};

// Butterworth low-pass (Q = 1/sqrt(2)). Setting: "Cutoff Frequency" (Hz, default 1000); a
// cutoff at or above half the sample rate is replaced by a quarter of it, written back.
class Static2PoleLowPass : public Core::Processor {
 public:
  Static2PoleLowPass();
  ~Static2PoleLowPass() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  const BiquadCoefficients& Coefficients() const noexcept { return m_k; }

 private:
  BiquadCoefficients m_k{};
  StaticBiquadState m_state;
};

// High-pass. Settings: "Cutoff Frequency" (Hz, default 1000), "Q" (default 1/sqrt(2)).
class Static2PoleHighPass : public Core::Processor {
 public:
  Static2PoleHighPass();
  ~Static2PoleHighPass() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  const BiquadCoefficients& Coefficients() const noexcept { return m_k; }

 private:
  BiquadCoefficients m_k{};
  StaticBiquadState m_state;
};

}  // namespace Qor
