/*
 * Multiplies a block by a level that each channel carries on from sample to sample. Events write
 * the gate for the coming block into m_gate, and Process reads it to move between idle, attack,
 * sustain and release. Events must therefore arrive before the Process call that renders their
 * block, since the gate shrinks back to its last value afterwards. When a release runs out, End
 * reports the voice to the event routes.
 */
#include "product/dsp/LinASExpREnvelope.h"

#include <algorithm>
#include <cmath>

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

LinASExpREnvelope::LinASExpREnvelope()
    : Core::Processor(3, {{"Max Attack", "ms"}, {"Max Release", "ms"}}, {1000.0, 5000.0}) {
  m_handledEventTypes = {Event::kEnvelopeOn, Event::kEnvelopeOff, Event::kKillAllVoices};
}

LinASExpREnvelope::~LinASExpREnvelope() = default;

ProcessingSpec LinASExpREnvelope::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(3, spec, settings);
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Attack", "ms", Core::LinearFromNormalised, Core::LinearToNormalised, 0.0f,
                           static_cast<float>(m_settings[0]));
  m_parameterDescriptors[1] =
      Core::MakeDescriptor("Release", "ms", Core::LinearFromNormalised, Core::LinearToNormalised, 0.0f,
                           static_cast<float>(m_settings[1]));
  m_parameterDescriptors[2] = Core::MakeDescriptor("Velocity Scaling Amount", "", Core::UnitFromNormalised,
                                                   Core::UnitToNormalised, 0.0f, 1.0f);
  m_stage = StageIdle;
  // This lets the gate grow to a full block later without allocating, as SetGateFrom limits its
  // length to the capacity.
  m_gate.reserve(std::max<std::size_t>(spec.maxBlockSize, 1));
  m_gate.assign(1, 0);
  m_gateChanged = false;
  m_level.assign(spec.numChannels, 0.0f);
  m_attackIncrement = 0.0f;
  m_releaseMultiplier = 0.0f;
  m_attackIsInstant = true;
  m_releaseIsInstant = true;
  // A negative length matches no usable release, so the first release of one sample or more
  // computes its multiplier.
  m_lastReleaseSamples = -1.0f;
  return spec;
}

void LinASExpREnvelope::SetGateFrom(const Event::Msg& event, std::int32_t value) noexcept {
  std::size_t length = event.blockLength > 0 ? static_cast<std::size_t>(event.blockLength) : 1;
  length = std::min(length, std::max<std::size_t>(m_gate.capacity(), 1));
  const std::int32_t last = m_gate.empty() ? 0 : m_gate.back();
  // New entries continue the last gate value, and only those from the event's sample onward are
  // overwritten. With a closed gate, an opening at sample 10 of 64 leaves 0 to 9 closed and sets
  // 10 to 63 open.
  if (length <= m_gate.capacity()) m_gate.resize(length, last);
  const auto t = static_cast<std::size_t>(Event::SampleIndex(event));
  for (std::size_t i = t; i < m_gate.size(); ++i) m_gate[i] = value;
  m_gateChanged = true;
}

bool LinASExpREnvelope::HandleEvent(const Event::Msg& event) {
  switch (event.type) {
    case Event::kKillAllVoices:
      m_gate.assign(1, 0);
      m_stage = StageIdle;
      break;
    case Event::kEnvelopeOn:
      SetGateFrom(event, 1);
      if (const auto* on = dynamic_cast<const Event::EnvelopeOn*>(&event);
          on != nullptr && on->data != nullptr) {
        m_voiceIndex = on->data->voiceIndex;
        m_velocity = on->data->velocity;
      }
      // A new note always attacks from silence.
      m_stage = StageIdle;
      std::fill(m_level.begin(), m_level.end(), 0.0f);
      break;
    case Event::kEnvelopeOff:
      SetGateFrom(event, 0);
      break;
    default:
      break;
  }
  return false;
}

