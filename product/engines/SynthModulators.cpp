/*
 * Turns modulation sources into numbers a voice uses: a pitch ratio for each of four slots and FM
 * values for the first two. VoiceModulators picks a generator by the slot's source, reads it and
 * scales the result by the slot's amount and the depth from ComputeVelocityValues. Evaluate
 * handles one sample and relies on Step to move the LFOs and AD envelopes on; EvaluateRun does
 * both for a run of samples. The mono LFO is rendered in blocks and may put off its samples until
 * FillPending. Configuration turns milliseconds into per-sample steps or coefficients, so the
 * generators do little work per sample.
 */
#include "product/engines/SynthModulators.h"

#include <cmath>

#include "product/engines/SynthContent.h"
#include "product/engines/SynthMath.h"

namespace Qor::Synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// NaN fails both comparisons and comes back unchanged.
inline float Clamp1(float x) noexcept { return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x); }

// Samples in ms at the given rate, rounded to the nearest integer; 0 for NaN or negatives.
inline int SamplesOf(float ms, double sampleRate) noexcept {
  const double n = double(ms) * sampleRate / 1000.0;
  // Written as a negated test so that NaN lands here too. Times under half a sample round to 0
  // further down: 0.01 ms at 48000 Hz is 0.48 samples.
  if (!(n > 0.0)) return 0;
  // The cap keeps the rounded value within int.
  if (n > 2.0e9) return 2000000000;
  return int(std::lround(n));
}

// Length in samples of ms, at least one sample.
inline double AtLeastOneSample(double ms, double sampleRate) noexcept {
  // The result keeps its fraction, unlike SamplesOf. The floor of 1 keeps the divisions by it
  // finite, and fmax returns the 1 when ms is NaN.
  return std::fmax(ms * sampleRate / 1000.0, 1.0);
}

}  // namespace

// ---- VoiceLfo ----

VoiceLfo::VoiceLfo(double sampleRate) noexcept : sampleRate_(sampleRate) {}

void VoiceLfo::SetRate(double hz) noexcept {
  if (hz == rate_) return;  // set per sample, mostly to the same rate
  rate_ = hz;
  // Radians per sample. The phase is untouched, so a rate change bends the wave without a jump.
  increment_ = hz / sampleRate_ * kTwoPi;
}

// Restarts the phase and the fade but keeps the rate. A fade time of 0 gives an increment of 1, a
// fade of a single step.
void VoiceLfo::Reset(float fadeInMs) noexcept {
  phase_ = 0.0;
  fade_ = 0.0f;
  fadeIncrement_ = 1.0 / AtLeastOneSample(fadeInMs, sampleRate_);
}

void VoiceLfo::Advance(int m) noexcept {
  // phase + 0 is the phase itself and the fade is held at 1.
  if (increment_ == 0.0 && !(fade_ < 1.0f)) return;
  // Stepping one at a time, instead of adding m increments at once, accumulates the same rounding
  // as per-sample calls.
  for (int i = 0; i < m; ++i) Step();
}

// ---- MonoLfo ----

MonoLfo::MonoLfo(double sampleRate) noexcept : sampleRate_(sampleRate) {}

// Acts from the next Render on: a block already rendered, or left pending with its own saved
// increment, keeps the old rate.
void MonoLfo::SetRate(double hz) noexcept {
  rate_ = hz;
  increment_ = hz / sampleRate_ * kTwoPi;
}

// Grows the storage ahead of time so that Render need not allocate. It can throw, and it leaves
// capacity_ alone, since nothing has been rendered yet.
void MonoLfo::Reserve(int n) {
  if (n > 0 && std::size_t(n) > storage_.size()) storage_.resize(std::size_t(n), 0.0f);
}

