// The engine-wide LFO of a modulator slot: rendered once per block into a buffer that every
// voice reads, so it lives with the engine's shared content.
#pragma once

#include <vector>

namespace Qor::Synth {

// Engine-wide sine LFO rendered once per block into a buffer that every voice reads.
class MonoLfo {
 public:
  explicit MonoLfo(double sampleRate) noexcept;
  // Takes effect with the next rendered block.
  void SetRate(double hz) noexcept;
  void ResetPhase() noexcept { m_phase = 0.0; }
  // Makes room for blocks of up to n samples, so that Render does not allocate.
  void Reserve(int n);
  // Renders n samples; the buffer grows when a longer block than ever before comes. Without
  // fill the LFO only advances and the buffer is filled when first asked for (Fill).
  void Render(int n, bool fill = true) noexcept;
  // Fills the buffer of the last rendered block if that was left for later.
  void Fill() noexcept {
    if (m_pending > 0) FillPending();
  }
  // Sample u of the last block (the last rendered sample past the buffer), 0 with no buffer.
  float At(int u) const noexcept;
  int Capacity() const noexcept { return m_capacity; }
  const float* Buffer() const noexcept { return m_capacity > 0 ? m_storage.data() : nullptr; }

 private:
  double m_phase = 0.0;
  double m_increment = 0.0;
  double m_rate = 0.0;
  double m_sampleRate;
  double m_fadeIncrement = 1.0;
  float m_fade = 0.0f;
  int m_capacity = 0;  // the length the buffer has grown to; storage may be larger when reserved
  std::vector<float> m_storage;
  // A block rendered without its buffer: its length and the state it started from.
  void FillPending() noexcept;
  int m_pending = 0;
  double m_pendingPhase = 0.0;
  double m_pendingIncrement = 0.0;
  float m_pendingFade = 0.0f;
};

}  // namespace Qor::Synth
