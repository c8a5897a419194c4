/*
 * Rectifies a signal and smooths it into an envelope, with the rectifier and the one-pole also
 * usable on their own. EnvelopeFollower::Process lets the rectifier rewrite the block, then
 * compares each rectified sample with the channel's previous output to choose the attack or
 * release coefficient, and steps the smoother's integrator directly instead of calling its
 * Process. Prepare has to run before Process, as it sizes the per-channel state. That state
 * carries over between blocks, and integrators that became non-finite are put back to zero at the
 * end of a block.
 */
#include "product/dsp/EnvelopeFollower.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

#include "product/dsp/FiniteValues.h"
#include "product/dsp/simd/Simd.h"

namespace Qor {

namespace {

// Caches the coefficient of the last cutoff, so that a value repeated over a block costs one
// tangent instead of one per sample.
struct CoefficientCache {
  float cutoff = 0.0f;
  double k = 0.0;
  bool valid = false;
  // The rate is not part of the comparison, so one cache may serve a single sample rate only; the
  // callers create theirs afresh in each Process call.
  double Get(float fc, double rate) noexcept {
    if (!valid || fc != cutoff) {
      cutoff = fc;
      k = Dynamic1PoleSV::Coefficient(fc, rate);
      valid = fc == fc;  // a NaN never compares equal: recompute each time
    }
    return k;
  }
};

#define QOR_SIMD_KERNEL "product/dsp/EnvelopeFollowerKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

// ---- rectifier ----

Absolute::Absolute(double antiAliasing)
    : Processor({{"Antiderivative Anti-Aliasing On", ""}}, {antiAliasing}) {}

Absolute::~Absolute() = default;

Core::ProcessingSpec Absolute::Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(0, spec, settings);
  // The first segment of the anti-aliased path therefore starts from silence.
  m_previous.assign(spec.numChannels, 0.0f);
  return spec;
}

Core::Block* Absolute::Process(Core::Block* block) noexcept {
  const bool antiAliased = m_settings[0] >= 0.5;
  const std::size_t channels = std::min(block->size(), m_previous.size());
  const auto antiAliasedAbs = QOR_SIMD_CHOOSE(AntiAliasedAbs);
  for (std::size_t c = 0; c < channels; ++c) {
    float* x = (*block)[c].data();
    const std::size_t n = (*block)[c].size();
    // The plain path neither reads nor updates m_previous.
    if (!antiAliased) {
      for (std::size_t i = 0; i < n; ++i) x[i] = std::fabs(FiniteOrZero(x[i]));
      continue;
    }
    // The returned value is the starting point for the next block, so segments also span block
    // borders. By the averaging formula, a step from -1 to 1 gives 0.5, where plain rectification
    // gives 1.
    m_previous[c] = antiAliasedAbs(x, n, m_previous[c]);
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
  // Keeps the descriptor's range below Nyquist, where the tangent in Coefficient has its pole. At
  // 32000 Hz a maximum of 20000 Hz becomes 15984 Hz. This has to follow SetSettings, which
  // supplies the values, and precede the descriptors built from them.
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
  // Without a value for both parameters the block passes through and the integrators stay as they
  // are.
  if (cutoff.empty() || mode.empty()) return block;
  const std::size_t channels = std::min(block->size(), m_state.size());
  CoefficientCache cache;
  for (std::size_t c = 0; c < channels; ++c) {
    float* x = (*block)[c].data();
    const std::size_t n = (*block)[c].size();
    for (std::size_t i = 0; i < n; ++i) {
      // A single value holds for the block. In a longer buffer, samples past its end use the first
      // value, not the last: with 4 values, sample 5 uses entry 0.
      const float fc = cutoff.size() == 1 || i >= cutoff.size() ? cutoff[0] : cutoff[i];
      const float m = std::round(mode.size() == 1 || i >= mode.size() ? mode[0] : mode[i]);
      const double in = FiniteOrZero(x[i]);
      // The low-pass runs in every mode, even when its result is not used, so the integrator stays
      // current and the mode can change from one sample to the next.
      const double lp = Step(c, in, cache.Get(fc, m_spec.sampleRate));
      double y;
      if (m == 0.0f) {
        y = lp;
      } else if (m == 1.0f) {
        y = in - lp;
      } else if (m == 2.0f) {
        // For a steady input lp equals in and the result is in; far above the cutoff lp nears 0
        // and the result nears -in. Only the phase changes.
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
  // Prepared for blocks of one sample, because Process drives the smoother sample by sample
  // through its integrators.
  m_smoother.Prepare({spec.sampleRate, spec.numChannels, 1}, {});
  Core::ParameterBuffers& sp = m_smoother.GetParameterValues();
  sp[1].assign(1, 0.0f);
  sp[0].resize(1);
  m_smoother.ParametersChanged();
  // The time in ms whose cutoff, 1000 / t, is exactly Nyquist: about 0.042 ms at 48000 Hz. A
  // shorter lower limit would offer cutoffs beyond it.
  const double tMin = 1000.0 / (0.5 * spec.sampleRate);
  m_parameterDescriptors[0] = Core::MakeDescriptor(
      "Attack Time", "ms", Core::LinearFromNormalised, Core::LinearToNormalised,
      static_cast<float>(std::max(tMin, m_settings[1])), static_cast<float>(m_settings[2]));
  m_parameterDescriptors[1] = Core::MakeDescriptor(
      "Release Time", "ms", Core::LinearFromNormalised, Core::LinearToNormalised,
      static_cast<float>(std::max(tMin, m_settings[3])), static_cast<float>(m_settings[4]));
  m_previous.assign(spec.numChannels, 0.0f);
  Core::SizeBlock(m_work, spec.numChannels, 1);
  // The kept coefficients depend on the sample rate, so unchanged times must not carry them over
  // into a new spec.
  m_haveCoefficients = false;
  return spec;
}

Core::Block* EnvelopeFollower::Process(Core::Block* block) noexcept {
  m_rectifier.Process(block);
  const std::vector<float>& attack = m_parameterValues[0];
  const std::vector<float>& release = m_parameterValues[1];
  // The block is already rectified here, so without times the caller gets the unsmoothed rectified
  // signal.
  if (attack.empty() || release.empty()) return block;
  const double rate = m_spec.sampleRate;
  const std::size_t channels = std::min(block->size(), m_previous.size());
  // Separate caches, because a signal that keeps crossing its envelope would evict the entry of a
  // shared one at every switch.
  CoefficientCache attackCache;
  CoefficientCache releaseCache;
  if (attack.size() == 1 && release.size() == 1) {
    // Times that hold for the block: both coefficients once, and a choice without a branch.
    if (!m_haveCoefficients ||
        std::bit_cast<std::uint32_t>(attack[0]) != std::bit_cast<std::uint32_t>(m_attackTime) ||
        std::bit_cast<std::uint32_t>(release[0]) != std::bit_cast<std::uint32_t>(m_releaseTime)) {
      m_attackTime = attack[0];
      m_releaseTime = release[0];
      // An attack of 10 ms means 100 Hz, a coefficient of about 0.0065 at 48000 Hz. A time of 0
      // gives an infinite cutoff and hence coefficient 1, so the output follows at once.
      m_attackCoefficient = Dynamic1PoleSV::Coefficient(1000.0f / m_attackTime, rate);
      m_releaseCoefficient = Dynamic1PoleSV::Coefficient(1000.0f / m_releaseTime, rate);
      m_haveCoefficients = true;
    }
    const double kAttack = m_attackCoefficient;
    const double kRelease = m_releaseCoefficient;
    std::size_t c = 0;
    // Two channels of one length in one loop, so that their chains of dependent steps overlap.
    for (; c + 1 < channels && (*block)[c].size() == (*block)[c + 1].size(); c += 2) {
      float* x0 = (*block)[c].data();
      float* x1 = (*block)[c + 1].data();
      const std::size_t n = (*block)[c].size();
      float previous0 = m_previous[c], previous1 = m_previous[c + 1];
      double z0 = m_smoother.State(c), z1 = m_smoother.State(c + 1);
      for (std::size_t i = 0; i < n; ++i) {
        const float r0 = x0[i], r1 = x1[i];
        // The comparison uses the output of the sample before, so it has to be evaluated before
        // previous0 is replaced. An equal input takes the release coefficient.
        previous0 = static_cast<float>(Dynamic1PoleSV::Step(z0, r0, r0 > previous0 ? kAttack : kRelease));
        previous1 = static_cast<float>(Dynamic1PoleSV::Step(z1, r1, r1 > previous1 ? kAttack : kRelease));
        x0[i] = previous0;
        x1[i] = previous1;
      }
      m_previous[c] = previous0;
      m_previous[c + 1] = previous1;
      // The loop worked on local copies of the integrators; they have to be back in the smoother
      // before SettleState checks them.
      m_smoother.State(c) = z0;
      m_smoother.State(c + 1) = z1;
    }
    // Continues at the c where the pairs stopped: an odd last channel, or everything from the
    // first pair of unequal lengths on.
    for (; c < channels; ++c) {
      float* x = (*block)[c].data();
      const std::size_t n = (*block)[c].size();
      float previous = m_previous[c];
      double z = m_smoother.State(c);
      for (std::size_t i = 0; i < n; ++i) {
        const float r = x[i];
        previous = static_cast<float>(Dynamic1PoleSV::Step(z, r, r > previous ? kAttack : kRelease));
        x[i] = previous;
      }
      m_previous[c] = previous;
      m_smoother.State(c) = z;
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
  // Only the integrators are reset. A NaN left in m_previous makes the next comparison false, so
  // the release coefficient is used and that step overwrites it.
  m_smoother.SettleState();
  return block;
}

}  // namespace Qor
