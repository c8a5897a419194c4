// The parameter intake of the synthesizer engine: the values of one call clamped and converted
// into the parameter set, and the state of the engine, the voice manager and the pitch
// quantiser that they drive.
#include <algorithm>
#include <cmath>

#include "product/engines/synth/SynthEngine.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

// Clamped; a value that is not a number takes the lower bound.
inline float ClampF(float x, float lo, float hi) noexcept {
  if (!(x >= lo)) return lo;
  return x > hi ? hi : x;
}
inline std::int32_t ClampI(std::int32_t x, std::int32_t lo, std::int32_t hi) noexcept {
  return x < lo ? lo : (x > hi ? hi : x);
}
// Stored as passed, except that a value that is not finite keeps the previous one.
inline float Keep(float x, float previous) noexcept { return std::isfinite(x) ? x : previous; }

void StoreModulator(ParSet& p, int slot, const SynthModulatorValues& v) noexcept {
  p.slots[slot].source = ClampI(v.source, 0, 8);
  p.slots[slot].value0 = Keep(v.value0, p.slots[slot].value0);
  p.slots[slot].value1 = Keep(v.value1, p.slots[slot].value1);
  p.slotTimes[slot].value2 = Keep(v.value2, p.slotTimes[slot].value2);
  p.slotTimes[slot].value3 = Keep(v.value3, p.slotTimes[slot].value3);
  p.adShape[slot] = ClampI(v.adShape, 0, 1);
}

}  // namespace

