// Envelope of one pitch-quantiser voice: linear attack, sustain, exponential release.
#pragma once

#include <cstdint>
#include <vector>

#include "product/dsp/EventMessages.h"
#include "product/dsp/Processor.h"

namespace Qor {

// The gate opens on EnvelopeOn (always from silence) and closes on EnvelopeOff. The level
// rises linearly over "Attack" ms to the sustain level 1.5 * v * velocity + (1 - v), v being
// "Velocity Scaling Amount", holds while the gate is open and falls by 60 dB per "Release"
// ms afterwards; below -96 dB the envelope ends and sends EnvelopeEnded with the voice index
// of the last EnvelopeOn along every event route.
class LinASExpREnvelope : public Core::Processor {
 public:
  enum Stage : std::int32_t { StageIdle = 0, StageAttack = 1, StageSustain = 2, StageRelease = 3 };

  LinASExpREnvelope();
  ~LinASExpREnvelope() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  bool HandleEvent(const Event::Msg& event) override;

  std::int32_t GetStage() const noexcept { return m_stage; }

 private:
  void SetGateFrom(const Event::Msg& event, std::int32_t value) noexcept;
  void End(bool lastChannel, std::int32_t& stage, float& level) noexcept;

  std::vector<float> m_level;
  std::vector<std::int32_t> m_gate;  // 1 open, 0 closed; one value stands for the block
  bool m_gateChanged = false;
  std::int32_t m_stage = StageIdle;
  float m_sustainLevel = 0.0f;
  float m_attackIncrement = 0.0f;
  float m_releaseMultiplier = 0.0f;
  bool m_attackIsInstant = true;
  bool m_releaseIsInstant = true;
  std::uint64_t m_voiceIndex = 0;
  float m_velocity = 0.0f;
  // The release multiplier is a power function: recomputed only when its input changes.
  float m_lastReleaseSamples = -1.0f;
};

}  // namespace Qor
