#include "product/dsp/EnvelopeFollower.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cfloat>
#include <emmintrin.h>

namespace Qor {

namespace {

// Caches the coefficient of the last cutoff, so that a value repeated over a block costs one
// tangent instead of one per sample.
struct CoefficientCache {
  float cutoff = 0.0f;
  double k = 0.0;
  bool valid = false;
  double Get(float fc, double rate) noexcept {
    if (!valid || fc != cutoff) {
      cutoff = fc;
      k = Dynamic1PoleSV::Coefficient(fc, rate);
      valid = fc == fc;  // a NaN never compares equal: recompute each time
    }
    return k;
  }
};

inline float Finite(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }

}  // namespace

// ---- rectifier ----

Absolute::Absolute(double antiAliasing)
    : Processor({{"Antiderivative Anti-Aliasing On", ""}}, {antiAliasing}) {}

Absolute::~Absolute() = default;

Core::ProcessingSpec Absolute::Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(0, spec, settings);
  m_previous.assign(spec.numChannels, 0.0f);
  return spec;
}

Core::Block* Absolute::Process(Core::Block* block) noexcept {
  const bool antiAliased = m_settings[0] >= 0.5;
  const std::size_t channels = std::min(block->size(), m_previous.size());
  for (std::size_t c = 0; c < channels; ++c) {
    float* x = (*block)[c].data();
    const std::size_t n = (*block)[c].size();
    if (!antiAliased) {
      for (std::size_t i = 0; i < n; ++i) x[i] = std::fabs(Finite(x[i]));
      continue;
    }
    float p = m_previous[c];
    std::size_t i = 0;
    // Four samples at a time: each output depends on its input and the one before only.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 largest = _mm_set1_ps(FLT_MAX);
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), close = _mm_set1_ps(1e-10f);
    for (; i + 4 <= n; i += 4) {
      __m128 v = _mm_loadu_ps(x + i);
      v = _mm_and_ps(v, _mm_cmple_ps(_mm_and_ps(v, magnitude), largest));  // non-finite -> 0
      // Previous inputs: p, v0, v1, v2.
      const __m128 pv = _mm_or_ps(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)), _mm_set_ss(p));
      const __m128 diff = _mm_sub_ps(v, pv);
      const __m128 fv = _mm_div_ps(_mm_mul_ps(_mm_mul_ps(_mm_or_ps(_mm_and_ps(v, sign), one), v), v), two);
      const __m128 fp = _mm_div_ps(_mm_mul_ps(_mm_mul_ps(_mm_or_ps(_mm_and_ps(pv, sign), one), pv), pv), two);
      const __m128 mean = _mm_div_ps(_mm_sub_ps(fv, fp), diff);
      const __m128 near = _mm_cmplt_ps(_mm_and_ps(diff, magnitude), close);
      const __m128 result = _mm_or_ps(_mm_and_ps(near, _mm_and_ps(v, magnitude)), _mm_andnot_ps(near, mean));
      _mm_storeu_ps(x + i, result);
      p = _mm_cvtss_f32(_mm_shuffle_ps(v, v, 3));
    }
    for (; i < n; ++i) {
      const float v = Finite(x[i]);
      const float diff = v - p;
      if (std::fabs(diff) < 1e-10f) {
        x[i] = std::fabs(v);
      } else {
        const float fv = std::copysign(1.0f, v) * v * v / 2.0f;
        const float fp = std::copysign(1.0f, p) * p * p / 2.0f;
        x[i] = (fv - fp) / diff;
      }
      p = v;
    }
    m_previous[c] = p;
  }
  return block;
}

// ---- one-pole ----

Dynamic1PoleSV::Dynamic1PoleSV()
    : Processor(2, {{"Min Frequency", "Hz"}, {"Max Frequency", "Hz"}}, {20.0, 20000.0}) {}

Dynamic1PoleSV::~Dynamic1PoleSV() = default;

Core::ProcessingSpec Dynamic1PoleSV::Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) {
  m_spec = spec;
  m_latencyBuffer.resize(spec.maxBlockSize, 0);
  m_auxiliaryBuffer.resize(spec.maxBlockSize, 0);
  SetSettings(settings);
  const double nyquist = 0.5 * spec.sampleRate;
  if (m_settings[0] >= nyquist) m_settings[0] = 0.25 * spec.sampleRate;
  if (m_settings[1] >= nyquist) m_settings[1] = 0.999 * nyquist;
  // The buffers keep their size; room for per-sample values keeps later writes from allocating.
  m_parameterValues.resize(2);
  for (auto& buffer : m_parameterValues) buffer.reserve(spec.maxBlockSize);
  m_parameterDescriptors.assign(2, {});
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Cutoff Frequency", "Hz", Core::Log2FromNormalised, Core::Log2ToNormalised,
                           static_cast<float>(m_settings[0]), static_cast<float>(m_settings[1]));
  m_parameterDescriptors[1] =
      Core::MakeDescriptor("Low Pass To High Pass To All Pass Switch", "", Core::RoundedFromNormalised,
                           Core::LinearToNormalised, 0.0f, 2.0f);
  m_state.assign(spec.numChannels, 0.0);
  return spec;
}

