// Generator of one pitch-quantiser voice: loops one pitch period of the recorded input.
#pragma once

#include <cstdint>
#include <vector>

#include "product/dsp/Processor.h"

namespace Qor {

// Records the input into a ring buffer and plays back its first `period` samples
// (sampleRate / "Frequency") in a loop, so the output keeps the input's timbre at the
// note's pitch. A grain of sampleRate / "Grain Morph Rate" samples renews the looped
// material: a raised-cosine weight crossfades between the loop (tap P) and the same stretch
// half a grain later (tap Q) as the writer wraps. A non-positive "Trigger" silences the voice
// and arms a restart at the next positive one.
class BrutalPitchQuantizerDelayMorph : public Core::Processor {
 public:
  BrutalPitchQuantizerDelayMorph();
  ~BrutalPitchQuantizerDelayMorph() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

  // Length of the ring as the algorithm counts it, and the samples actually stored per
  // channel: positions beyond half the longest grain plus the longest period are written but
  // never read, so they are not kept.
  std::size_t GetRingLength() const noexcept { return m_length; }
  std::size_t GetStoredLength() const noexcept { return m_stored; }

 private:
  float Tap(const float* ring, float x) const noexcept;

  std::vector<std::vector<float>> m_rings;
  std::size_t m_length = 1;
  std::size_t m_stored = 1;
  std::uint64_t m_write = 0;
  float m_readPhase = 0.0f;
  float m_grainCount = 0.0f;
  bool m_firstGrain = true;
  bool m_restartArmed = true;
};

}  // namespace Qor
