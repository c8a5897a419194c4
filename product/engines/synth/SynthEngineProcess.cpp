// Block processing of the synthesizer engine (audio thread): the voices rendered in 32-sample
// chunks with their events, the freeze and the pitch quantiser on the voice, the noise shaping
// of the carrier and the smoothed output gain.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/SampleCleaning.h"
#include "product/engines/synth/SynthEngine.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

constexpr int kShapeChunk = 256;

#define QOR_SIMD_KERNEL "product/engines/synth/SynthEngineProcessKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

void OutputGainRun(const float* a, float* y, int n, const float* gains, float gain) noexcept {
  QOR_SIMD_CHOOSE(OutputGain)(a, y, n, gains, gain);
}

void NoiseShaper::Differences(const float* x, int n, float factor, float* out) noexcept {
  const int d = m_delay;
  const int head = std::min(d, n);
  int j = 0;
  for (; j < head; ++j) out[j] = (x[j] - m_line[d - 1 - j]) * factor;
  QOR_SIMD_CHOOSE(Differences)(x, j, n, d, factor, out);
  float next[10];
  for (int i = 0; i < d; ++i) next[i] = i < n ? x[n - 1 - i] : m_line[i - n];
  std::memcpy(m_line, next, sizeof(float) * std::size_t(d));
}

void NoiseShaper::ProcessPair(NoiseShaper& left, NoiseShaper& right, float* x0, float* x1, int n,
                              float factor) noexcept {
  if (left.m_delay != right.m_delay) {
    for (int j = 0; j < n; ++j) {
      x0[j] = left.Process(x0[j], factor);
      x1[j] = right.Process(x1[j], factor);
    }
    return;
  }
  alignas(16) float d0[kShapeChunk];
  alignas(16) float d1[kShapeChunk];
  const auto shapePair = QOR_SIMD_CHOOSE(ShapePair);
  double lowPass[2] = {left.m_lowPass, right.m_lowPass};
  for (int base = 0; base < n; base += kShapeChunk) {
    const int m = std::min(kShapeChunk, n - base);
    float* a = x0 + base;
    float* b = x1 + base;
    left.Differences(a, m, factor, d0);
    right.Differences(b, m, factor, d1);
    shapePair(a, b, d0, d1, m, lowPass, left.m_k, right.m_k, left.m_factor, right.m_factor);
  }
  left.m_lowPass = lowPass[0];
  right.m_lowPass = lowPass[1];
}

namespace {

// What a sample may reach at an output, as for the plug-in's outputs.
constexpr float kOutputLimit = 1000.0f;

}  // namespace

void SynthEngine::Process(float* const* inputs, float* const* outputs, int n) noexcept {
  if (n <= 0 || !outputs || !outputs[2] || (m_channels >= 2 && !outputs[3])) return;
  // Longer blocks than the buffers hold are processed in parts; the parts keep the 32-sample
  // event grid of the whole block.
  for (int base = 0; base < n; base += kMaxBlock) {
    const int m = std::min(kMaxBlock, n - base);
    ProcessPart(inputs, outputs, base, m, base + m >= n);
  }
}

