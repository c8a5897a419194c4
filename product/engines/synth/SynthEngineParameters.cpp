// The parameter intake of the synthesizer engine: the values of one call clamped and converted
// into the parameter set, and the state of the engine, the voice manager and the pitch
// quantiser that they drive.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "product/dsp/FiniteValues.h"
#include "product/engines/synth/SynthEngine.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

inline std::int32_t ClampI(std::int32_t x, std::int32_t lo, std::int32_t hi) noexcept {
  return x < lo ? lo : (x > hi ? hi : x);
}
inline float Clamp(float x, float lo, float hi) noexcept { return ClampNanToLowest(x, lo, hi); }
inline std::int32_t Clamp(std::int32_t x, std::int32_t lo, std::int32_t hi) noexcept {
  return ClampI(x, lo, hi);
}

// One modulator slot of a call (its values already within their ranges).
struct ModulatorValues {
  std::int32_t source;
  float value0, value1, value2, value3;
  std::int32_t adShape;
};

void StoreModulator(ParSet& p, int slot, const ModulatorValues& v) noexcept {
  p.slots[slot].source = v.source;
  p.slots[slot].value0 = v.value0;
  p.slots[slot].value1 = v.value1;
  p.slotTimes[slot].value2 = v.value2;
  p.slotTimes[slot].value3 = v.value3;
  p.adShape[slot] = v.adShape;
}

}  // namespace

// The values are compared bytewise: no padding between them.
#define QOR_SYNTH_SIZE(number, type, name, initial, lowest, highest) +sizeof(type)
static_assert(sizeof(SynthParameters) == 0 QOR_SYNTH_PARAMETERS(QOR_SYNTH_SIZE));
#undef QOR_SYNTH_SIZE

SynthParameters ClampedParameters(SynthParameters v) noexcept {
#define QOR_SYNTH_CLAMP(number, type, name, initial, lowest, highest) \
  if constexpr (lowest < highest) v.name = Clamp(v.name, lowest, highest);
  QOR_SYNTH_PARAMETERS(QOR_SYNTH_CLAMP)
#undef QOR_SYNTH_CLAMP
  return v;
}

// The values of one call (within their ranges) into the parameter set the voices read.
void SynthEngine::StoreParameters(const SynthParameters& v) noexcept {
  ParSet& p = *m_parSet;
  const float rate = m_rate;

  p.tracking = std::uint8_t(v.tracking);
  p.pitchQAttack = v.pitchQAttack;
  p.pitchQRelease = v.pitchQRelease;
  p.pitchQVelocityAmount = v.pitchQVelocityAmount;
  p.pitchQVelocityCurve = v.pitchQVelocityCurve;
  p.tableQuality = v.tableQuality;
  p.antiAliasingRatio = Exp2Lookup(v.antiAliasingOffset / 1200.0f);
  p.noiseShaping = 2.0f * v.noiseShaping;
  p.cluster = v.cluster;
  p.unisonCount = v.unisonCount;
  p.detune = v.detune;
  p.spread = v.spread;
  p.keySyncMode = v.keySyncMode;
  p.keySyncReseed = v.keySyncReseed != 0 ? 1 : 0;
  const float glideMs = v.glideTime;
  p.glideCoefficient =
      glideMs > 0.0f ? float(DecayCoefficient(double(glideMs) * rate / 1000.0, 1.0, 0.001)) : 0.0f;
  p.panWidth = v.panWidth;
  p.pitchBendRange = v.pitchBendRange;
  p.tuning = v.tuning;
  p.phaseOffset = v.oscPhase;
  const std::int32_t octave = v.octave;
  p.osc1Shape = 0;  // only the sawtooth set exists
  p.osc2Shape = 0;
  const float tuningScale = p.tuning * 0.0022727272f;
  p.osc1Ratio = float(std::exp2(double(octave) + double(v.osc1Pitch) / 1200.0)) * tuningScale;
  p.osc2Ratio = float(std::exp2(double(octave) + double(v.osc2Pitch) / 1200.0)) * tuningScale;
  p.osc1Gain = v.osc1Gain;
  p.osc2Gain = v.osc2Gain;
  StoreModulator(p, 0, {v.mod1Source, v.mod1Value0, v.mod1Value1, v.mod1Value2, v.mod1Value3, v.mod1AdShape});
  StoreModulator(p, 1, {v.mod2Source, v.mod2Value0, v.mod2Value1, v.mod2Value2, v.mod2Value3, v.mod2AdShape});
  StoreModulator(p, 2, {v.mod3Source, v.mod3Value0, v.mod3Value1, v.mod3Value2, v.mod3Value3, v.mod3AdShape});
  StoreModulator(p, 3, {v.mod4Source, v.mod4Value0, v.mod4Value1, v.mod4Value2, v.mod4Value3, v.mod4AdShape});
  p.mixMode = v.mixMode;
  p.sync = std::uint8_t(v.sync);
  p.filterStages = v.filterStages;
  static const float kCutoffX[3] = {0.0f, 20000.0f, 22050.0f};
  const float cutoffY[3] = {0.0f, 20000.0f, rate * 0.5f};
  p.cutoff = PiecewiseLinear(v.cutoff, kCutoffX, cutoffY, 3);
  const float resonance = v.resonance;
  p.stageQ = resonance * 6.0f / std::sqrt(float(p.filterStages)) + 0.5f;
  p.resonanceCompensation = resonance * resonance * float(p.filterStages);
  p.keytrack = v.keytrack;
  p.filterDistortion = v.filterDistortion;
  p.distortionType = v.distortionType;
  p.ampAttack = v.ampAttack;
  p.ampDecay = v.ampDecay;
  p.ampSustain = v.ampSustain;
  p.ampRelease = v.ampRelease;
  p.ampVelocity = v.ampVelocity;
  const float level = v.ampLevel;
  p.ampLevel = level <= 1.0f ? level * level : level;
  p.velocity[kVelocityAmp].curve = v.ampVelocityCurve;
  p.ampShape = v.ampShape;
  // The velocity pairs of the call, in the order of ParSet::velocity from osc 1 pitch on.
  const float velocity[11][2] = {{v.velocityOsc1PitchAmount, v.velocityOsc1PitchCurve},
                                 {v.velocityOsc2PitchAmount, v.velocityOsc2PitchCurve},
                                 {v.velocityMod1Amount, v.velocityMod1Curve},
                                 {v.velocityMod2Amount, v.velocityMod2Curve},
                                 {v.velocityFm1Amount, v.velocityFm1Curve},
                                 {v.velocityFm2Amount, v.velocityFm2Curve},
                                 {v.velocityBlendAmount, v.velocityBlendCurve},
                                 {v.velocityDistortionAmount, v.velocityDistortionCurve},
                                 {v.velocityCutoffAmount, v.velocityCutoffCurve},
                                 {v.velocityMod3Amount, v.velocityMod3Curve},
                                 {v.velocityMod4Amount, v.velocityMod4Curve}};
  for (int i = 0; i < 11; ++i) {
    VelocityPair& pair = p.velocity[kVelocityOsc1Pitch + i];
    pair.amount = velocity[i][0];
    pair.curve = velocity[i][1];
  }
  p.dcSuppression = v.dcSuppression;
  p.reserved[0] = v.reserved99;
  p.reserved[1] = v.reserved100;
  p.reserved[2] = v.reserved101;
}

