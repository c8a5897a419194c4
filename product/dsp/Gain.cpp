/*
 * Multiplies audio blocks by a gain, either exactly as given or after a low-pass has rounded off
 * its changes. Gain hands its parameter values straight to the vector kernel, while SmoothedGain
 * first builds one gain curve for the block in m_curve and then applies it to each channel. The
 * smoother's state runs on from call to call, so SmoothedGain must be prepared first, and each
 * processed block moves that state forward once.
 */
#include "product/dsp/Gain.h"

#include <algorithm>
#include <cmath>

#include "product/dsp/simd/Simd.h"

namespace Qor {

namespace {

#define QOR_SIMD_KERNEL "product/dsp/GainKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

Gain::Gain() : Processor(1, {{"Min Gain", ""}, {"Max Gain", ""}}, {0.0, 1.0}) {}

Core::ProcessingSpec Gain::Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  // The range comes from the settings, so the descriptor is built after PrepareBase has taken
  // them.
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Gain", "", Core::LinearFromNormalised, Core::LinearToNormalised,
                           static_cast<float>(m_settings[0]), static_cast<float>(m_settings[1]));
  return spec;
}

Core::Block* Gain::Process(Core::Block* block) noexcept {
  if (m_parameterValues.empty()) return block;
  const std::vector<float>& g = m_parameterValues[0];
  if (g.empty()) return block;
  const auto multiply = QOR_SIMD_CHOOSE(MultiplyRun);
  for (Core::Channel& channel : *block) {
    // A single value holds for the whole block. A longer list is applied sample by sample, and
    // samples beyond its end keep their level.
    if (g.size() == 1)
      multiply(channel.data(), channel.data(), nullptr, g[0], channel.size());
    else
      multiply(channel.data(), channel.data(), g.data(), 0.0f, std::min(channel.size(), g.size()));
  }
  return block;
}

void MultiplyValues(float* out, const float* x, const float* g, std::size_t n) noexcept {
  QOR_SIMD_CHOOSE(MultiplyRun)(out, x, g, 0.0f, n);
}

void ScaleValues(float* x, float v, std::size_t n) noexcept {
  QOR_SIMD_CHOOSE(MultiplyRun)(x, x, nullptr, v, n);
}

void AddValues(float* acc, const float* x, std::size_t n) noexcept { QOR_SIMD_CHOOSE(AddRun)(acc, x, n); }

SmoothedGain::SmoothedGain()
    : SmoothedGain({{"Min Gain", ""}, {"Max Gain", ""}, {"Smoothing Cutoff Frequency", "Hz"}},
                   {0.0, 1.0, 120.0}, false) {}

SmoothedGain::SmoothedGain(std::vector<Core::SettingDescriptor> descriptors, std::vector<double> settings,
                           bool decibel)
    : Processor(1, std::move(descriptors), std::move(settings)), m_decibel(decibel) {}

SmoothedGain::~SmoothedGain() = default;

Core::ProcessingSpec SmoothedGain::Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  Core::SizeBlock(m_curve, 1, spec.maxBlockSize);
  const float lo = static_cast<float>(m_settings[0]);
  const float hi = static_cast<float>(m_settings[1]);
  m_parameterDescriptors[0] =
      m_decibel
          ? Core::MakeDescriptor("Gain", "dB", Core::DecibelFromNormalised, Core::DecibelToNormalised, lo, hi)
          : Core::MakeDescriptor("Gain", "", Core::LinearFromNormalised, Core::LinearToNormalised, lo, hi);
  // One channel is enough, because all audio channels share the same curve.
  m_smoother.Prepare({spec.sampleRate, 1, spec.maxBlockSize}, {m_settings[2]});
  return spec;
}

const float* SmoothedGain::NextCurve(std::size_t n) noexcept {
  std::vector<float>& curve = m_curve[0];
  curve.resize(n);
  const std::vector<float>& g = m_parameterValues[0];
  // A list shorter than the block counts as its first value: 64 values for 256 samples give g[0]
  // throughout. An empty list reads as 0, which is silence on the linear scale but a factor of 1
  // in dB.
  if (g.size() == 1 || g.size() < n) {
    // One value for the block: convert it once.
    const float v = g.empty() ? 0.0f : g[0];
    // 20 dB becomes 10 and -20 dB becomes 0.1.
    const float value = m_decibel ? std::pow(10.0f, v / 20.0f) : v;
    FillValues(curve.data(), value, n);
  } else if (m_decibel) {
    for (std::size_t i = 0; i < n; ++i) curve[i] = std::pow(10.0f, g[i] / 20.0f);
  } else {
    std::copy_n(g.begin(), n, curve.begin());
  }
  // The filter runs once per block, before the channels are touched; running it per channel would
  // advance its state several times.
  m_smoother.Process(&m_curve);
  return curve.data();
}

Core::Block* SmoothedGain::Process(Core::Block* block) noexcept {
  if (block->empty() || m_curve.empty()) return block;
  // The curve is sized for the prepared block, so samples after that length stay unscaled.
  const std::size_t n = std::min<std::size_t>((*block)[0].size(), m_spec.maxBlockSize);
  const float* gain = NextCurve(n);
  for (Core::Channel& channel : *block)
    MultiplyValues(channel.data(), channel.data(), gain, std::min(channel.size(), n));
  return block;
}

void SmoothedGain::ProcessChannels(float* const* channels, int count, std::size_t n) noexcept {
  if (count < 1 || m_curve.empty()) return;
  n = std::min<std::size_t>(n, m_spec.maxBlockSize);
  const float* gain = NextCurve(n);
  for (int c = 0; c < count; ++c) MultiplyValues(channels[c], channels[c], gain, n);
}

SmoothedGainDB::SmoothedGainDB()
    : SmoothedGain({{"Min Gain", "dB"}, {"Max Gain", "dB"}, {"Smoothing Cutoff Frequency", "Hz"}},
                   {-48.0, 48.0, 30.0}, true) {}

}  // namespace Qor