Core::Block* Dynamic1PoleSV::Process(Core::Block* block) noexcept {
  const std::vector<float>& cutoff = m_parameterValues[0];
  const std::vector<float>& mode = m_parameterValues[1];
  if (cutoff.empty() || mode.empty()) return block;
  const std::size_t channels = std::min(block->size(), m_state.size());
  CoefficientCache cache;
  for (std::size_t c = 0; c < channels; ++c) {
    float* x = (*block)[c].data();
    const std::size_t n = (*block)[c].size();
    for (std::size_t i = 0; i < n; ++i) {
      const float fc = cutoff.size() == 1 || i >= cutoff.size() ? cutoff[0] : cutoff[i];
      const float m = std::round(mode.size() == 1 || i >= mode.size() ? mode[0] : mode[i]);
      const double in = Finite(x[i]);
      const double lp = Step(c, in, cache.Get(fc, m_spec.sampleRate));
      double y;
      if (m == 0.0f) {
        y = lp;
      } else if (m == 1.0f) {
        y = in - lp;
      } else if (m == 2.0f) {
        y = 2.0 * lp - in;
      } else {
        y = in;
      }
      x[i] = static_cast<float>(y);
    }
  }
  SettleState();
  return block;
}

// ---- envelope follower ----

EnvelopeFollower::EnvelopeFollower()
    : Processor(2,
                {{"Antiderivative Anti-Aliasing On", ""},
                 {"Min Attack Time", "ms"},
                 {"Max Attack Time", "ms"},
                 {"Min Release Time", "ms"},
                 {"Max Release Time", "ms"}},
                {1.0, 0.0, 1000.0, 0.0, 10000.0}),
      m_rectifier(1.0) {}

EnvelopeFollower::~EnvelopeFollower() = default;

Core::ProcessingSpec EnvelopeFollower::Prepare(Core::ProcessingSpec spec,
                                               const std::vector<double>& settings) {
  PrepareBase(2, spec, settings);
  m_rectifier.Prepare(spec, {});
  m_smoother.Prepare({spec.sampleRate, spec.numChannels, 1}, {});
  Core::ParameterBuffers& sp = m_smoother.GetParameterValues();
  sp[1].assign(1, 0.0f);
  sp[0].resize(1);
  m_smoother.ParametersChanged();
  const double tMin = 1000.0 / (0.5 * spec.sampleRate);
  m_parameterDescriptors[0] = Core::MakeDescriptor(
      "Attack Time", "ms", Core::LinearFromNormalised, Core::LinearToNormalised,
      static_cast<float>(std::max(tMin, m_settings[1])), static_cast<float>(m_settings[2]));
  m_parameterDescriptors[1] = Core::MakeDescriptor(
      "Release Time", "ms", Core::LinearFromNormalised, Core::LinearToNormalised,
      static_cast<float>(std::max(tMin, m_settings[3])), static_cast<float>(m_settings[4]));
  m_previous.assign(spec.numChannels, 0.0f);
  Core::SizeBlock(m_work, spec.numChannels, 1);
  m_haveCoefficients = false;
  return spec;
}

Core::Block* EnvelopeFollower::Process(Core::Block* block) noexcept {
  m_rectifier.Process(block);
  const std::vector<float>& attack = m_parameterValues[0];
  const std::vector<float>& release = m_parameterValues[1];
  if (attack.empty() || release.empty()) return block;
  const double rate = m_spec.sampleRate;
  const std::size_t channels = std::min(block->size(), m_previous.size());
  CoefficientCache attackCache;
  CoefficientCache releaseCache;
  if (attack.size() == 1 && release.size() == 1) {
    // Times that hold for the block: both coefficients once, and a choice without a branch.
    if (!m_haveCoefficients || std::bit_cast<std::uint32_t>(attack[0]) != std::bit_cast<std::uint32_t>(m_attackTime) ||
        std::bit_cast<std::uint32_t>(release[0]) != std::bit_cast<std::uint32_t>(m_releaseTime)) {
      m_attackTime = attack[0];
      m_releaseTime = release[0];
      m_attackCoefficient = Dynamic1PoleSV::Coefficient(1000.0f / m_attackTime, rate);
      m_releaseCoefficient = Dynamic1PoleSV::Coefficient(1000.0f / m_releaseTime, rate);
      m_haveCoefficients = true;
    }
    const double kAttack = m_attackCoefficient;
    const double kRelease = m_releaseCoefficient;
    for (std::size_t c = 0; c < channels; ++c) {
      float* x = (*block)[c].data();
      const std::size_t n = (*block)[c].size();
      float previous = m_previous[c];
      for (std::size_t i = 0; i < n; ++i) {
        const float r = x[i];
        const double k = r > previous ? kAttack : kRelease;
        previous = static_cast<float>(m_smoother.Step(c, r, k));
        x[i] = previous;
      }
      m_previous[c] = previous;
    }
    m_smoother.SettleState();
    return block;
  }
  for (std::size_t c = 0; c < channels; ++c) {
    float* x = (*block)[c].data();
    const std::size_t n = (*block)[c].size();
    float previous = m_previous[c];
    for (std::size_t i = 0; i < n; ++i) {
      const float r = x[i];
      double k;
      if (r > previous) {
        const float t = attack.size() == 1 || i >= attack.size() ? attack[0] : attack[i];
        k = attackCache.Get(1000.0f / t, rate);
      } else {
        const float t = release.size() == 1 || i >= release.size() ? release[0] : release[i];
        k = releaseCache.Get(1000.0f / t, rate);
      }
      previous = static_cast<float>(m_smoother.Step(c, r, k));
      x[i] = previous;
    }
    m_previous[c] = previous;
  }
  m_smoother.SettleState();
  return block;
}

}  // namespace Qor
