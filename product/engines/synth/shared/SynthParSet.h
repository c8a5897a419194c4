// Every setting of the carrier synthesizer in one record, shared by reference count between
// the voice manager, its voice slots and its voices. Written and read on the audio thread.
#pragma once

#include <cstdint>

namespace Qor::Synth {

// Modulator source codes of ModulatorSlot::source.
enum ModulatorSource : int {
  kSourceNone = 0,
  kSourceLfoPoly = 1,
  kSourceLfoMono = 2,
  kSourceZeroCrossing = 3,
  kSourceEnvelopeFollower = 4,
  kSourceAdEnvelope = 5,
  kSourceDecayEnvelope = 6,
  kSourceFm = 7,
};

// Order of ParSet::velocity.
enum VelocityTarget : int {
  kVelocityAmp = 0,
  kVelocityOsc1Pitch,
  kVelocityOsc2Pitch,
  kVelocityMod1,
  kVelocityMod2,
  kVelocityFm1,
  kVelocityFm2,
  kVelocityBlend,
  kVelocityDistortion,
  kVelocityCutoff,
  kVelocityMod3,
  kVelocityMod4,
  kVelocityTargetCount
};

struct ModulatorSlot {
  std::int32_t source = kSourceNone;
  float value0 = 0.0f;  // depth in cents, or FM index
  float value1 = 0.0f;  // rate in Hz, or FM ratio
};

struct ModulatorTimes {
  float value2 = 0.0f;  // attack or LFO fade-in, ms
  float value3 = 0.0f;  // decay, ms
};

struct VelocityPair {
  float amount = 0.0f;
  float curve = 1.0f;  // VelocityCurve exponent: 2 EXP, 1 LIN, 0.5 LOG
};

class ParSet {
 public:
  ParSet() = default;
  virtual ~ParSet() = default;
  ParSet(const ParSet&) = delete;
  ParSet& operator=(const ParSet&) = delete;

  // Called with the block's sample count after every block; does nothing here.
  virtual void BlockDone(int /*samples*/) noexcept {}

  void Retain() noexcept { ++m_refCount; }
  // Gives one reference back; going below zero prints "error releasing parset" and goes on.
  void Release() noexcept;
  int RefCount() const noexcept { return m_refCount; }

  float panWidth = 1.0f;           // -1..1
  float glideCoefficient = 0.0f;   // one-pole coefficient of the glide
  std::int32_t tableQuality = 0;   // 1: interpolate between note tables
  float antiAliasingRatio = 1.0f;  // multiplies the frequency that chooses the table
  float noiseShaping = 1.0f;       // high-frequency emphasis of the output
  std::int32_t filterStages = 4;   // 1..4
  std::int32_t cluster = 0;        // unison spaced by a fixed interval
  std::int32_t unisonCount = 0;    // 0..8 extra unison pairs
  float detune = 0.0f;             // cents -100..100
  float spread = 0.0f;             // cents 0..1200
  std::int32_t keySyncMode = 0;    // -1..1
  std::int32_t osc1Shape = 0;      // wave-set index
  std::int32_t osc2Shape = 0;
  std::int32_t dcSuppression = 0;
  std::uint8_t sync = 0;      // osc 1 hard-syncs osc 2
  std::uint8_t tracking = 0;  // always 0
  std::uint8_t keySyncReseed = 0;
  std::int32_t mixMode = 0;  // 0 cross-fade, 1 ring A, 2 ring B
  ModulatorSlot slots[4];
  ModulatorTimes slotTimes[4];
  float osc1Ratio = 1.0028922878693671f;  // 2^(1/240)
  float osc2Ratio = 1.4939860391785615f;  // 2^(139/240)
  float osc1Gain = 1.0f;
  float osc2Gain = 1.0f;
  float tuning = 440.0f;            // Hz of A4, 400..500
  float pitchBendRange = 0.0f;      // semitones 0..24
  std::int32_t distortionType = 0;  // 0..7
  float filterDistortion = 0.0f;    // 0..4
  float cutoff = 22050.0f;          // Hz
  float stageQ = 0.0f;
  float resonanceCompensation = 0.0f;  // resonance^2 * stages
  float keytrack = 0.0f;               // -1..1
  float ampAttack = 10.0f;             // ms
  float ampDecay = 0.0f;               // ms
  float ampSustain = 1.0f;             // 0..1
  float ampRelease = 100.0f;           // ms
  float ampVelocity = 1.0f;            // 0..1
  float ampLevel = 1.0f;
  VelocityPair velocity[kVelocityTargetCount];
  float pitchQAttack = 0.0f;   // ms
  float pitchQRelease = 0.0f;  // ms
  float pitchQVelocityAmount = 0.0f;
  float pitchQVelocityCurve = 1.0f;
  float phaseOffset = 0.0f;                // radians 0..2pi
  std::int32_t adShape[4] = {1, 1, 1, 1};  // 1 exponential, 0 linear
  std::int32_t ampShape = 1;               // 1 exponential, 0 linear
  float reserved[3] = {0.0f, 0.0f, 0.0f};  // taken from the last three parameters, read by nothing

 private:
  int m_refCount = 0;
};

}  // namespace Qor::Synth