void MonoLfo::Render(int n, bool fill) noexcept {
  if (n <= 0) return;
  // An earlier block that was never read is dropped here; phase_ and fade_ already moved past it.
  pending_ = 0;
  if (n > capacity_) {
    // Only a block longer than anything reserved allocates here.
    if (std::size_t(n) > storage_.size()) {
      try {
        storage_.resize(std::size_t(n), 0.0f);
      } catch (...) {
        // A failed resize leaves the storage as it was, so the block shrinks to what fits instead
        // of writing past the end.
        n = int(storage_.size());
      }
    }
    capacity_ = n;
  }
  if (!fill) {
    // Saves the block's starting state for FillPending. The fade increment is not saved but read
    // at fill time, so it must stay the same until then.
    pending_ = n;
    pendingPhase_ = phase_;
    pendingIncrement_ = increment_;
    pendingFade_ = fade_;
    // A still, faded-in LFO (one whose rate was never set) stays as it is.
    if (increment_ == 0.0 && fade_ == 1.0f) return;
    // Advances exactly as the filling loop does, so the next block starts from the same state
    // whether or not this one was read.
    for (int i = 0; i < n; ++i) {
      phase_ = WrapPhase(phase_ + increment_);
      fade_ = float(std::fmin(double(fade_) + fadeIncrement_, 1.0));
    }
    return;
  }
  float* out = storage_.data();
  for (int i = 0; i < n; ++i) {
    // The sample is taken before the phase moves. The fade counts twice, which makes it a square
    // curve: halfway through, the gain is 0.25.
    out[i] = Clamp1(SineLookup(float(phase_))) * fade_ * fade_;
    phase_ = WrapPhase(phase_ + increment_);
    fade_ = float(std::fmin(double(fade_) + fadeIncrement_, 1.0));
  }
}

// Works on local copies because phase_ and fade_ already stand at the end of the block.
void MonoLfo::FillPending() noexcept {
  // The same steps as a filling Render from the state the block started from.
  double phase = pendingPhase_;
  float fade = pendingFade_;
  float* out = storage_.data();
  for (int i = 0; i < pending_; ++i) {
    out[i] = Clamp1(SineLookup(float(phase))) * fade * fade;
    phase = WrapPhase(phase + pendingIncrement_);
    fade = float(std::fmin(double(fade) + fadeIncrement_, 1.0));
  }
  // Makes a further call do nothing, so several voices can ask for the same block.
  pending_ = 0;
}

// Positions outside the buffer hold its first or last entry. A pending block must be filled first,
// or this reads older contents.
float MonoLfo::At(int u) const noexcept {
  if (capacity_ <= 0) return 0.0f;
  if (u < 0) u = 0;
  return storage_[std::size_t(u < capacity_ ? u : capacity_ - 1)];
}

// ---- AdEnvelope ----

AdEnvelope::AdEnvelope(double sampleRate) noexcept : sampleRate_(sampleRate) {}

// Stage 0 is the attack and stage 1 the decay. The start value is the floor that Step enforces.
void AdEnvelope::Reset() noexcept {
  stage_ = 0;
  value_ = 0.001f;
}

// Steps for a full travel of 1: 10 ms at 48000 Hz is 480 samples, or about 0.00208 per sample.
void AdEnvelope::SetTimes(float attackMs, float decayMs) noexcept {
  attackStep_ = float(1.0 / AtLeastOneSample(attackMs, sampleRate_));
  decayStep_ = float(1.0 / AtLeastOneSample(decayMs, sampleRate_));
}

void AdEnvelope::Step() noexcept {
  if (stage_ == 0) {
    value_ += attackStep_;
    if (value_ >= 1.0f) {
      // Landing on exactly 1 drops the overshoot, so the decay has the same length whatever the
      // attack step.
      value_ = 1.0f;
      stage_ = 1;
    }
  } else {
    value_ -= decayStep_;
  }
  if (value_ < 0.001f) value_ = 0.001f;
}

void AdEnvelope::Advance(int m) noexcept {
  for (int i = 0; i < m; ++i) {
    // At the floor while decaying, a step takes it below the floor (or leaves it) and the floor
    // is restored: nothing changes any more.
    if (stage_ == 1 && value_ == 0.001f) return;
    Step();
  }
}

