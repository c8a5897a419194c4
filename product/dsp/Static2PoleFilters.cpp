#include "product/dsp/Static2PoleFilters.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "product/dsp/BiquadSection.h"
#include "product/dsp/simd/Simd.h"

namespace Qor {

void StaticBiquadState::Reset(std::size_t channels) {
  m_z1.assign(channels, 0.0);
  m_z2.assign(channels, 0.0);
}

namespace {

#define QOR_SIMD_KERNEL "product/dsp/Static2PoleFiltersKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

// Whether a block of more than one sample holds one value throughout (bit for bit).
bool IsConstant(const float* samples, std::size_t n) noexcept {
  return n > 1 && QOR_SIMD_CHOOSE(SameBits)(samples, n);
}

}  // namespace

void FillValues(float* x, float v, std::size_t n) noexcept { QOR_SIMD_CHOOSE(FillRun)(x, v, n); }

void StaticBiquadState::Run(const BiquadCoefficients& k, std::size_t channel, float* samples,
                            std::size_t n) noexcept {
  if (channel >= m_z1.size()) return;
  double z1 = m_z1[channel];
  double z2 = m_z2[channel];
  std::size_t i = 0;
  // A constant input (a parameter being smoothed) usually brings the state to a point it no
  // longer leaves; from there every step repeats the last output, which is copied instead.
  const bool constant = IsConstant(samples, n);
  for (; i < n; ++i) {
    double x = samples[i];
    if (!std::isfinite(x)) x = 0.0;
    const double o1 = z1, o2 = z2;
    const double y = BiquadTdf2Step(k, x, z1, z2);
    samples[i] = static_cast<float>(y);
    const bool settled = constant && std::bit_cast<std::uint64_t>(z1) == std::bit_cast<std::uint64_t>(o1) &&
                         std::bit_cast<std::uint64_t>(z2) == std::bit_cast<std::uint64_t>(o2);
    if (settled) {
      QOR_SIMD_CHOOSE(FillRun)(samples + i + 1, samples[i], n - i - 1);
      break;
    }
  }
  // Finite inputs can still overflow a state; start again from rest rather than stay stuck.
  if (!std::isfinite(z1) || !std::isfinite(z2)) z1 = z2 = 0.0;
  m_z1[channel] = z1;
  m_z2[channel] = z2;
}

void StaticBiquadState::RunPair(const BiquadCoefficients& k, float* left, float* right,
                                std::size_t n) noexcept {
  if (m_z1.size() < 2 || IsConstant(left, n) || IsConstant(right, n)) {
    Run(k, 0, left, n);
    Run(k, 1, right, n);
    return;
  }
  double z1[2] = {m_z1[0], m_z1[1]};
  double z2[2] = {m_z2[0], m_z2[1]};
  QOR_SIMD_CHOOSE(RunBiquadPair)(k, left, right, n, z1, z2);
  m_z1[0] = z1[0];
  m_z1[1] = z1[1];
  m_z2[0] = z2[0];
  m_z2[1] = z2[1];
  // Finite inputs can still overflow a state; start again from rest rather than stay stuck.
  for (std::size_t c = 0; c < 2; ++c) {
    if (!std::isfinite(m_z1[c]) || !std::isfinite(m_z2[c])) m_z1[c] = m_z2[c] = 0.0;
  }
}

void StaticBiquadState::RunBlock(const BiquadCoefficients& k, Core::Block& block) noexcept {
  if (block.size() == 2 && block[0].size() == block[1].size()) {
    RunPair(k, block[0].data(), block[1].data(), block[0].size());
    return;
  }
  for (std::size_t c = 0; c < block.size(); ++c) Run(k, c, block[c].data(), block[c].size());
}

namespace {

// Keeps the cutoff below Nyquist, writing the replacement back into the settings.
double LimitedCutoff(std::vector<double>& settings, double sampleRate) {
  if (settings[0] >= 0.5 * sampleRate) settings[0] = 0.25 * sampleRate;
  return settings[0];
}

}  // namespace

Static2PoleLowPass::Static2PoleLowPass() : Processor({{"Cutoff Frequency", "Hz"}}, {1000.0}) {}

Static2PoleLowPass::~Static2PoleLowPass() = default;

Core::ProcessingSpec Static2PoleLowPass::Prepare(Core::ProcessingSpec spec,
                                                 const std::vector<double>& settings) {
  PrepareBase(0, spec, settings);
  const double fc = LimitedCutoff(m_settings, spec.sampleRate);
  const double w = 2.0 * std::numbers::pi * fc / spec.sampleRate;
  m_k = BiquadLowPass(BiquadTermsOf(w, 1.0 / std::sqrt(2.0)));
  m_state.Reset(spec.numChannels);
  return spec;
}

Core::Block* Static2PoleLowPass::Process(Core::Block* block) noexcept {
  m_state.RunBlock(m_k, *block);
  return block;
}

Static2PoleHighPass::Static2PoleHighPass()
    : Processor({{"Cutoff Frequency", "Hz"}, {"Q", ""}}, {1000.0, 0.7071067811865476}) {}

Static2PoleHighPass::~Static2PoleHighPass() = default;

Core::ProcessingSpec Static2PoleHighPass::Prepare(Core::ProcessingSpec spec,
                                                  const std::vector<double>& settings) {
  PrepareBase(0, spec, settings);
  const double fc = LimitedCutoff(m_settings, spec.sampleRate);
  const double w = 2.0 * std::numbers::pi * fc / spec.sampleRate;
  // A Q that is not positive would give non-finite coefficients.
  const double q = m_settings[1] > 0.0 ? m_settings[1] : 1.0 / std::sqrt(2.0);
  m_k = BiquadHighPass(BiquadTermsOf(w, q));
  m_state.Reset(spec.numChannels);
  return spec;
}

Core::Block* Static2PoleHighPass::Process(Core::Block* block) noexcept {
  m_state.RunBlock(m_k, *block);
  return block;
}

}  // namespace Qor