void SynthEngine::ProcessPart(float* const* inputs, float* const* outputs, int base, int n,
                              bool lastPart) noexcept {
  float* in0 = inputs && inputs[0] ? inputs[0] + base : nullptr;
  float* in1 = inputs && inputs[1] ? inputs[1] + base : nullptr;
  // The voice is cleaned in place (the freeze already writes it there).
  if (in0) Engines::CopyClean(in0, in0, n);
  if (in1 && in1 != in0) Engines::CopyClean(in1, in1, n);
  float* out0 = outputs[0] ? outputs[0] + base : nullptr;
  float* out1 = outputs[1] ? outputs[1] + base : nullptr;
  float* out2 = outputs[2] + base;
  float* out3 = outputs[3] ? outputs[3] + base : nullptr;
  float* out4 = outputs[4] ? outputs[4] + base : nullptr;

  // 1, 2. Targets of the pitch quantiser: the voices sounding with their key down.
  const float* frequencies = nullptr;
  int held = 0;
  m_manager->CollectVoiceFrequencies(&frequencies, &held);
  if (m_pitchQMode == 2) {
    if (held > 0)
      m_tracker->SetTargetFrequencies(frequencies, held);
    else
      m_tracker->SetTargetFrequencies(nullptr, 0);
  } else {
    m_tracker->SetDelayedGain(1.0f);
    m_tracker->SetHeldGain(1.0f);
  }

  // 3, 4. The voices, with the velocity track the quantiser follows in mode 2.
  float* track = m_manager->ScheduledCount() > 0 && m_pitchQMode == 2 ? m_gainTrack.data() : nullptr;
  const float* voiceInputs[2] = {in0, in1};
  float* carrier[2] = {out2, out3};
  m_manager->Render(voiceInputs, carrier, n, track, base, lastPart);

  // 5. Velocity to gain.
  if (track) {
    const ParSet& p = *m_parSet;
    const float a = p.pitchQVelocityAmount;
    for (int j = 0; j < n; ++j) {
      const float v = track[j];
      const float e = VelocityCurve(std::pow(10.0f, 1.25f * v - 1.25f), p.pitchQVelocityCurve);
      track[j] = (a * e + (1.0f - a)) * (v != 0.0f ? 1.0f : 0.0f);
    }
  }

  // 6, 7. The voice through the freeze (in place) and the pitch quantiser.
  float* scratch = m_scratch.data();
  std::fill(scratch, scratch + n, 0.0f);
  if (in0) {
    m_freeze->Process(m_freezeCapture, m_freezeBypass, n, in0, in0);
    if (m_freeze->IsFrozen() && !m_freeze->IsBypassed() && in1)
      std::memcpy(in1, in0, sizeof(float) * std::size_t(n));
    std::memcpy(scratch, in0, sizeof(float) * std::size_t(n));
    if (m_pitchQMode == 1 || m_pitchQMode == 2) m_tracker->Process(n, scratch, scratch, track);
  }

  // 9. Noise shaping of the carrier, then the output gain.
  const float shaping = m_parSet->noiseShaping;
  // A gain at rest would step to its own value every sample: the block then skips the steps
  // (a division each, in a chain).
  const bool gainSteady =
      m_gainStarted && float((m_gainK * double(m_gain) + double(m_gainTarget)) / (1.0 + m_gainK)) == m_gain;
  if (out3 && out3 != out2) {
    NoiseShaper::ProcessPair(m_shaper[0], m_shaper[1], out2, out3, n, shaping);
  } else {
    // One channel, or both in one buffer (each sample shaped twice, in turn).
    for (int j = 0; j < n; ++j) {
      out2[j] = m_shaper[0].Process(out2[j], shaping);
      if (out3) out3[j] = m_shaper[1].Process(out3[j], shaping);
    }
  }
  m_shaper[0].ClearIfNotFinite();
  m_shaper[1].ClearIfNotFinite();
  // The gain of each sample, stepped first; the buffers then scale in vector loops.
  const float* gains = nullptr;
  const float g = m_gain;
  if (!gainSteady) {
    float* run = m_gainRun.data();
    for (int j = 0; j < n; ++j) {
      run[j] = m_gain;
      if (!m_gainStarted) {
        m_gainStarted = true;
        m_gain = m_gainTarget;
      } else {
        m_gain = float((m_gainK * double(m_gain) + double(m_gainTarget)) / (1.0 + m_gainK));
      }
    }
    gains = run;
  }
  if (in0 && out0) OutputGainRun(in0, out0, n, gains, g);
  if (in1 && out1) OutputGainRun(in1, out1, n, gains, g);
  OutputGainRun(nullptr, out2, n, gains, g);
  if (out3) OutputGainRun(nullptr, out3, n, gains, g);
  if (out4) OutputGainRun(scratch, out4, n, gains, g);
  // Huge voice samples (finite, so kept at the entry) times the gain may overflow: no output
  // leaves the engine non-finite or beyond the limit, whoever hosts it.
  for (float* out : {out0, out1, out2, out3, out4})
    if (out) Engines::GuardOutput(out, n, kOutputLimit);
}

}  // namespace Qor::Synth
