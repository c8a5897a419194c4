/*
 * Records input into a ring one sample at a time and reads it back through one or two interpolated
 * taps. Prepare fixes the ring's counted length, its stored length and the starting counters,
 * which Process then carries from block to block. The ring is either the voice's own or one taken
 * from a pool during Process, so the pool must be prepared before the first sounding block.
 */
#include "product/dsp/BrutalPitchQuantizerDelayMorph.h"

#include <algorithm>
#include <cmath>

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

// Assigning may move the storage, so a pointer from an earlier Take must not be used after this.
void DelayMorphRingPool::Prepare(std::size_t rings, std::size_t floatsPerRing) {
  m_storage.assign(rings * floatsPerRing, 0.0f);
  m_storage.shrink_to_fit();
  m_ringSize = floatsPerRing;
  m_count = rings;
  m_taken = 0;
}

// Sets are handed out in order and never given back: with 100 floats per ring, the third call
// returns offset 200.
float* DelayMorphRingPool::Take() noexcept {
  if (m_taken >= m_count) return nullptr;
  return m_storage.data() + m_ringSize * m_taken++;
}

BrutalPitchQuantizerDelayMorph::BrutalPitchQuantizerDelayMorph()
    : Core::Processor(3, {{"Minimum Pitch Frequency", "Hz"}, {"Minimum Morph Rate", "Hz"}}, {1.0, 0.25}) {}

BrutalPitchQuantizerDelayMorph::~BrutalPitchQuantizerDelayMorph() = default;

ProcessingSpec BrutalPitchQuantizerDelayMorph::Prepare(ProcessingSpec spec,
                                                       const std::vector<double>& settings) {
  PrepareBase(3, spec, settings);
  // "Minimum Pitch Frequency" serves as a period in seconds; with the default 1.0 both agree.
  double minPitch = m_settings[0];
  double minMorph = m_settings[1];
  // The negated comparison is also true for NaN, so an unusable setting falls back to its default
  // before it can reach the size calculations below.
  if (!(minPitch > 0.0) || minPitch > 60.0) minPitch = 1.0;
  if (!(minMorph > 0.0) || minMorph > 1.0e6) minMorph = 0.25;
  m_settings[0] = minPitch;
  m_settings[1] = minMorph;
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Frequency", "Hz", Core::LinearFromNormalised, Core::LinearToNormalised,
                           static_cast<float>(1.0 / minPitch), static_cast<float>(0.5 * spec.sampleRate));
  m_parameterDescriptors[1] =
      Core::MakeDescriptor("Trigger", "", Core::UnitFromNormalised, Core::UnitToNormalised, 0.0f, 1.0f);
  m_parameterDescriptors[2] =
      Core::MakeDescriptor("Grain Morph Rate", "Hz", Core::LinearFromNormalised, Core::LinearToNormalised,
                           static_cast<float>(minMorph), 8.0f);
  // With the defaults this is max(1, ceil(1 / 0.25)) = 4 seconds, or 192001 samples at 48 kHz. The
  // reach below then comes to 144005 samples, which is what gets stored.
  const double seconds = std::trunc(std::max(minPitch, std::ceil(1.0 / minMorph)));
  m_length = static_cast<std::size_t>(seconds * spec.sampleRate + 1.0);
  // Reads reach at most half the longest grain plus the longest period past the ring's start
  // (tap Q), and position N - 1 is never written (the grain is shorter than the ring), so it
  // always reads 0. Storing only that much gives the same output with about a quarter less
  // memory; a few samples of margin cover single-precision rounding.
  const double longestGrain = std::min(std::ceil(spec.sampleRate / minMorph), static_cast<double>(m_length));
  const double longestPeriod = spec.sampleRate * minPitch;
  const double reach = std::ceil(0.5 * (longestGrain + 1.0) + longestPeriod) + 4.0;
  m_stored = std::min(m_length, static_cast<std::size_t>(std::max(reach, 1.0)));
  m_channels = static_cast<std::size_t>(spec.numChannels);
  if (m_pool != nullptr) {
    m_ownRings = {};
    // A null ring makes Process take a new set from the pool; one kept from before would point
    // into storage since given up.
    m_rings = nullptr;
  } else {
    m_ownRings.assign(m_channels * m_stored, 0.0f);
    m_rings = m_ownRings.data();
  }
  m_write = 0;
  m_readPhase = 0.0f;
  m_grainCount = 0.0f;
  m_firstGrain = true;
  return spec;
}

