/*
 * Steps a sine oscillator's wrapped phase and a fade gain capped at 1, one block at a time. Render
 * either writes the samples at once or saves the block's starting state and only advances, leaving
 * FillPending to compute the same samples later. Starting a new block drops one still pending.
 */
#include "product/engines/synth/content/MonoLfo.h"

#include <cmath>

#include "product/engines/common/MathConstants.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

inline float Clamp1(float x) noexcept { return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x); }

}  // namespace

MonoLfo::MonoLfo(double sampleRate) noexcept : m_sampleRate(sampleRate) {}

void MonoLfo::SetRate(double hz) noexcept {
  m_rate = hz;
  // Radians per sample: 2 Hz at 48000 Hz gives about 0.00026.
  m_increment = hz / m_sampleRate * kTwoPi;
}

void MonoLfo::Reserve(int n) {
  if (n > 0 && std::size_t(n) > m_storage.size()) m_storage.resize(std::size_t(n), 0.0f);
}

void MonoLfo::Render(int n, bool fill) noexcept {
  if (n <= 0) return;
  m_pending = 0;
  if (n > m_capacity) {
    // Only a block longer than anything reserved allocates here.
    if (std::size_t(n) > m_storage.size()) {
      try {
        m_storage.resize(std::size_t(n), 0.0f);
      } catch (...) {
        // On a failed allocation the block shrinks to what storage already holds, so the loops
        // below stay in bounds.
        n = int(m_storage.size());
      }
    }
    m_capacity = n;
  }
  if (!fill) {
    m_pending = n;
    m_pendingPhase = m_phase;
    // Saved because SetRate may change m_increment before the block is filled.
    m_pendingIncrement = m_increment;
    m_pendingFade = m_fade;
    // A still, faded-in LFO (one whose rate was never set) stays as it is.
    if (m_increment == 0.0 && m_fade == 1.0f) return;
    for (int i = 0; i < n; ++i) {
      m_phase = WrapPhase(m_phase + m_increment);
      m_fade = float(std::fmin(double(m_fade) + m_fadeIncrement, 1.0));
    }
    return;
  }
  float* out = m_storage.data();
  for (int i = 0; i < n; ++i) {
    // The gain is the fade squared. With the fade starting at 0 and stepping by 1.0, only the
    // first sample is silenced.
    out[i] = Clamp1(SineLookup(float(m_phase))) * m_fade * m_fade;
    m_phase = WrapPhase(m_phase + m_increment);
    m_fade = float(std::fmin(double(m_fade) + m_fadeIncrement, 1.0));
  }
}

void MonoLfo::FillPending() noexcept {
  // The same steps as a filling Render from the state the block started from.
  double phase = m_pendingPhase;
  float fade = m_pendingFade;
  float* out = m_storage.data();
  for (int i = 0; i < m_pending; ++i) {
    out[i] = Clamp1(SineLookup(float(phase))) * fade * fade;
    phase = WrapPhase(phase + m_pendingIncrement);
    fade = float(std::fmin(double(fade) + m_fadeIncrement, 1.0));
  }
  m_pending = 0;
}

float MonoLfo::At(int u) const noexcept {
  if (m_capacity <= 0) return 0.0f;
  if (u < 0) u = 0;
  return m_storage[std::size_t(u < m_capacity ? u : m_capacity - 1)];
}

}  // namespace Qor::Synth
