// Generator of one pitch-quantiser voice: loops one pitch period of the recorded input.
#pragma once

#include <cstdint>
#include <vector>

#include "product/dsp/Processor.h"

namespace Qor {

// Recording storage of an owner's voices, made once while preparing: a voice takes one ring
// set at its first note and keeps it, so that voices that never sound cost nothing. Taking
// never allocates; a fresh ring holds zeros, as a voice's own ring would.
class DelayMorphRingPool {
 public:
  // Room for `rings` sets of floatsPerRing floats, zeroed; earlier sets are given up. Allocates.
  void Prepare(std::size_t rings, std::size_t floatsPerRing);
  // The next free set, or null when all are taken.
  float* Take() noexcept;
  std::size_t Capacity() const noexcept { return m_count; }
  std::size_t Taken() const noexcept { return m_taken; }

 private:
  std::vector<float> m_storage;
  std::size_t m_ringSize = 0;
  std::size_t m_count = 0;
  std::size_t m_taken = 0;
};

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

  // With a pool, Prepare allocates no ring: the first block with a positive trigger takes one
  // set (GetStoredLength() floats per channel) from it; while none is left the voice is silent.
  // Set before Prepare; the pool must outlive the generator's use.
  void UseRingPool(DelayMorphRingPool* pool) noexcept { m_pool = pool; }

  // Length of the ring as the algorithm counts it, and the samples actually stored per
  // channel: positions beyond half the longest grain plus the longest period are written but
  // never read, so they are not kept.
  std::size_t GetRingLength() const noexcept { return m_length; }
  std::size_t GetStoredLength() const noexcept { return m_stored; }

 private:
  float Tap(const float* ring, float x) const noexcept;

  DelayMorphRingPool* m_pool = nullptr;
  std::vector<float> m_ownRings;  // without a pool: every channel's ring, one after the other
  float* m_rings = nullptr;       // channel c's ring starts at c * m_stored
  std::size_t m_channels = 0;
  std::size_t m_length = 1;
  std::size_t m_stored = 1;
  std::uint64_t m_write = 0;
  float m_readPhase = 0.0f;
  float m_grainCount = 0.0f;
  bool m_firstGrain = true;
  bool m_restartArmed = true;
};

}  // namespace Qor
