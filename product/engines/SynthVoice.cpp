/*
 * Renders one synthesizer voice: two wavetable oscillators per unison entry are mixed or ring
 * modulated, distorted and panned, then the stereo sum is filtered, soft clipped and added to the
 * caller's buffers. Reset prepares a new note, Start gives it pitch and velocity, and Render then
 * produces samples until the envelope or a kill fade ends the voice. Many values are smoothed per
 * sample by the same one-pole step, x = (k * x + target) / (k + 1). The filter chain runs up to
 * four biquads in series and shares one set of coefficients while their smoothing states are
 * identical.
 */
#include "product/engines/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "product/engines/SynthWaveTable.h"

namespace Qor::Synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A NaN fails both comparisons and comes back unchanged.
inline float Clamp(float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }
inline float Clamp1(float x) noexcept { return Clamp(x, -1.0f, 1.0f); }

// x above 1 becomes 2 - 1/x, below -1 becomes -2 - 1/x.
inline float SoftClip(float x) noexcept {
  // Value and slope both meet the straight part at 1, and the result stays below 2: an input of 2
  // gives 1.5.
  if (x > 1.0f) return 2.0f - 1.0f / x;
  if (x < -1.0f) return -2.0f - 1.0f / x;
  return x;
}

// Cube root from the bit pattern: a third of the exponent, close enough for a ring mix.
inline float FastCbrt(float x) noexcept {
  // Needs x >= 0, since the division would drag a sign bit into the exponent. An input of 8 gives
  // about 1.96. Zero gives a tiny positive number instead of 0, so the caller multiplies by a sign
  // that is 0 in that case.
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = bits / 3u + 709921077u;
  float y;
  std::memcpy(&y, &bits, sizeof y);
  return y;
}

// The numbers are the values of the distortionType parameter, which Render clamps to 0..7 before
// use.
enum DistortionType : int {
  kNone = 0,
  kWaveFold = 1,
  kHarmonic = 2,
  kOdd = 3,
  kEven = 4,
  kChebyshev = 5,
  kStaircase = 6,
  kHardClip = 7,
};

// The stateless shapers (wave-fold keeps a state per unison entry and is handled apart).
inline float Shape(int type, float x, float drive) noexcept {
  switch (type) {
    // Lopsided on purpose of the formula: a fourth power above zero and a fourth root below it.
    // 0.5 gives 0.078, while -0.0625 gives -0.625.
    case kHarmonic:
      if (x > 1.0f) return 1.25f;
      if (x > 0.0f) {
        const float x2 = x * x;
        return 1.25f * x2 * x2;
      }
      if (x > -1.0f) return -1.25f * std::sqrt(std::sqrt(-x));
      return -1.25f;
    case kOdd:
      return std::tanh(4.0f * x) * 1.5f;
    // Equals 0.8 * (b^4 + b), so an input of 1 gives 1.6 and -1 gives 0.
    case kEven: {
      const float b = Clamp1(x);
      return 0.8f * (b * b * b + 1.0f) * b;
    }
    case kChebyshev: {
      const float b = Clamp1(x);
      return 4.0f * b * b * b - 2.0f * b;
    }
    // Steps are 0.25 wide and 0.5 high; a drive above 1 scales both. An input of 1.3 gives 2.5
    // without drive and 2 at a drive of 2.
    case kStaircase:
      if (drive > 1.0f) return 0.5f * std::trunc(4.0f * x / drive) * drive;
      return 0.5f * std::trunc(4.0f * x);
    case kHardClip:
      return Clamp(x, -0.75f, 0.75f) * 2.25f;
    default:
      return x;
  }
}

}  // namespace

// ---- FilterStage ----

FilterStage::FilterStage(double sampleRate, float cutoff, float q, bool setCurrent) noexcept
    : rate_(float(sampleRate)),
      r_(float(sampleRate / 44100.0)),
      k_(100.0f * r_),
      factor_(1.0f / (100.0f * r_ + 1.0f)),
      radiansPerHz_(float(kTwoPi / sampleRate)),
      damp_(180.0f * r_ / (180.0f * r_ + 1.0f)),
      targetCutoff_(cutoff),
      targetQ_(q),
      counterLimit_(int(32.0f * r_)) {
  // Without setCurrent the arguments are only targets, and no coefficients are computed here.
  if (setCurrent) {
    currentCutoff_ = cutoff;
    currentQ_ = q;
    ComputeCoefficients();
  }
}

void FilterStage::SetTargets(float cutoff, float q) noexcept {
  if (cutoff != targetCutoff_ || q != targetQ_) settled_ = false;
  targetCutoff_ = cutoff;
  targetQ_ = q;
  // A current cutoff of -1 marks a stage that has no value yet: it jumps to its first targets
  // instead of gliding there.
  if (currentCutoff_ == -1.0f) {
    currentCutoff_ = cutoff;
    currentQ_ = q;
    ComputeCoefficients();
  }
}

