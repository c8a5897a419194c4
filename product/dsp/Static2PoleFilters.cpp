#include "product/dsp/Static2PoleFilters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cfloat>
#include <cstdint>
#include <emmintrin.h>
#include <numbers>

namespace Qor {

void StaticBiquadState::Reset(std::size_t channels) {
  m_z1.assign(channels, 0.0);
  m_z2.assign(channels, 0.0);
}

void StaticBiquadState::Run(const BiquadCoefficients& k, std::size_t channel, float* samples,
                            std::size_t n) noexcept {
  if (channel >= m_z1.size()) return;
  double z1 = m_z1[channel];
  double z2 = m_z2[channel];
  std::size_t i = 0;
  // A constant input (a parameter being smoothed) usually brings the state to a point it no
  // longer leaves; from there every step repeats the last output, which is copied instead.
  const auto first = std::bit_cast<std::uint32_t>(n > 0 ? samples[0] : 0.0f);
  while (i < n && std::bit_cast<std::uint32_t>(samples[i]) == first) ++i;
  const bool constant = i == n && n > 1;
  i = 0;
  for (; i < n; ++i) {
    double x = samples[i];
    if (!std::isfinite(x)) x = 0.0;
    const double y = k.b0 * x + z1;
    const double n1 = k.b1 * x - k.a1 * y + z2;
    const double n2 = k.b2 * x - k.a2 * y;
    samples[i] = static_cast<float>(y);
    const bool settled = constant && std::bit_cast<std::uint64_t>(n1) == std::bit_cast<std::uint64_t>(z1) &&
                         std::bit_cast<std::uint64_t>(n2) == std::bit_cast<std::uint64_t>(z2);
    z1 = n1;
    z2 = n2;
    if (settled) {
      std::fill(samples + i + 1, samples + n, samples[i]);
      break;
    }
  }
  // Finite inputs can still overflow a state; start again from rest rather than stay stuck.
  if (!std::isfinite(z1) || !std::isfinite(z2)) z1 = z2 = 0.0;
  m_z1[channel] = z1;
  m_z2[channel] = z2;
}

namespace {

bool IsConstant(const float* samples, std::size_t n) noexcept {
  if (n < 2) return false;
  const auto first = std::bit_cast<std::uint32_t>(samples[0]);
  for (std::size_t i = 1; i < n; ++i) {
    if (std::bit_cast<std::uint32_t>(samples[i]) != first) return false;
  }
  return true;
}

}  // namespace

void StaticBiquadState::RunPair(const BiquadCoefficients& k, float* left, float* right, std::size_t n) noexcept {
  if (m_z1.size() < 2 || IsConstant(left, n) || IsConstant(right, n)) {
    Run(k, 0, left, n);
    Run(k, 1, right, n);
    return;
  }
  // Lane 0 is channel 0, lane 1 channel 1; each lane does what Run does.
  const __m128d b0 = _mm_set1_pd(k.b0), b1 = _mm_set1_pd(k.b1), b2 = _mm_set1_pd(k.b2);
  const __m128d a1 = _mm_set1_pd(k.a1), a2 = _mm_set1_pd(k.a2);
  const __m128d largest = _mm_set1_pd(DBL_MAX);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
  __m128d z1 = _mm_set_pd(m_z1[1], m_z1[0]);
  __m128d z2 = _mm_set_pd(m_z2[1], m_z2[0]);
  for (std::size_t i = 0; i < n; ++i) {
    __m128d x = _mm_set_pd(static_cast<double>(right[i]), static_cast<double>(left[i]));
    // Non-finite inputs (NaN fails the comparison, infinity exceeds the largest) become 0.
    x = _mm_and_pd(x, _mm_cmple_pd(_mm_and_pd(x, magnitude), largest));
    const __m128d y = _mm_add_pd(_mm_mul_pd(b0, x), z1);
    z1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, x), _mm_mul_pd(a1, y)), z2);
    z2 = _mm_sub_pd(_mm_mul_pd(b2, x), _mm_mul_pd(a2, y));
    left[i] = static_cast<float>(_mm_cvtsd_f64(y));
    right[i] = static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(y, y)));
  }
  alignas(16) double state[2];
  _mm_store_pd(state, z1);
  m_z1[0] = state[0];
  m_z1[1] = state[1];
  _mm_store_pd(state, z2);
  m_z2[0] = state[0];
  m_z2[1] = state[1];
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
  const double q = 1.0 / std::sqrt(2.0);
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  const double c = std::cos(w);
  m_k.b0 = (1.0 - c) * 0.5 / a0;
  m_k.b1 = (1.0 - c) / a0;
  m_k.b2 = m_k.b0;
  m_k.a1 = -2.0 * c / a0;
  m_k.a2 = (1.0 - alpha) / a0;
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
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  const double c = std::cos(w);
  m_k.b0 = (1.0 + c) * 0.5 / a0;
  m_k.b1 = -(1.0 + c) / a0;
  m_k.b2 = m_k.b0;
  m_k.a1 = -2.0 * c / a0;
  m_k.a2 = (1.0 - alpha) / a0;
  m_state.Reset(spec.numChannels);
  return spec;
}

Core::Block* Static2PoleHighPass::Process(Core::Block* block) noexcept {
  m_state.RunBlock(m_k, *block);
  return block;
}

}  // namespace Qor