// Only the reading is curved; value_ itself moves in straight lines. A value of 0.25 reads 0.5 in
// the attack, and 0.5 reads 0.0625 in the decay. Both curves give 1 at the peak, so the change of
// stage makes no jump.
float AdEnvelope::Output() const noexcept {
  if (linear_) return value_;
  if (stage_ == 0) return std::sqrt(value_);
  const float sq = value_ * value_;
  return sq * sq;
}

// ---- Follower ----

Follower::Follower(double sampleRate) noexcept : sampleRate_(sampleRate) {}

void Follower::SetTimes(float attackMs, float decayMs) noexcept {
  // Called per sample with the same times: nothing to do unless they changed.
  if (attackMs == lastAttackMs_ && decayMs == lastDecayMs_) return;
  lastAttackMs_ = attackMs;
  lastDecayMs_ = decayMs;
  const int na = SamplesOf(attackMs, sampleRate_);
  // Coefficients depend on the rounded count alone, so a small change of time costs nothing more:
  // at 48000 Hz, 10 ms and 10.005 ms are both 480 samples.
  if (na != attackCount_) {
    // A count of 0 skips DecayCoefficient and leaves coefficient 0 and factor 1.
    attack_ = na == 0 ? 0.0 : Synth::DecayCoefficient(na, 1.0, 0.001);
    attackFactor_ = 1.0 / (attack_ + 1.0);
    attackCount_ = na;
  }
  const int nd = SamplesOf(decayMs, sampleRate_);
  if (nd != decayCount_) {
    decay_ = nd == 0 ? 0.0 : Synth::DecayCoefficient(nd, 1.0, 0.001);
    decayFactor_ = 1.0 / (decay_ + 1.0);
    decayCount_ = nd;
  }
}

// ---- AmpEnvelope ----

AmpEnvelope::AmpEnvelope(double sampleRate, bool exponential) noexcept
    : sampleRate_(sampleRate), exponential_(exponential) {}

void AmpEnvelope::Reset() noexcept {
  stage_ = 0;
  released_ = false;
}

void AmpEnvelope::Configure(float attackMs, float decayMs, float sustain, float releaseMs) noexcept {
  sustain_ = sustain;
  if (exponential_) {
    kAttack_ = Synth::DecayCoefficient(AtLeastOneSample(attackMs, sampleRate_), 1.0, 0.001);
    kDecay_ = Synth::DecayCoefficient(AtLeastOneSample(decayMs, sampleRate_), 1.0, 0.001);
    kRelease_ = Synth::DecayCoefficient(AtLeastOneSample(releaseMs, sampleRate_), 1.0, 0.001);
    attackFactor_ = 1.0 / (kAttack_ + 1.0);
    decayFactor_ = 1.0 / (kDecay_ + 1.0);
    // Moving towards 0 with (k * y + 0) / (k + 1) is a plain multiplication by this ratio.
    releaseRatio_ = kRelease_ / (kRelease_ + 1.0);
  } else {
    attackStep_ = 1.0 / AtLeastOneSample(attackMs, sampleRate_);
    // The decay covers only the way from 1 to the sustain level: sustain 0.5 over 100 samples
    // steps by 0.005, and sustain 1 does not move.
    decayStep_ = (1.0 - double(sustain)) / AtLeastOneSample(decayMs, sampleRate_);
    // The lower bound keeps the step above zero however long the release, at most a million steps
    // for a full travel.
    releaseBaseStep_ = std::fmax(1.0 / AtLeastOneSample(releaseMs, sampleRate_), 0.000001);
    // Replaces a step that Release has scaled, so Release has to follow Configure for the scaling
    // to hold.
    releaseStep_ = releaseBaseStep_;
  }
}