// Smoothing for a stage used on its own. Only the output history is damped, because that is where
// the resonance rings; a second history filtered with the same coefficients can be passed along.
void FilterStage::Step(BiquadHistory* other) noexcept {
  if (Advance()) {
    history_.y1 *= damp_;
    history_.y2 *= damp_;
    if (other) {
      other->y1 *= damp_;
      other->y2 *= damp_;
    }
  }
}

// Moves cutoff and Q one sample closer to their targets and returns whether the caller must damp
// its histories. The damping is left to the caller because one stage's coefficients may serve
// several histories.
bool FilterStage::Advance() noexcept {
  bool damp = false;
  if (!settled_) {
    // A large fall toward a very low cutoff lets the resonant state bleed off first.
    damp = std::fabs(currentCutoff_ - targetCutoff_) > 10.0f && targetCutoff_ < 50.0f;
    // With k_ = 100, a glide from 1000 to 2000 first reaches (100 * 1000 + 2000) / 101 = 1009.9.
    currentCutoff_ = (k_ * currentCutoff_ + targetCutoff_) * factor_;
    currentQ_ = (k_ * currentQ_ + targetQ_) * factor_;
    // Within a few units in the last place the glide is over: take the target and stop.
    if (std::fabs(currentCutoff_ - targetCutoff_) <= 1e-6f * std::fabs(targetCutoff_) &&
        std::fabs(currentQ_ - targetQ_) <= 1e-6f * std::fabs(targetQ_)) {
      // Landing exactly on the target lets later calls skip the glide, and lets stages that arrive
      // separately compare equal in SameSmoothing.
      currentCutoff_ = targetCutoff_;
      currentQ_ = targetQ_;
      settled_ = true;
    }
  }
  // Coefficients are refreshed only when the counter is 0 and a value has moved. At 44.1 kHz the
  // limit is 32, so the counter runs 0..33 and a refresh can come once in 34 samples.
  if (counter_ == 0 && (currentCutoff_ != coefficientCutoff_ || currentQ_ != coefficientQ_))
    ComputeCoefficients();
  if (counter_ > counterLimit_)
    counter_ = 0;
  else
    ++counter_;
  return damp;
}

// True when both stages would go on identically under equal targets, so that one can stand in for
// the other. The comparison is exact, and the filter history is left out because it differs per
// stage. A new smoothing field must be added here too.
bool FilterStage::SameSmoothing(const FilterStage& o) const noexcept {
  return targetCutoff_ == o.targetCutoff_ && currentCutoff_ == o.currentCutoff_ && targetQ_ == o.targetQ_ &&
         currentQ_ == o.currentQ_ && coefficientCutoff_ == o.coefficientCutoff_ &&
         coefficientQ_ == o.coefficientQ_ && settled_ == o.settled_ && counter_ == o.counter_ &&
         b0_ == o.b0_ && b1_ == o.b1_ && b2_ == o.b2_ && a1_ == o.a1_ && a2_ == o.a2_ && rate_ == o.rate_ &&
         k_ == o.k_ && factor_ == o.factor_ && radiansPerHz_ == o.radiansPerHz_ && damp_ == o.damp_ &&
         counterLimit_ == o.counterLimit_;
}

// Takes over everything except the signal history, which belongs to this stage's place in the
// chain.
void FilterStage::FollowSmoothing(const FilterStage& leader) noexcept {
  const BiquadHistory history = history_;
  *this = leader;
  history_ = history;
}

// Low-pass biquad with its coefficients divided by 1 + alpha, giving a gain of 1 at 0 Hz. Q must
// not be 0; FilterChain keeps it at 0.1 or more.
void FilterStage::ComputeCoefficients() noexcept {
  // Remembers what the coefficients were made from, so Advance can tell whether they are stale.
  coefficientCutoff_ = currentCutoff_;
  coefficientQ_ = currentQ_;
  const float w = currentCutoff_ * radiansPerHz_;
  const double s = SineLookup(w);
  const double co = CosineLookup(w);
  const double alpha = s / (2.0 * double(currentQ_));
  const double d = 1.0 / (1.0 + alpha);
  b0_ = d * (1.0 - co) / 2.0;
  b1_ = d * (1.0 - co);
  b2_ = b0_;
  a1_ = -2.0 * co * d;
  a2_ = (1.0 - alpha) * d;
}

// ---- FilterChain ----