int* SynthEngine::SetParameters(const SynthParameters& given) noexcept {
  // Hosts send the same values block after block. Everything below depends on the values alone
  // (and on state only this call changes), so that the same values again would set what is set:
  // skipped, the block brings less code and state into the caches.
  if (m_givenSet && std::memcmp(&given, &m_given, sizeof given) == 0) return &m_latency;
  m_given = given;
  m_givenSet = true;
  const SynthParameters v = ClampedParameters(given);
  StoreParameters(v);
  const ParSet& p = *m_parSet;
  const std::int32_t pitchQMode = v.pitchQMode;
  const std::int32_t voiceMode = v.voiceMode;

  // 1. Engine state.
  m_freezeCapture = v.freezeCapture != 0;
  m_freezeBypass = v.freezeBypass != 0;
  m_gainTarget = std::pow(10.0f, v.outputGainDb * 0.05f);

  // 2. A change between polyphonic and mono ends every note first.
  if (voiceMode != m_manager->MonoMode()) {
    m_manager->AllNotesOff();
    m_manager->SetMonoMode(voiceMode);
  }

  // 3. The gain envelope of the pitch quantiser.
  const float trackerRate = m_tracker->SampleRate();
  auto coefficient = [trackerRate](float ms) {
    return float(DecayCoefficient(std::max(double(ms) * double(trackerRate) / 1000.0, 1.0), 1.0, 0.001));
  };
  m_tracker->SetEnvelopeCoefficients(coefficient(p.pitchQAttack), coefficient(p.pitchQRelease));

  // 4. Pitch bend and tuning.
  UpdatePitchFactor();

  // 5. A new pitch-quantiser mode starts from empty buffers.
  if (pitchQMode != m_pitchQMode) {
    m_tracker->ClearBuffers();
    m_pitchQMode = pitchQMode;
    if (pitchQMode == 1) {
      for (int i = 0; i < 128; ++i) m_modeOneTargets[std::size_t(i)] = NoteToFrequency(i, p.tuning);
      m_tracker->SetTargetFrequencies(m_modeOneTargets.data(), 128);
      m_tracker->SetDelayedGain(1.0f);
      m_tracker->SetHeldGain(1.0f);
    }
    m_latency = pitchQMode != 0 ? m_tracker->Latency() : 0;
  }

  // 6. Targets in any octave, or exactly.
  m_tracker->SetOctaveEquivalence(v.octaveEquivalence != 0);
  return &m_latency;
}

}  // namespace Qor::Synth