void AmpEnvelope::Release() noexcept {
  // The step is scaled from the configured one, so a second release (note off, then pedal up)
  // does not slow the release down again.
  releaseStep_ = releaseBaseStep_ * peak_;
  released_ = true;
  stage_ = 1;
}

// ---- Smoother ----

Smoother::Smoother(double sampleRate) noexcept
    : k_(Synth::DecayCoefficient(std::fmax(std::round(sampleRate * 0.1), 1.0), 1.0, 0.001)),
      factor_(1.0 / (k_ + 1.0)) {}

// The first call jumps to the target, so nothing glides in from the initial value. Later calls
// close 1 / (k + 1) of the gap: with k = 3, going from 0 to 1 gives 0.25, then 0.4375.
float Smoother::Step(float target) noexcept {
  if (!started_) {
    started_ = true;
    value_ = target;
  } else if (value_ != target) {
    value_ = float((k_ * double(value_) + double(target)) * factor_);
  }
  return value_;
}

// ---- velocity ----

VelocityValues ComputeVelocityValues(const ParSet& p, float v) noexcept {
  auto curve = [&](int target, float x) { return VelocityCurve(x, p.velocity[target].curve); };
  auto amount = [&](int target) { return p.velocity[target].amount; };
  VelocityValues out;
  // An amount of 0 gives exponent 0 and ratio 1. Full curve and amount shift the pitch by one
  // octave.
  out.osc1PitchRatio = Exp2Lookup(curve(kVelocityOsc1Pitch, v) * amount(kVelocityOsc1Pitch));
  out.osc2PitchRatio = Exp2Lookup(curve(kVelocityOsc2Pitch, v) * amount(kVelocityOsc2Pitch));
  // The factor 10 spans ten octaves: curve 0.5 at amount 1 gives 2^5 = 32.
  out.cutoffRatio = Exp2Lookup(curve(kVelocityCutoff, v) * amount(kVelocityCutoff) * 10.0f);
  // Blends between no velocity effect and the full curve: amount 0 gives depth 1, and amount 0.5
  // with curve 0.2 gives 0.1 + 0.5 = 0.6.
  out.depth[0] = curve(kVelocityMod1, v) * amount(kVelocityMod1) + (1.0f - amount(kVelocityMod1));
  out.depth[1] = curve(kVelocityMod2, v) * amount(kVelocityMod2) + (1.0f - amount(kVelocityMod2));
  out.fmTerm[0] = curve(kVelocityFm1, v) * amount(kVelocityFm1);
  out.fmTerm[1] = curve(kVelocityFm2, v) * amount(kVelocityFm2);
  // The targets below see the squared velocity, so 0.5 enters their curves as 0.25. Slots 3 and 4
  // therefore respond differently from slots 1 and 2.
  const float v2 = v * v;
  out.blendTerm = curve(kVelocityBlend, v2) * amount(kVelocityBlend);
  out.distortionTerm = curve(kVelocityDistortion, v2) * amount(kVelocityDistortion);
  out.depth[2] = curve(kVelocityMod3, v2) * amount(kVelocityMod3) + (1.0f - amount(kVelocityMod3));
  out.depth[3] = curve(kVelocityMod4, v2) * amount(kVelocityMod4) + (1.0f - amount(kVelocityMod4));
  // Stored without its amount, which the reader of this value has to apply.
  out.ampVelocity = curve(kVelocityAmp, v2);
  return out;
}

// ---- VoiceModulators ----

VoiceModulators::VoiceModulators(double sr) noexcept
    : lfo_{VoiceLfo(sr), VoiceLfo(sr), VoiceLfo(sr), VoiceLfo(sr)},
      ad_{AdEnvelope(sr), AdEnvelope(sr), AdEnvelope(sr), AdEnvelope(sr)},
      zeroCrossing_{Follower(sr), Follower(sr), Follower(sr), Follower(sr)},
      envelope_{Follower(sr), Follower(sr), Follower(sr), Follower(sr)} {}