FilterChain::FilterChain(double sampleRate) noexcept
    : rate_(float(sampleRate)),
      k_(float(100.0 * sampleRate / 44100.0)),
      factor_(float(1.0 / (100.0 * sampleRate / 44100.0 + 1.0))) {
  for (auto& s : stage_) s = FilterStage(sampleRate, 1000.0f, 1.0f, false);
}

void FilterChain::SetTargets(float cutoff, float q, float term, int stages) noexcept {
  // Called per sample, mostly with the values of the sample before.
  if (cutoff == lastCutoff_ && q == lastQ_ && term == lastTerm_ && stages == lastStages_) return;
  lastCutoff_ = cutoff;
  lastQ_ = q;
  lastTerm_ = term;
  lastStages_ = stages;
  // At 44.1 kHz the cutoff ends up within 10..22040 Hz, clear of both 0 and half the sample rate.
  if (!(cutoff <= rate_ * 0.5f - 10.0f)) cutoff = rate_ * 0.5f - 10.0f;  // also NaN
  if (cutoff < 10.0f) cutoff = 10.0f;
  // The negated test also turns a NaN into 0.1.
  if (!(q >= 0.1f)) q = 0.1f;
  if (q > 100.0f) q = 100.0f;
  stages_ = stages < 1 ? 1 : (stages > 4 ? 4 : stages);
  stage_[0].SetTargets(cutoff, q);
  // Stages 1 to synced_ - 1 are skipped: AdvanceStages copies stage 0 into them before their own
  // values are used again.
  for (int i = synced_ > 1 ? synced_ : 1; i < 4; ++i) stage_[i].SetTargets(cutoff, q);
  // Lowers the level as stages are added: four stages with a term of 0.25 give 0.5. A term of
  // -0.25 would divide by zero, and the target then becomes 1.
  const float t = 1.0f / (1.0f + float(stages_) * term);
  compensationTarget_ = std::isfinite(t) ? t : 1.0f;
}

// Advances the smoothing by one sample. On true only stage 0 has moved, its coefficients serve the
// whole chain and only damped[0] is set. On false each stage in use has moved by itself and has
// its own flag.
bool FilterChain::AdvanceStages(bool* damped) noexcept {
  if (synced_ >= stages_) {
    // Stages left out keep the state they have now.
    for (int i = stages_; i < synced_; ++i) stage_[i].FollowSmoothing(stage_[0]);
    // The copy above has to come first, while stage 0 still holds the values the dropped stages
    // shared. If they return later they glide on from there.
    synced_ = stages_;
    damped[0] = stage_[0].Advance();
    return true;
  }
  // Stages that were sharing have not been advanced themselves, so they catch up with stage 0
  // before all move separately.
  for (int i = 1; i < synced_; ++i) stage_[i].FollowSmoothing(stage_[0]);
  for (int i = 0; i < stages_; ++i) damped[i] = stage_[i].Advance();
  // Counts how many leading stages match again; once that covers the stages in use, the next call
  // takes the cheaper path.
  synced_ = 1;
  while (synced_ < 4 && stage_[synced_].SameSmoothing(stage_[0])) ++synced_;
  return false;
}

float FilterChain::Process(float x) noexcept {
  bool damped[4];
  const bool synced = AdvanceStages(damped);
  double y = x;
  for (int i = 0; i < stages_; ++i) {
    FilterStage& stage = stage_[i];
    const FilterStage& c = synced ? stage_[0] : stage;
    // Damping comes before the filter step, so this sample already uses the reduced history.
    if (damped[synced ? 0 : i]) {
      stage.history_.y1 *= c.damp_;
      stage.history_.y2 *= c.damp_;
    }
    y = c.Filter(y, stage.history_);
  }
  compensation_ = (compensation_ * k_ + compensationTarget_) * factor_;
  return float(y) * compensation_;
}

namespace {

// One biquad step on a stereo pair: the same operations in the same order as one channel.
inline __m128d FilterPair(__m128d x, double* h, __m128d b0, __m128d b1, __m128d b2, __m128d a1, __m128d a2,
                          bool damp, __m128d d) noexcept {
  // h holds four left/right pairs in the order x1, x2, y1, y2 and must be 16-byte aligned for
  // these loads. The old values are in registers before the stores below shift them along.
  const __m128d x1 = _mm_load_pd(h), x2 = _mm_load_pd(h + 2);
  __m128d y1 = _mm_load_pd(h + 4), y2 = _mm_load_pd(h + 6);
  if (damp) {
    y1 = _mm_mul_pd(y1, d);
    y2 = _mm_mul_pd(y2, d);
  }
  __m128d t = _mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1));
  t = _mm_add_pd(t, _mm_mul_pd(b2, x2));
  t = _mm_sub_pd(t, _mm_mul_pd(a1, y1));
  t = _mm_sub_pd(t, _mm_mul_pd(a2, y2));
  _mm_store_pd(h + 2, x1);
  _mm_store_pd(h, x);
  _mm_store_pd(h + 6, y1);
  _mm_store_pd(h + 4, t);
  return t;
}

}  // namespace

