/*
 * Remixes channels into buffers the processor owns: one class folds its input down to two
 * channels, the other spreads the first two inputs over a set number of outputs. Prepare sizes
 * those buffers and reports the new channel count in the returned spec, so it must run before
 * Process. Process leaves the input block untouched and returns a pointer to its own output, which
 * the next call overwrites.
 */
#include "product/dsp/StereoSum.h"

#include "product/dsp/Gain.h"

#include <algorithm>
#include <cmath>

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

namespace {

// A channel setting truncated to an index; anything unusable names no channel.
std::size_t ChannelIndex(double value) noexcept {
  // The negated test also catches NaN. The result is then the largest possible index, which fails
  // every "< count" test below, so no channel is picked: 2.9 gives 2, -1 gives none.
  if (!(value >= 0.0) || value > 1.0e9) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(value);
}

void Scale(Core::Channel& c, float g) noexcept { ScaleValues(c.data(), g, c.size()); }

void Add(Core::Channel& to, const Core::Channel& from) noexcept {
  AddValues(to.data(), from.data(), std::min(to.size(), from.size()));
}

void Assign(Core::Channel& to, const Core::Channel& from) noexcept {
  // Never resizes "to": if the right input is shorter than the left, the tail keeps the zeros
  // Process wrote.
  const std::size_t n = std::min(to.size(), from.size());
  for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

}  // namespace

StereoSum::StereoSum() : Core::Processor({{"Center Channel", ""}, {"LFE Channel", ""}}, {2.0, 3.0}) {}

StereoSum::~StereoSum() = default;

ProcessingSpec StereoSum::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(0, spec, settings);
  Core::SizeBlock(m_output, 2, spec.maxBlockSize);
  spec.numChannels = 2;
  return spec;
}

Block* StereoSum::Process(Block* block) noexcept {
  const std::size_t n = block->size();
  // Capping at the prepared capacity keeps assign from reallocating while audio runs; an empty
  // block gives length 0 and two empty outputs.
  const std::size_t length = n > 0 ? std::min((*block)[0].size(), m_output[0].capacity()) : 0;
  for (Core::Channel& out : m_output) out.assign(length, 0.0f);
  const std::size_t centre = ChannelIndex(m_settings[0]);
  const std::size_t lfe = ChannelIndex(m_settings[1]);
  auto both = [&](std::size_t in) {
    for (Core::Channel& out : m_output) {
      Add(out, (*block)[in]);
      Scale(out, 0.5f);
    }
  };
  if (centre < n) both(centre);
  if (lfe < n) both(lfe);
  for (std::size_t in = 0; in < n; ++in) {
    // With six channels and the defaults 2 and 3, channels 0 and 4 are added to the left, 1 and 5
    // to the right.
    if (in == centre || in == lfe) continue;
    Add(m_output[in % 2], (*block)[in]);
  }
  if (n % 2 == 1) both(n - 1);
  return &m_output;
}

StereoToN::StereoToN()
    : Core::Processor({{"Number of Output Channels", ""}, {"Center Channel", ""}, {"LFE Channel", ""}},
                      {1.0, 2.0, 3.0}) {}

StereoToN::~StereoToN() = default;

ProcessingSpec StereoToN::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(0, spec, settings);
  const std::size_t k = Core::SettingToCount(m_settings[0]);
  Core::SizeBlock(m_output, k, spec.maxBlockSize);
  spec.numChannels = k;
  return spec;
}

Block* StereoToN::Process(Block* block) noexcept {
  const std::size_t k = m_output.size();
  // Without a stereo pair there is nothing to spread, so the outputs are emptied rather than left
  // holding the previous block.
  if (block->size() < 2 || k == 0) {
    for (Core::Channel& out : m_output) out.clear();
    return &m_output;
  }
  const Core::Channel& left = (*block)[0];
  const Core::Channel& right = (*block)[1];
  const std::size_t length = std::min(left.size(), m_output[0].capacity());
  for (Core::Channel& out : m_output) out.assign(length, 0.0f);
  const std::size_t centre = ChannelIndex(m_settings[1]);
  const std::size_t lfe = ChannelIndex(m_settings[2]);
  auto mean = [&](std::size_t o) {
    Add(m_output[o], left);
    Add(m_output[o], right);
    Scale(m_output[o], 0.5f);
  };
  if (centre < k) mean(centre);
  if (lfe < k) mean(lfe);
  for (std::size_t o = 0; o < k; ++o) {
    if (o == centre || o == lfe) continue;
    Assign(m_output[o], o % 2 == 0 ? left : right);
  }
  if (k % 2 == 1) mean(k - 1);
  return &m_output;
}

}  // namespace Qor