void LinASExpREnvelope::End(bool lastChannel, std::int32_t& stage, float& level) noexcept {
  // Each channel resets its own level, but only the last one sends the message, so a route's
  // target hears of an ending once.
  if (lastChannel) {
    const Event::EnvelopeEnded ended(m_voiceIndex);
    for (const Core::EventRoute& route : m_eventRoutes) {
      if (route.target != nullptr) route.target->HandleEvent(ended);
    }
  }
  stage = StageIdle;
  level = 0.0f;
}

Block* LinASExpREnvelope::Process(Block* block) noexcept {
  if (m_gate.size() == 1 && m_stage == StageIdle && m_gate[0] == 0) {
    for (Core::Channel& c : *block) std::fill(c.begin(), c.end(), 0.0f);
    return block;
  }
  const float sampleRate = static_cast<float>(m_spec.sampleRate);
  const std::size_t channels = std::min(block->size(), m_level.size());
  std::int32_t stage = m_stage;
  for (std::size_t c = 0; c < channels; ++c) {
    // Each channel starts from the stage the block began with and so passes through the same
    // changes; the last channel's stage is kept for the next block.
    stage = m_stage;
    float& level = m_level[c];
    const bool lastChannel = c + 1 == channels;
    Core::Channel& samples = (*block)[c];
    for (std::size_t j = 0; j < samples.size(); ++j) {
      const float v = ParameterAt(2, j);
      // With v = 0.5 and a velocity of 1 this is 0.75 + 0.5 = 1.25; with v = 0 the velocity drops
      // out and the level is 1.
      m_sustainLevel = 1.5f * v * m_velocity + (1.0f - v);
      const float a = ParameterAt(0, j) / 1000.0f * sampleRate;
      // An attack shorter than one sample counts as instant, which keeps a zero out of the
      // division below. The negated comparison also catches a NaN.
      m_attackIsInstant = !(a >= 1.0f);
      if (!m_attackIsInstant) m_attackIncrement = m_sustainLevel / a;
      const float r = ParameterAt(1, j) / 1000.0f * sampleRate;
      m_releaseIsInstant = !(r >= 1.0f);
      if (!m_releaseIsInstant && r != m_lastReleaseSamples) {
        // Multiplying by this r times gives 0.001, which is -60 dB.
        m_releaseMultiplier = std::pow(0.001f, 1.0f / r);
        m_lastReleaseSamples = r;
      }
      const std::int32_t gate = m_gate.size() == 1 ? m_gate[0] : m_gate[std::min(j, m_gate.size() - 1)];
      if (gate == 1) {
        if (stage == StageIdle || stage == StageRelease) {
          if (m_attackIsInstant) {
            level = m_sustainLevel;
            stage = StageSustain;
          } else {
            level += m_attackIncrement;
            stage = StageAttack;
          }
        } else if (level >= m_sustainLevel) {
          stage = StageSustain;
        } else if (stage == StageAttack) {
          level += m_attackIncrement;
        }
      } else if (gate == 0) {
        if (stage == StageAttack || stage == StageSustain) {
          if (m_releaseIsInstant) {
            End(lastChannel, stage, level);
          } else {
            stage = StageRelease;
            level *= m_releaseMultiplier;
          }
        } else if (stage == StageRelease) {
          // The limit is -96 dB, so a release from level 1 lasts 96 / 60 = 1.6 times the release
          // time.
          if (static_cast<double>(level) <= 1.584893e-05) {
            End(lastChannel, stage, level);
          } else {
            level *= m_releaseMultiplier;
          }
        } else {
          level = 0.0f;
        }
      } else if (stage == StageIdle) {
        level = 0.0f;
      } else if (stage == StageAttack) {
        level += m_attackIncrement;
      } else if (stage == StageRelease) {
        level *= m_releaseMultiplier;
      }
      samples[j] *= level;
    }
  }
  m_stage = stage;
  for (std::size_t c = channels; c < block->size(); ++c)
    std::fill((*block)[c].begin(), (*block)[c].end(), 0.0f);
  if (m_gateChanged) {
    if (m_gate.size() > 1) {
      // The next block starts from the gate value this one ended on, and the idle shortcut at the
      // top needs the single-value form.
      m_gate[0] = m_gate.back();
      m_gate.resize(1);
    }
    m_gateChanged = false;
  }
  return block;
}

}  // namespace Qor