void FilterChain::ProcessStereo(float& left, float& right) noexcept {
  bool damped[4];
  // The arguments run from high to low, so left sits in the low lane and right in the high one.
  __m128d y = _mm_set_pd(double(right), double(left));
  if (AdvanceStages(damped)) {
    const FilterStage& c = stage_[0];
    const __m128d b0 = _mm_set1_pd(c.b0_), b1 = _mm_set1_pd(c.b1_), b2 = _mm_set1_pd(c.b2_);
    const __m128d a1 = _mm_set1_pd(c.a1_), a2 = _mm_set1_pd(c.a2_), d = _mm_set1_pd(double(c.damp_));
    // The stereo path keeps its histories in stereo_, apart from the per-stage history_ that
    // Process uses.
    for (int i = 0; i < stages_; ++i) y = FilterPair(y, stereo_[i][0], b0, b1, b2, a1, a2, damped[0], d);
  } else {
    for (int i = 0; i < stages_; ++i) {
      const FilterStage& c = stage_[i];
      y = FilterPair(y, stereo_[i][0], _mm_set1_pd(c.b0_), _mm_set1_pd(c.b1_), _mm_set1_pd(c.b2_),
                     _mm_set1_pd(c.a1_), _mm_set1_pd(c.a2_), damped[i], _mm_set1_pd(double(c.damp_)));
    }
  }
  compensation_ = (compensation_ * k_ + compensationTarget_) * factor_;
  left = float(_mm_cvtsd_f64(y)) * compensation_;
  right = float(_mm_cvtsd_f64(_mm_unpackhi_pd(y, y))) * compensation_;
}

// ---- SynthVoice ----

SynthVoice::SynthVoice(float sampleRate, int channels, const ParSet* parSet, SynthContent* content,
                       SynthRandom* random) noexcept
    : rate_(sampleRate),
      r_(sampleRate / 44100.0f),
      channels_(channels),
      parSet_(parSet),
      content_(content),
      random_(random),
      reader_(parSet->tableQuality ? &LookupTableInterpolated : &LookupTable),
      modulators_(sampleRate),
      amp_(sampleRate, parSet->ampShape != 0),
      osc1Gain_(sampleRate),
      osc2Gain_(sampleRate),
      distortion_(sampleRate) {
  // The ring filters start with their coefficients ready at 500 Hz and Q 4.
  for (int k = 0; k < kUnison; ++k) {
    ringA_[k] = FilterStage(sampleRate, 500.0f, 4.0f, true);
    ringB_[k] = FilterStage(sampleRate, 500.0f, 4.0f, true);
  }
  chain_ = FilterChain(sampleRate);
  // Starting on the targets avoids a ramp at the beginning of the first note.
  ampVelocitySmoothed_ = parSet->ampVelocity;
  ampLevelSmoothed_ = parSet->ampLevel;
  amp_.Configure(parSet->ampAttack, parSet->ampDecay, parSet->ampSustain, parSet->ampRelease);
  ComputeUnisonTables();

  const ParSet& p = *parSet_;
  const int mode = p.keySyncMode;
  const bool reseed = p.keySyncReseed != 0;
  // Scales a random draw to a phase: 16384 becomes pi.
  const double step = kTwoPi / 32768.0;
  if (mode == 0) {
    // phases stay 0
  } else if (mode == 1 && reseed) {
    // The fixed seed makes the start phases repeatable, and both oscillators of an entry share one
    // draw. The generator is passed in, so its sequence restarts for other users as well.
    random_->Seed(0);
    for (int k = 0; k < kUnison; ++k) phase1_[k] = phase2_[k] = double(random_->Next()) * step;
  } else {
    for (int k = 0; k < kUnison; ++k) {
      phase1_[k] = double(random_->Next()) * step;
      phase2_[k] = double(random_->Next()) * step;
    }
  }
  // Entry 0 carries the undetuned pitch and starts at phase 0, except with a unisonCount of 1 or
  // in mode -1.
  if (p.unisonCount != 1 && mode != -1) phase1_[0] = phase2_[0] = 0.0;
  if (RetriggersOnStart()) {
    // retriggerState_ is 1 while fading out, -1 while fading in and 0 when idle. A new voice has
    // nothing to fade out, so it begins with the fade in.
    retriggerState_ = -1;
    retriggerGain_ = 0.0f;
  } else {
    retriggerState_ = 0;
    retriggerGain_ = 1.0f;
  }
}