void VoiceModulators::Reset(const ParSet& p) noexcept {
  for (int s = 0; s < 4; ++s) {
    // value2 is the LFO's fade-in here, and the attack time when the slot's source is a follower
    // or the AD envelope.
    lfo_[s].Reset(p.slotTimes[s].value2);
    ad_[s].Reset();
    ad_[s].SetLinear(p.adShape[s] == 0);
  }
}

// Reads the LFOs and AD envelopes without moving them, so the caller steps once after each sample.
// Followers take their input here and have no part in Step.
void VoiceModulators::Evaluate(const ParSet& p, SynthContent& content, const VelocityValues& velocity, int u,
                               double frequency, double bendRatio, ModulationOutputs& out) noexcept {
  const int trackLength = content.TrackLength();
  // Outside the track the followers are fed 0 instead of reading out of bounds.
  const bool inTrack = u >= 0 && u < trackLength;
  for (int s = 0; s < 4; ++s) {
    const ModulatorSlot& slot = p.slots[s];
    const ModulatorTimes& times = p.slotTimes[s];
    float x = 0.0f;
    bool pitch = true;
    switch (slot.source) {
      case kSourceLfoPoly:
        lfo_[s].SetRate(slot.value1);
        x = lfo_[s].Output();
        break;
      case kSourceLfoMono:
        // The fill must come before At. The rate set next belongs to the following block.
        content.Lfo(s).Fill();
        content.Lfo(s).SetRate(slot.value1);
        x = content.Lfo(s).At(u);
        break;
      case kSourceZeroCrossing:
        zeroCrossing_[s].SetTimes(times.value2, times.value3);
        x = zeroCrossing_[s].Process(inTrack ? content.ZeroCrossingTrack()[u] : 0.0f);
        break;
      case kSourceEnvelopeFollower:
        envelope_[s].SetTimes(times.value2, times.value3);
        x = envelope_[s].Process(inTrack ? content.EnvelopeTrack()[u] : 0.0f);
        break;
      case kSourceAdEnvelope:
        ad_[s].SetTimes(times.value2, times.value3);
        x = ad_[s].Output();
        break;
      case kSourceDecayEnvelope:
        // Attack 0 becomes one step of size 1: the first read still sees the floor, and the first
        // step reaches the peak.
        ad_[s].SetTimes(0.0f, times.value3);
        x = ad_[s].Output();
        break;
      default:
        pitch = false;
        break;
    }
    // Only slots 0 and 1 have an FM output. In slots 2 and 3 this source leaves pitch false and
    // gives ratio 1.
    if (slot.source == kSourceFm && s < 2) {
      // Oscillators read wave sets here, whose FM index scale is 10.
      constexpr float q = 10.0f;
      lfo_[s].SetRate(frequency * bendRatio * double(slot.value1));
      const float total = 8.0f * velocity.fmTerm[s] + slot.value0;
      // The index is scaled by q and capped: a total of 5 gives 0.5, a total of 12 gives 0.8.
      // Negative or NaN totals give 0.
      const float amplitude = total >= 0.0f ? std::fmin(8.0f / q, total / q) : 0.0f;
      out.fm[s] = lfo_[s].Output() * amplitude;
      out.ratio[s] = 1.0f;
      continue;
    }
    if (s < 2) out.fm[s] = 0.0f;
    // value0 is in cents: x = 0.5 with value0 = 1200 and depth 1 is half an octave, a ratio of
    // about 1.414.
    out.ratio[s] = pitch ? Exp2Lookup(x * slot.value0 * velocity.depth[s] * (1.0f / 1200.0f)) : 1.0f;
  }
}