// With 1 at position 2 and 2 at position 3, x = 2.25 gives 2 - 0.25 * (1 - 2) = 2.25. A whole x
// returns its sample unchanged. x must not be negative, as it is cast to an unsigned index.
float BrutalPitchQuantizerDelayMorph::Tap(const float* ring, float x) const noexcept {
  // Extends the line through the sample before ceil(x) and the one at it beyond the latter.
  const std::size_t n = m_length;
  const std::size_t i = static_cast<std::size_t>(std::ceil(x)) % n;
  // Adding n - 1 instead of subtracting 1 keeps the unsigned index from underflowing at i = 0,
  // where it wraps to the last position.
  const std::size_t before = (n - 1 + i) % n;
  const float fr = x - std::floor(x);
  const float s0 = i < m_stored ? ring[i] : 0.0f;
  const float s1 = before < m_stored ? ring[before] : 0.0f;
  return s0 - fr * (s1 - s0);
}

Block* BrutalPitchQuantizerDelayMorph::Process(Block* block) noexcept {
  const std::vector<float>& trigger = m_parameterValues[1];
  // A single trigger value stands for the whole block. A longer buffer is not scanned here, so it
  // takes a ring even if none of its values is positive.
  if (m_rings == nullptr && m_pool != nullptr && !(trigger.size() == 1 && !(trigger[0] > 0.0f)))
    m_rings = m_pool->Take();
  if ((trigger.size() == 1 && !(trigger[0] > 0.0f)) || m_rings == nullptr) {
    for (Core::Channel& c : *block) std::fill(c.begin(), c.end(), 0.0f);
    return block;
  }
  const double sampleRate = m_spec.sampleRate;
  const float minFrequency = m_parameterDescriptors[0].minimum;
  const float maxFrequency = m_parameterDescriptors[0].maximum;
  const float minMorph = m_parameterDescriptors[2].minimum;
  const float n = static_cast<float>(m_length);
  const std::size_t channels = std::min(block->size(), m_channels);

  std::uint64_t w = m_write;
  float p = m_readPhase;
  float d = m_grainCount;
  bool first = m_firstGrain;
  for (std::size_t c = 0; c < channels; ++c) {
    float* ring = m_rings + c * m_stored;
    w = m_write;
    p = m_readPhase;
    d = m_grainCount;
    first = m_firstGrain;
    Core::Channel& samples = (*block)[c];
    for (std::size_t j = 0; j < samples.size(); ++j) {
      if (!(ParameterAt(1, j) > 0.0f)) {
        samples[j] = 0.0f;
        first = true;
        m_restartArmed = true;
        continue;
      }
      // first stays true for half a grain, so without the second flag the counters would be reset
      // on every sample of it.
      if (first && m_restartArmed) {
        d = 0.0f;
        w = 0;
        p = 0.0f;
        m_restartArmed = false;
      }
      // Frequency and grain rate stay inside their ranges, which keep every tap in the ring.
      const float frequency = std::clamp(ParameterAt(0, j), minFrequency, maxFrequency);
      float morph = ParameterAt(2, j);
      if (!(morph >= minMorph)) morph = minMorph;
      const auto period = static_cast<float>(1.0 / static_cast<double>(frequency) * sampleRate);
      float grain = std::ceil(static_cast<float>(sampleRate) / morph);
      grain = std::min(grain, n);
      const float half = 0.5f * grain;

      const float x = samples[j];
      // Non-finite input is recorded as 0, since the loop would otherwise repeat it. Positions
      // past the stored part are dropped, and Tap reads them as 0.
      if (w < m_stored) ring[w] = std::isfinite(x) ? x : 0.0f;
      // The writer wraps at the grain, not at the ring's end: at 48 kHz and 8 Hz it runs from 0 to
      // 5999.
      w = (w + 1) % static_cast<std::uint64_t>(grain);

      float out;
      // Until half a grain is recorded, tap Q would read material that is not there yet, so tap P
      // plays alone.
      if (half > d && first) {
        out = Tap(ring, p);
      } else {
        first = false;
        if (d >= grain) d = std::fmod(d, grain);
        // For a grain of 6000 the weight is 0 at d = 3000, so tap Q enters without a jump, 0.5 at
        // 4500, and 1 when d wraps to 0. Tap P is thus silent just as the writer starts to
        // overwrite its stretch.
        const float weight = 0.5f * std::cos(6.2831855f * d / grain) + 0.5f;
        const float q = std::fmod(half + p, n);
        out = Tap(ring, p) * (1.0f - weight) + Tap(ring, q) * weight;
      }
      samples[j] = out;
      p += 1.0f;
      // Keeps the fraction, so the loop holds its pitch on average: at 48 kHz and 440 Hz the
      // period is about 109.09, and p goes from 110 to 0.91.
      if (p >= period) p = std::fmod(p, period);
      d += 1.0f;
    }
  }
  // Saved only after the last channel, because each channel starts from these members.
  if (channels > 0) {
    m_write = w;
    m_readPhase = p;
    m_grainCount = d;
    m_firstGrain = first;
  }
  for (std::size_t c = channels; c < block->size(); ++c)
    std::fill((*block)[c].begin(), (*block)[c].end(), 0.0f);
  return block;
}

}  // namespace Qor