bool SynthVoice::RetriggersOnStart() const noexcept {
  const int mode = parSet_->keySyncMode;
  return mode == 0 || (mode == 1 && parSet_->keySyncReseed != 0);
}

// Fills the pitch ratio and pan position per unison entry. In the normal layout entries alternate
// around the centre: with c = 3 and a detune of 20 they lie at 0, -5, 10 and -15 cents. In cluster
// mode they stack in one direction, spread cents apart.
void SynthVoice::ComputeUnisonTables() noexcept {
  const ParSet& p = *parSet_;
  const int c = std::clamp(int(p.unisonCount), 0, kUnison - 1);
  for (int b = 0; b < kUnison; ++b) {
    const float s = (b % 2 == 0) ? 1.0f : -1.0f;
    const float cents = p.cluster ? float(b) * p.spread : s * float(b) * p.detune / float(c + 1);
    ratio_[b] = Exp2Lookup(cents / 1200.0f);
    pan_[b] = s;
  }
  // Entry 0 is centred unless there are exactly two entries, which then take opposite sides.
  if (c != 1) pan_[0] = 0.0f;
  for (float& pan : pan_) pan = (pan + 1.0f) * 0.5f;
}

// Render calls this once the retrigger fade has reached silence, so the jump in phase is not
// heard.
void SynthVoice::ResetPhases() noexcept {
  const ParSet& p = *parSet_;
  phase1_[0] = phase2_[0] = 0.0;
  if (p.keySyncMode == 0) {
    for (int k = 1; k < kUnison; ++k) phase1_[k] = phase2_[k] = 0.0;
  } else if (p.keySyncMode == 1 && p.keySyncReseed != 0) {
    random_->Seed(0);
    const double step = kTwoPi / 32768.0;
    for (int k = 1; k < kUnison; ++k) phase1_[k] = phase2_[k] = double(random_->Next()) * step;
  }
  for (int s = 0; s < 2; ++s) {
    modulators_.Lfo(s).SetPhase(0.0);
    modulators_.Lfo(s).SetFade(0.0f);
  }
}

// Call before Start for a fresh note. Clearing frequency_ makes Start take the new pitch at once
// instead of gliding from the old one.
void SynthVoice::Reset() noexcept {
  const ParSet& p = *parSet_;
  // Fades out whatever still sounds first; Render resets the phases at the bottom of the fade.
  if (RetriggersOnStart()) retriggerState_ = 1;
  frequency_ = 0.0f;
  target_ = 0.0f;
  dcL_ = dcR_ = 0.0;
  samplesSinceStart_ = 0;
  // A slot reused while it was fading out plays its new note in full.
  kill_ = false;
  fadeCounter_ = 256;
  ComputeUnisonTables();
  modulators_.Reset(p);
  amp_.Reset();
  amp_.Configure(p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease);
}

void SynthVoice::Start(float frequency, float velocity) noexcept {
  velocity_ = ComputeVelocityValues(*parSet_, velocity);
  target_ = frequency;
  // 0 means no earlier pitch. Otherwise frequency_ keeps its value and Render glides from it to
  // the target.
  if (frequency_ == 0.0f || std::fabs(frequency_ - target_) < 0.001f) frequency_ = target_;
  samplesSinceStart_ = 0;
  active_ = true;
}