// Gives what m rounds of Evaluate and Step would, but slot by slot. That order works because each
// slot has its own generators. The caller must not call Step for these samples as well.
__attribute__((flatten)) void VoiceModulators::EvaluateRun(const ParSet& p, SynthContent& content,
                                                           const VelocityValues& velocity, int u0,
                                                           bool advanceU, const float* frequency,
                                                           double bendRatio, int m,
                                                           ModulationRun& out) noexcept {
  const int trackLength = content.TrackLength();
  // With advanceU false the whole run reads the one position u0.
  const int du = advanceU ? 1 : 0;
  for (int s = 0; s < 4; ++s) {
    const ModulatorSlot& slot = p.slots[s];
    const ModulatorTimes& times = p.slotTimes[s];
    float* ratio = out.ratio[s];
    float* fm = s < 2 ? out.fm[s] : nullptr;
    VoiceLfo& lfo = lfo_[s];
    AdEnvelope& ad = ad_[s];
    const float depth = velocity.depth[s];
    const float value0 = slot.value0;
    auto pitchRatio = [&](float x) { return Exp2Lookup(x * value0 * depth * (1.0f / 1200.0f)); };
    // Record which generators the switch has already stepped, so that the end of the loop moves
    // the others exactly once.
    bool lfoRead = false, adRead = false;
    switch (slot.source) {
      case kSourceLfoPoly:
        lfo.SetRate(slot.value1);
        for (int j = 0; j < m; ++j) {
          ratio[j] = pitchRatio(lfo.Output());
          lfo.Step();
        }
        lfoRead = true;
        break;
      case kSourceLfoMono: {
        MonoLfo& mono = content.Lfo(s);
        mono.Fill();
        mono.SetRate(slot.value1);
        for (int j = 0; j < m; ++j) ratio[j] = pitchRatio(mono.At(u0 + j * du));
        break;
      }
      case kSourceZeroCrossing:
      case kSourceEnvelopeFollower: {
        const bool zero = slot.source == kSourceZeroCrossing;
        Follower& follower = zero ? zeroCrossing_[s] : envelope_[s];
        const float* track = zero ? content.ZeroCrossingTrack() : content.EnvelopeTrack();
        follower.SetTimes(times.value2, times.value3);
        for (int j = 0; j < m; ++j) {
          const int u = u0 + j * du;
          ratio[j] = pitchRatio(follower.Process(u >= 0 && u < trackLength ? track[u] : 0.0f));
        }
        break;
      }
      case kSourceAdEnvelope:
      case kSourceDecayEnvelope:
        ad.SetTimes(slot.source == kSourceAdEnvelope ? times.value2 : 0.0f, times.value3);
        for (int j = 0; j < m; ++j) {
          ratio[j] = pitchRatio(ad.Output());
          ad.Step();
        }
        adRead = true;
        break;
      case kSourceFm:
        if (fm) {
          constexpr float q = 10.0f;
          const float total = 8.0f * velocity.fmTerm[s] + slot.value0;
          const float amplitude = total >= 0.0f ? std::fmin(8.0f / q, total / q) : 0.0f;
          for (int j = 0; j < m; ++j) {
            // The rate goes in before the step, so each sample's phase advance follows that
            // sample's own frequency.
            lfo.SetRate(double(frequency[j]) * bendRatio * double(slot.value1));
            fm[j] = lfo.Output() * amplitude;
            ratio[j] = 1.0f;
            lfo.Step();
          }
          lfoRead = true;
          fm = nullptr;  // written
          break;
        }
        [[fallthrough]];
      default:
        for (int j = 0; j < m; ++j) ratio[j] = 1.0f;
        break;
    }
    if (fm)
      for (int j = 0; j < m; ++j) fm[j] = 0.0f;
    // Unread generators move on too, so a slot that changes its source mid-note finds them where
    // per-sample stepping would have left them.
    if (!lfoRead) lfo.Advance(m);
    if (!adRead) ad.Advance(m);
  }
}

// Moves both generators of each slot whatever its source, keeping unused ones in time.
void VoiceModulators::Step() noexcept {
  for (int s = 0; s < 4; ++s) {
    lfo_[s].Step();
    ad_[s].Step();
  }
}

}  // namespace Qor::Synth