int* SynthEngine::SetParameters(const SynthParameters& v) noexcept {
  ParSet& p = *parSet_;
  const float rate = rate_;

  const std::int32_t pitchQMode = ClampI(v.pitchQMode, 0, 2);
  p.tracking = std::uint8_t(ClampI(v.tracking, 0, 1));
  p.pitchQAttack = ClampF(v.pitchQAttack, 0.0f, 5000.0f);
  p.pitchQRelease = ClampF(v.pitchQRelease, 0.0f, 5000.0f);
  p.pitchQVelocityAmount = ClampF(v.pitchQVelocityAmount, 0.0f, 1.0f);
  p.pitchQVelocityCurve = ClampF(v.pitchQVelocityCurve, 0.5f, 2.0f);
  const std::int32_t voiceMode = ClampI(v.voiceMode, 0, 2);
  p.tableQuality = v.tableQuality;
  p.antiAliasingRatio = Exp2Lookup(Keep(v.antiAliasingOffset, 0.0f) / 1200.0f);
  p.noiseShaping = 2.0f * Keep(v.noiseShaping, p.noiseShaping * 0.5f);
  p.cluster = ClampI(v.cluster, 0, 1);
  p.unisonCount = ClampI(v.unisonCount, 0, 8);
  p.detune = ClampF(v.detune, -100.0f, 100.0f);
  p.spread = ClampF(v.spread, 0.0f, 1200.0f);
  p.keySyncMode = ClampI(v.keySyncMode, -1, 1);
  p.keySyncReseed = ClampI(v.keySyncReseed, 0, 1) != 0 ? 1 : 0;
  const float glideMs = ClampF(v.glideTime, 0.0f, 2000.0f);
  p.glideCoefficient =
      glideMs > 0.0f ? float(DecayCoefficient(double(glideMs) * rate / 1000.0, 1.0, 0.001)) : 0.0f;
  p.panWidth = ClampF(v.panWidth, -1.0f, 1.0f);
  const std::int32_t octaveEquivalence = ClampI(v.octaveEquivalence, -1, 1);
  p.pitchBendRange = ClampF(v.pitchBendRange, 0.0f, 24.0f);
  const float gainDb = ClampF(v.outputGainDb, -18.0f, 18.0f);
  const bool freezeBypass = v.freezeBypass != 0;
  const bool freezeCapture = ClampI(v.freezeCapture, 0, 1) != 0;
  p.tuning = ClampF(v.tuning, 400.0f, 500.0f);
  p.phaseOffset = ClampF(v.oscPhase, 0.0f, 6.2831855f);
  const std::int32_t octave = ClampI(v.octave, -2, 2);
  p.osc1Shape = 0;  // only the sawtooth set exists
  p.osc2Shape = 0;
  const float tuningScale = p.tuning * 0.0022727272f;
  p.osc1Ratio = float(std::exp2(double(octave) + double(Keep(v.osc1Pitch, 0.0f)) / 1200.0)) * tuningScale;
  p.osc2Ratio = float(std::exp2(double(octave) + double(Keep(v.osc2Pitch, 0.0f)) / 1200.0)) * tuningScale;
  p.osc1Gain = ClampF(v.osc1Gain, 0.0f, 1.0f);
  p.osc2Gain = ClampF(v.osc2Gain, 0.0f, 1.0f);
  StoreModulator(p, 0, v.mod1);
  StoreModulator(p, 1, v.mod2);
  StoreModulator(p, 2, v.mod3);
  StoreModulator(p, 3, v.mod4);
  p.mixMode = ClampI(v.mixMode, 0, 2);
  p.sync = std::uint8_t(ClampI(v.sync, 0, 1));
  p.filterStages = ClampI(v.filterStages, 1, 4);
  static const float kCutoffX[3] = {0.0f, 20000.0f, 22050.0f};
  const float cutoffY[3] = {0.0f, 20000.0f, rate * 0.5f};
  p.cutoff = PiecewiseLinear(ClampF(v.cutoff, 0.0f, 22050.0f), kCutoffX, cutoffY, 3);
  const float resonance = ClampF(v.resonance, 0.0f, 1.0f);
  p.stageQ = resonance * 6.0f / std::sqrt(float(p.filterStages)) + 0.5f;
  p.resonanceCompensation = resonance * resonance * float(p.filterStages);
  p.keytrack = ClampF(v.keytrack, -1.0f, 1.0f);
  p.filterDistortion = ClampF(v.filterDistortion, 0.0f, 4.0f);
  p.distortionType = ClampI(v.distortionType, 0, 7);
  p.ampAttack = Keep(v.ampAttack, p.ampAttack);
  p.ampDecay = Keep(v.ampDecay, p.ampDecay);
  p.ampSustain = ClampF(v.ampSustain, 0.0f, 1.0f);
  p.ampRelease = Keep(v.ampRelease, p.ampRelease);
  p.ampVelocity = ClampF(v.ampVelocity, 0.0f, 1.0f);
  const float level = ClampF(v.ampLevel, 0.0f, 2.0f);
  p.ampLevel = level <= 1.0f ? level * level : level;
  p.velocity[kVelocityAmp].curve = ClampF(v.ampVelocityCurve, 0.5f, 2.0f);
  p.ampShape = ClampI(v.ampShape, 0, 1);
  for (int i = 0; i < 11; ++i) {
    VelocityPair& pair = p.velocity[kVelocityOsc1Pitch + i];
    pair.amount = Keep(v.velocity[i].amount, pair.amount);
    pair.curve = ClampF(v.velocity[i].curve, 0.5f, 2.0f);
  }
  p.dcSuppression = v.dcSuppression;
  for (int i = 0; i < 3; ++i) p.reserved[i] = v.reserved[i];

  // 1. Engine state.
  freezeCapture_ = freezeCapture;
  freezeBypass_ = freezeBypass;
  gainTarget_ = std::pow(10.0f, gainDb * 0.05f);

  // 2. A change between polyphonic and mono ends every note first.
  if (voiceMode != manager_->MonoMode()) {
    manager_->AllNotesOff();
    manager_->SetMonoMode(voiceMode);
  }

  // 3. The gain envelope of the pitch quantiser.
  const float trackerRate = tracker_->SampleRate();
  auto coefficient = [trackerRate](float ms) {
    return float(DecayCoefficient(std::max(double(ms) * double(trackerRate) / 1000.0, 1.0), 1.0, 0.001));
  };
  tracker_->SetEnvelopeCoefficients(coefficient(p.pitchQAttack), coefficient(p.pitchQRelease));

  // 4. Pitch bend and tuning.
  UpdatePitchFactor();

  // 5. A new pitch-quantiser mode starts from empty buffers.
  if (pitchQMode != pitchQMode_) {
    tracker_->ClearBuffers();
    pitchQMode_ = pitchQMode;
    if (pitchQMode == 1) {
      for (int i = 0; i < 128; ++i) modeOneTargets_[std::size_t(i)] = NoteToFrequency(i, p.tuning);
      tracker_->SetTargetFrequencies(modeOneTargets_.data(), 128);
      tracker_->SetDelayedGain(1.0f);
      tracker_->SetHeldGain(1.0f);
    }
    latency_ = pitchQMode != 0 ? tracker_->AnalysisSize() : 0;
  }

  // 6. Targets in any octave, or exactly.
  tracker_->SetOctaveEquivalence(octaveEquivalence != 0);
  return &latency_;
}

}  // namespace Qor::Synth