// Adds to the output buffers, so the caller clears them beforehand. Returns the number of samples
// produced, which is below n when the voice ends inside the call and 0 when it is inactive.
int SynthVoice::Render(float* const* outputs, int n) noexcept {
  const ParSet& p = *parSet_;
  const int type = std::clamp(int(p.distortionType), 0, 7);
  ComputeUnisonTables();
  if (!active_) return 0;

  // c is the index of the last unison entry, so c + 1 entries sound.
  const int c = std::clamp(int(p.unisonCount), 0, kUnison - 1);
  const float note = FrequencyToNote(frequency_);
  // Key tracking pivots on note 60: with a keytrack of 1, note 72 doubles the cutoff.
  const float kt = Exp2Lookup((note - 60.0f) * p.keytrack / 12.0f);

  // Low keys go to one side and high keys to the other: note 32 gives 0, note 64 gives 0.5 and
  // note 96 gives 1.
  float keyPan = Clamp(note / 64.0f - 0.5f, 0.0f, 1.0f);
  const float width = p.panWidth;
  const float absWidth = std::fabs(width);
  const bool flip = !(width > 0.0f);
  if (flip) keyPan = 1.0f - keyPan;
  // At width 0 both sides get 0.75; at width 1 the position alone sets the gains.
  const float panBase = (1.0f - absWidth) * 0.75f;
  if (c == 0) {
    gL_ = (1.0f - keyPan) * absWidth + panBase;
    gR_ = keyPan * absWidth + panBase;
  }
  const double beta = std::exp2(double(p.pitchBendRange) * double(bend_) / 12.0);
  // Keeps the power roughly level as entries are added: four entries are each scaled by 0.5.
  const float nu = 1.0f / std::sqrt(float(c + 1));

  // Up to 1 the drive is the share of distorted signal; above 1 it also raises the pre-gain.
  const float drive = distortion_.Value() + velocity_.distortionTerm;
  const float amount = type != kNone ? Clamp(drive, 0.0f, 1.0f) : 0.0f;
  // The drive pre-gain and its make-up depend only on the drive, fixed for this call. With
  // type NONE the pre-gain still applies above a drive of 1.
  float pre = 1.0f, makeup = 1.0f;
  if (drive > 1.0f) {
    // A drive of 2 gives 10 * 2 = 20. For most shapers the make-up divides by the shaper's output
    // at that level, so more drive does not simply mean louder.
    pre = std::pow(10.0f, drive - 1.0f) * drive;
    switch (type) {
      case kWaveFold:
        makeup = 1.0f / drive;
        break;
      case kChebyshev:
        makeup = 2.0f / Shape(type, pre, drive);
        break;
      case kHarmonic:
      case kOdd:
      case kEven:
      case kHardClip:
        makeup = 1.41421356f / Shape(type, pre, drive);
        break;
      default:
        break;
    }
  }
  const float foldLimit = drive > 1.0f ? 64.0f - 20.0f * std::sqrt(drive - 1.0f) * std::sqrt(drive) : 0.0f;

  static const float kBlendX[3] = {0.0f, 0.5f, 1.0f};
  static const float kA[3] = {1.0f, 0.0f, 0.0f};
  static const float kB[3] = {0.0f, 1.0f, 0.0f};
  static const float kC[3] = {0.0f, 0.0f, 1.0f};
  const int mix = std::clamp(int(p.mixMode), 0, 2);
  const float rho = mix == 0 ? 1.0f : (mix == 1 ? 2.0f : 1.5f);
  // The blend runs from oscillator 1 at 0 through the ring product at 0.5 to oscillator 2 at 1. At
  // 0.25 the first two have weights of 0.5, the ring's then scaled by rho.
  const float blend = osc1Gain_.Value() + velocity_.blendTerm;
  const float wA = PiecewiseLinear(blend, kBlendX, kA, 3);
  const float wB = PiecewiseLinear(blend, kBlendX, kB, 3) * rho;
  const float wC = PiecewiseLinear(blend, kBlendX, kC, 3);
  // Velocity moves the two gains in opposite directions.
  const float g1 = Clamp(osc1Gain_.Value() - velocity_.blendTerm, 0.0f, 1.0f);
  const float g2 = Clamp(osc2Gain_.Value() + velocity_.blendTerm, 0.0f, 1.0f);

  const bool wholeBlock = n == blockLength_;
  const float glide = p.glideCoefficient;
  const float glideFactor = 1.0f / (glide + 1.0f);
  const float k500 = 500.0f * r_;
  const float inv500 = 1.0f / (k500 + 1.0f);
  // The follower rises ten times faster than it falls.
  const float followUp = r_ * 100.0f, followDown = r_ * 1000.0f;
  const float followUpFactor = 1.0f / (followUp + 1.0f), followDownFactor = 1.0f / (followDown + 1.0f);
  const double radiansPerHz = kTwoPi / double(rate_);
  const double invRate = 1.0 / double(rate_);
  const float aa = p.antiAliasingRatio;
  const int shape1 = p.osc1Shape, shape2 = p.osc2Shape;
  const float offset = p.phaseOffset;
  const bool sync = p.sync != 0;
  const bool cluster = c > 1 && p.cluster != 0;
  const float spreadOctaves = std::fabs(p.spread / 1200.0f);
  const bool dc = p.dcSuppression != 0;
  const double dcK = 625.0 * double(r_) * double(r_);
  const double dcFactor = 1.0 / (dcK + 1.0);
  const float cutoffBase = kt * p.cutoff * velocity_.cutoffRatio;
  const int stages = p.filterStages;
  const float stageQ = p.stageQ;
  const float compensation = p.resonanceCompensation;
  float* out0 = outputs[0];
  float* out1 = channels_ >= 2 ? outputs[1] : nullptr;
  const double osc1Base = double(p.osc1Ratio) * double(velocity_.osc1PitchRatio) * beta;
  const double osc2Base = double(p.osc2Ratio) * double(velocity_.osc2PitchRatio) * beta;

  // Per unison entry: the pan gains with the normalisation and cluster gain folded in.
  float panLeft[kUnison], panRight[kUnison];
  for (int k = 0; k <= c; ++k) {
    if (c == 0) {
      panLeft[k] = gL_ * nu;
      panRight[k] = gR_ * nu;
    } else {
      // Entries further out in a cluster are quieter: with a spread of 1200 cents, entry 0 gets
      // 1.5 and entry 4 gets 1.5 / 2.5 = 0.6.
      const float clusterGain = cluster ? 1.5f / (1.0f + 0.75f * std::sqrt(float(k)) * spreadOctaves) : 1.0f;
      const float pk = flip ? 1.0f - pan_[k] : pan_[k];
      panLeft[k] = ((1.0f - pk) * absWidth + panBase) * nu * clusterGain;
      panRight[k] = (pk * absWidth + panBase) * nu * clusterGain;
    }
  }
  // A table read whose oscillator is mixed in at gain 0 would only be multiplied by 0.
  const bool read1 = mix != 0 || g1 != 0.0f;
  // The ring mixes need both oscillators whatever the gains are. Skipped oscillators still advance
  // their phase.
  const bool read2 = mix != 0 || g2 != 0.0f;
  // The readers called directly, so that they inline into the unison loop.
  const bool plain = reader_ == &LookupTable;
  const float* tables1 = content_->Table(shape1, 0);
  const float* tables2 = content_->Table(shape2, 0);
  const int tableLength = content_->TableLength();
  const float toPosition = content_->PhaseToPosition();

  ModulationOutputs mod;
  for (int j = 0; j < n; ++j) {
    const int u = wholeBlock ? j : chunkOffset_;
    // With a glide of 99, going from 200 to 400 Hz first gives 202; a glide of 0 jumps.
    frequency_ = (glide * frequency_ + target_) * glideFactor;
    float fade = 1.0f;
    if (kill_) {
      // The counter runs from 256 down to 0, the last sample has gain 0, and the -1 left behind
      // ends the voice below.
      fade = float(fadeCounter_) * (1.0f / 256.0f);
      --fadeCounter_;
    }
    ampVelocitySmoothed_ = (k500 * ampVelocitySmoothed_ + p.ampVelocity) * inv500;
    const float env = amp_.Value();
    // ampVelocity fades between a fixed level at 0 and full velocity response at 1.
    const float ampGain =
        env * (ampVelocitySmoothed_ * velocity_.ampVelocity + (1.0f - ampVelocitySmoothed_));
    if (ampGain <= follower_)
      follower_ = (follower_ * followDown + ampGain) * followDownFactor;
    else
      follower_ = (follower_ * followUp + ampGain) * followUpFactor;

    // Modulators and envelope are read before they step, so their initial values are heard on the
    // first sample.
    modulators_.Evaluate(p, *content_, velocity_, u, frequency_, beta, mod);
    modulators_.Step();
    amp_.Step();

    const double f1 = double(mod.ratio[0]) * osc1Base * double(frequency_);
    const double f2 = double(mod.ratio[1]) * osc2Base * double(frequency_);
    // These smoothers move per sample, but the mix gains and the drive were read before the loop,
    // so their progress takes effect at the next call.
    osc1Gain_.Step(p.osc1Gain);
    osc2Gain_.Step(p.osc2Gain);
    distortion_.Step(p.filterDistortion);

    float left = 0.0f, right = 0.0f;
    for (int k = 0; k <= c; ++k) {
      const double rf1 = double(ratio_[k]) * f1;
      const double rf2 = double(ratio_[k]) * f2;
      const double inc1 = double(mod.fm[0]) + rf1 * radiansPerHz;
      const double inc2 = double(mod.fm[1]) + rf2 * radiansPerHz;
      // The table is chosen by the pitch without the FM term, and by magnitude because a ratio may
      // be negative.
      const float b1 = float(std::fabs(rf1 * invRate)), b2 = float(std::fabs(rf2 * invRate));
      const float o1 =
          !read1  ? 0.0f
          : plain ? detail::LookupSetTables(tables1, tableLength, toPosition, float(phase1_[k]), b1, aa, offset)
                  : LookupTableInterpolated(*content_, float(phase1_[k]), b1, aa, shape1, offset);
      float o2 = !read2  ? 0.0f
                 : plain ? detail::LookupSetTables(tables2, tableLength, toPosition, float(phase2_[k]), b2, aa, offset)
                         : LookupTableInterpolated(*content_, float(phase2_[k]), b2, aa, shape2, offset);
      phase1_[k] += inc1;
      phase2_[k] += inc2;
      if (sync) {
        // Must run before the wrap below, since leaving the range 0..2 pi is what signals the end
        // of oscillator 1's cycle.
        if ((inc1 < 0.0 && phase1_[k] < 0.0) || (inc1 >= 0.0 && phase1_[k] >= kTwoPi)) phase2_[k] = 0.0;
        const float x = float((phase1_[k] - 3.141592653589793) / 3.141592653589793);
        const float x2 = x * x;
        // The window 1 - x^4 is 1 in the middle of oscillator 1's cycle and 0 at its ends, which
        // hides the jump of oscillator 2. The phase is not wrapped yet, so |x| can exceed 1 and
        // the result is held at 0.
        o2 *= std::max(1.0f - x2 * x2, 0.0f);
      }
      phase1_[k] = WrapPhase(phase1_[k]);
      phase2_[k] = WrapPhase(phase2_[k]);

      float y;
      if (mix == 0) {
        y = o1 * g1 + o2 * g2;
      } else {
        float q;
        if (mix == 1) {
          q = o1 * wB * o2;
        } else {
          ringA_[k].Step();
          ringB_[k].Step();
          // The cube root evens out the wide level range of a product of two signals; the sign is
          // put back afterwards.
          const float pr = float(ringA_[k].Filter(o1)) * float(ringB_[k].Filter(o2));
          const float sign = pr > 0.0f ? 1.0f : (pr < 0.0f ? -1.0f : 0.0f);
          q = sign * FastCbrt(std::fabs(pr)) * wB;
        }
        y = wA * o1 + SoftClip(q) + wC * o2;
      }

      y *= pre;
      float shaped;
      // Scaling by the follower makes the distortion ease off as the note decays.
      const float x = amount * follower_ * y * 4.0f;
      if (type == kWaveFold) {
        const float t = 2.0f * x;
        float d = std::fabs(t) - 0.5f;
        d = (std::fabs(d) - 0.25f) * d;
        // Tracks the slow average of d, which is -0.125 even for a silent input, so that the next
        // line can remove it.
        fold_[k] = (k500 * fold_[k] + d) * inv500;
        float e = (d - fold_[k] + t) * 0.23f;
        if (drive > 1.0f) {
          // Peaks beyond the limit are mirrored back: with a limit of 35 a value of 40 becomes 30.
          if (e > foldLimit)
            e = 2.0f * foldLimit - e;
          else if (e < -foldLimit)
            e = -2.0f * foldLimit - e;
        }
        shaped = e;
      } else {
        shaped = Shape(type, x, drive);
      }
      // The factor 0.25 undoes the 4 in x. At an amount of 0 only the dry signal remains.
      y = (0.25f * amount * shaped + (1.0f - amount) * y) * makeup;

      left += y * panLeft[k];
      right += y * panRight[k];
    }

    if (dc) {
      // Subtracting a slow running average removes the constant offset that lopsided shapers add.
      dcL_ = (dcL_ * dcK + double(left)) * dcFactor;
      left = float(double(left) - dcL_);
      dcR_ = (dcR_ * dcK + double(right)) * dcFactor;
      right = float(double(right) - dcR_);
    }

    const float cutoff = mod.ratio[2] * cutoffBase * mod.ratio[3];
    chain_.SetTargets(cutoff, stageQ, compensation, stages);
    chain_.ProcessStereo(left, right);
    // The clip starts to bend at a filter output of about 5.7, where the scaled value passes 1.
    left = SoftClip(left * 0.175f);
    right = SoftClip(right * 0.175f);

    if (retriggerState_ != 0) {
      left *= retriggerGain_;
      right *= retriggerGain_;
      if (retriggerState_ == -1) {
        retriggerGain_ += 1.0f / 64.0f;
        if (retriggerGain_ > 1.0f) {
          retriggerGain_ = 1.0f;
          retriggerState_ = 0;
        }
      } else {
        // Falls by 1/64 per sample, resets the phases at silence, then hands over to the fade in.
        retriggerGain_ -= 1.0f / 64.0f;
        if (retriggerGain_ < 0.0f) {
          retriggerGain_ = 0.0f;
          retriggerState_ = -1;
          ResetPhases();
        }
      }
    }

    ampLevelSmoothed_ = (k500 * ampLevelSmoothed_ + p.ampLevel) * inv500;
    const float gain = ampLevelSmoothed_ * fade * ampGain;
    if (!out1) {
      // Mono output is the mean of what the two stereo channels would receive.
      out0[j] += 0.25f * gain * (left + right);
    } else {
      out0[j] += 0.5f * gain * left;
      out1[j] += 0.5f * gain * right;
    }

    ++samplesSinceStart_;
    if (amp_.IsDone() || fadeCounter_ < 0) {
      active_ = false;
      // The current sample has been written already, so it counts.
      return j + 1;
    }
  }
  return n;
}

}  // namespace Qor::Synth
