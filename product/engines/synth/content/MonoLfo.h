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
  void ResetPhase() noexcept { phase_ = 0.0; }
  // Makes room for blocks of up to n samples, so that Render does not allocate.
  void Reserve(int n);
  // Renders n samples; the buffer grows when a longer block than ever before comes. Without
  // fill the LFO only advances and the buffer is filled when first asked for (Fill).
  void Render(int n, bool fill = true) noexcept;
  // Fills the buffer of the last rendered block if that was left for later.
  void Fill() noexcept {
    if (pending_ > 0) FillPending();
  }
  // Sample u of the last block (the last rendered sample past the buffer), 0 with no buffer.
  float At(int u) const noexcept;
  int Capacity() const noexcept { return capacity_; }
  const float* Buffer() const noexcept { return capacity_ > 0 ? storage_.data() : nullptr; }

 private:
  double phase_ = 0.0;
  double increment_ = 0.0;
  double rate_ = 0.0;
  double sampleRate_;
  double fadeIncrement_ = 1.0;
  float fade_ = 0.0f;
  int capacity_ = 0;  // the length the buffer has grown to; storage may be larger when reserved
  std::vector<float> storage_;
  // A block rendered without its buffer: its length and the state it started from.
  void FillPending() noexcept;
  int pending_ = 0;
  double pendingPhase_ = 0.0;
  double pendingIncrement_ = 0.0;
  float pendingFade_ = 0.0f;
};

}  // namespace Qor::Synth
