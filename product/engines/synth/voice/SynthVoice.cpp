#include "product/engines/synth/voice/SynthVoice.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "product/dsp/CpuFeatures.h"
#include "product/engines/synth/content/SynthWaveTable.h"
#include "product/engines/synth/voice/SynthShapers.h"
#include "product/engines/synth/voice/SynthUnison.h"

namespace Qor::Synth {

using namespace shaping;

namespace {

// MixOut's whole groups of eight samples; returns how many it did.
__attribute__((target("avx"))) int MixOutWide(const float* leftRun, const float* rightRun, const float* level,
                                              const float* fade, const float* amp, int m, float* left,
                                              float* right) noexcept {
  int i = 0;
  const __m256 scale = _mm256_set1_ps(0.175f);
  for (; i + 8 <= m; i += 8) {
    const __m256 l = SoftClip8(_mm256_mul_ps(_mm256_loadu_ps(leftRun + i), scale));
    const __m256 r = SoftClip8(_mm256_mul_ps(_mm256_loadu_ps(rightRun + i), scale));
    const __m256 gain = _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(level + i), _mm256_loadu_ps(fade + i)),
                                      _mm256_loadu_ps(amp + i));
    if (!right) {
      const __m256 y = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(0.25f), gain), _mm256_add_ps(l, r));
      _mm256_storeu_ps(left + i, _mm256_add_ps(_mm256_loadu_ps(left + i), y));
    } else {
      const __m256 half = _mm256_mul_ps(_mm256_set1_ps(0.5f), gain);
      _mm256_storeu_ps(left + i, _mm256_add_ps(_mm256_loadu_ps(left + i), _mm256_mul_ps(half, l)));
      _mm256_storeu_ps(right + i, _mm256_add_ps(_mm256_loadu_ps(right + i), _mm256_mul_ps(half, r)));
    }
  }
  return i;
}

// The filtered pair clipped and added to the output at gain level * fade * amp: stereo, or
// folded to one channel when right is null.
void MixOut(const float* leftRun, const float* rightRun, const float* level, const float* fade,
            const float* amp, int m, float* left, float* right) noexcept {
  int i = Avx2Kernels() ? MixOutWide(leftRun, rightRun, level, fade, amp, m, left, right) : 0;
  const __m128 scale = _mm_set1_ps(0.175f);
  for (; i + 4 <= m; i += 4) {
    const __m128 l = SoftClip4(_mm_mul_ps(_mm_loadu_ps(leftRun + i), scale));
    const __m128 r = SoftClip4(_mm_mul_ps(_mm_loadu_ps(rightRun + i), scale));
    const __m128 gain =
        _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(level + i), _mm_loadu_ps(fade + i)), _mm_loadu_ps(amp + i));
    if (!right) {
      const __m128 y = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.25f), gain), _mm_add_ps(l, r));
      _mm_storeu_ps(left + i, _mm_add_ps(_mm_loadu_ps(left + i), y));
    } else {
      const __m128 half = _mm_mul_ps(_mm_set1_ps(0.5f), gain);
      _mm_storeu_ps(left + i, _mm_add_ps(_mm_loadu_ps(left + i), _mm_mul_ps(half, l)));
      _mm_storeu_ps(right + i, _mm_add_ps(_mm_loadu_ps(right + i), _mm_mul_ps(half, r)));
    }
  }
  for (; i < m; ++i) {
    const float l = SoftClip(leftRun[i] * 0.175f);
    const float r = SoftClip(rightRun[i] * 0.175f);
    const float gain = level[i] * fade[i] * amp[i];
    if (!right) {
      left[i] += 0.25f * gain * (l + r);
    } else {
      left[i] += 0.5f * gain * l;
      right[i] += 0.5f * gain * r;
    }
  }
}

// The oscillator frequencies and the cutoff of a run from the modulation ratios, whole groups
// of four samples; returns how many it did.
__attribute__((target("avx"))) int OscillatorRowsWide(const ModulationRun& run, const float* frequency,
                                                      double osc1Base, double osc2Base, float cutoffBase,
                                                      int m, double* f1, double* f2, float* cutoff) noexcept {
  const __m256d base1 = _mm256_set1_pd(osc1Base), base2 = _mm256_set1_pd(osc2Base);
  const __m128 cutoffScale = _mm_set1_ps(cutoffBase);
  int i = 0;
  for (; i + 4 <= m; i += 4) {
    const __m256d f = _mm256_cvtps_pd(_mm_loadu_ps(frequency + i));
    _mm256_storeu_pd(f1 + i,
                     _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(run.ratio[0] + i)), base1), f));
    _mm256_storeu_pd(f2 + i,
                     _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(run.ratio[1] + i)), base2), f));
    _mm_storeu_ps(cutoff + i, _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(run.ratio[2] + i), cutoffScale),
                                         _mm_loadu_ps(run.ratio[3] + i)));
  }
  return i;
}

// The oscillator frequencies and the cutoff of a run from the modulation ratios.
void OscillatorRows(const ModulationRun& run, const float* frequency, double osc1Base, double osc2Base,
                    float cutoffBase, int m, double* f1, double* f2, float* cutoff) noexcept {
  int i = Avx2Kernels()
              ? OscillatorRowsWide(run, frequency, osc1Base, osc2Base, cutoffBase, m, f1, f2, cutoff)
              : 0;
  for (; i < m; ++i) {
    f1[i] = double(run.ratio[0][i]) * osc1Base * double(frequency[i]);
    f2[i] = double(run.ratio[1][i]) * osc2Base * double(frequency[i]);
    cutoff[i] = run.ratio[2][i] * cutoffBase * run.ratio[3][i];
  }
}

}  // namespace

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
  k500_ = 500.0f * r_;
  inv500_ = 1.0f / (k500_ + 1.0f);
  followUp_ = r_ * 100.0f;
  followDown_ = r_ * 1000.0f;
  followUpFactor_ = 1.0f / (followUp_ + 1.0f);
  followDownFactor_ = 1.0f / (followDown_ + 1.0f);
  radiansPerHz_ = kTwoPi / double(rate_);
  invRate_ = 1.0 / double(rate_);
  dcK_ = 625.0 * double(r_) * double(r_);
  dcFactor_ = 1.0 / (dcK_ + 1.0);
  for (int k = 0; k < kUnison; ++k) {
    ringA_[k] = FilterStage(sampleRate, 500.0f, 4.0f, true);
    ringB_[k] = FilterStage(sampleRate, 500.0f, 4.0f, true);
  }
  chain_ = FilterChain(sampleRate);
  ampVelocitySmoothed_ = parSet->ampVelocity;
  ampLevelSmoothed_ = parSet->ampLevel;
  amp_.Configure(parSet->ampAttack, parSet->ampDecay, parSet->ampSustain, parSet->ampRelease);
  ComputeUnisonTables();

  const ParSet& p = *parSet_;
  const int mode = p.keySyncMode;
  const bool reseed = p.keySyncReseed != 0;
  const double step = kTwoPi / 32768.0;
  if (mode == 0) {
    // phases stay 0
  } else if (mode == 1 && reseed) {
    random_->Seed(0);
    for (int k = 0; k < kUnison; ++k) phase1_[k] = phase2_[k] = double(random_->Next()) * step;
  } else {
    for (int k = 0; k < kUnison; ++k) {
      phase1_[k] = double(random_->Next()) * step;
      phase2_[k] = double(random_->Next()) * step;
    }
  }
  if (p.unisonCount != 1 && mode != -1) phase1_[0] = phase2_[0] = 0.0;
  if (RetriggersOnStart()) {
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

void SynthVoice::ComputeUnisonTables() noexcept {
  const ParSet& p = *parSet_;
  const int c = std::clamp(int(p.unisonCount), 0, kUnison - 1);
  const bool cluster = p.cluster != 0;
  // Recomputed per render call, mostly from the same settings: the tables are theirs alone.
  if (c == tablesCount_ && cluster == tablesCluster_ && p.spread == tablesSpread_ &&
      p.detune == tablesDetune_)
    return;
  tablesCount_ = c;
  tablesCluster_ = cluster;
  tablesSpread_ = p.spread;
  tablesDetune_ = p.detune;
  for (int b = 0; b < kUnison; ++b) {
    const float s = (b % 2 == 0) ? 1.0f : -1.0f;
    const float cents = p.cluster ? float(b) * p.spread : s * float(b) * p.detune / float(c + 1);
    ratio_[b] = Exp2Lookup(cents / 1200.0f);
    pan_[b] = s;
  }
  if (c != 1) pan_[0] = 0.0f;
  for (float& pan : pan_) pan = (pan + 1.0f) * 0.5f;
}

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

void SynthVoice::Reset() noexcept {
  const ParSet& p = *parSet_;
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
  if (frequency_ == 0.0f || std::fabs(frequency_ - target_) < 0.001f) frequency_ = target_;
  samplesSinceStart_ = 0;
  active_ = true;
}

int SynthVoice::Render(float* const* outputs, int n) noexcept { return RenderCall(outputs, n, false); }

bool SynthVoice::RenderFront(int n) noexcept {
  // One run: the filter is left pending when the chain can take it with others.
  return RenderCall(nullptr, n, true) < 0;
}

int SynthVoice::RenderBack(float* const* outputs, int n) noexcept {
  const int m = run_.length;
  MixOut(run_.left, run_.right, run_.level, run_.fade, run_.amp, m, outputs[0],
         channels_ >= 2 ? outputs[1] : nullptr);
  samplesSinceStart_ += m;
  if (run_.ends) {
    active_ = false;
    return m;
  }
  return n;
}

void SynthVoice::FilterTogether(SynthVoice* const* voices, int count) noexcept {
  for (int v = 0; v < count;) {
    const int group = std::min(8, count - v);
    FilterChain* chains[8];
    float* left[8];
    float* right[8];
    const float* cutoff[8];
    for (int k = 0; k < group; ++k) {
      SynthVoice& voice = *voices[v + k];
      chains[k] = &voice.chain_;
      left[k] = voice.run_.left;
      right[k] = voice.run_.right;
      cutoff[k] = voice.run_.cutoff;
    }
    FilterChain::ProcessStereoRunsTogether(chains, left, right, cutoff, group, voices[v]->run_.length);
    v += group;
  }
}

// What a render call holds fixed: the unison run (all but its per-sample rows) and what the
// voice adds around it.
struct SynthVoice::CallSettings {
  UnisonRun unison;
  float panLeft[kUnison], panRight[kUnison];
  int mix, type;
  bool tables;  // both oscillators' table sets are present
  bool wholeBlock;
  float glide, glideFactor;
  double beta, osc1Base, osc2Base;
  float cutoffBase;
  int stages;
  float stageQ, compensation;
  bool dc;
};

namespace {

// One step of a DC blocker: the slow state follows x, the output is x less the state.
inline float DcBlock(double& state, float x, double k, double factor) noexcept {
  state = (state * k + double(x)) * factor;
  return float(double(x) - state);
}

}  // namespace

void SynthVoice::PrepareShaper(UnisonRun& u, int type) const noexcept {
  const float drive = distortion_.Value() + velocity_.distortionTerm;
  u.drive = drive;
  u.amount = type != kNone ? Clamp(drive, 0.0f, 1.0f) : 0.0f;
  // The drive pre-gain and its make-up depend only on the drive, fixed for this call. With
  // type NONE the pre-gain still applies above a drive of 1.
  u.pre = 1.0f;
  u.makeup = 1.0f;
  if (drive > 1.0f) {
    u.pre = std::pow(10.0f, drive - 1.0f) * drive;
    switch (type) {
      case kWaveFold:
        u.makeup = 1.0f / drive;
        break;
      case kChebyshev:
        u.makeup = 2.0f / Shape(type, u.pre, drive);
        break;
      case kHarmonic:
      case kOdd:
      case kEven:
      case kHardClip:
        u.makeup = 1.41421356f / Shape(type, u.pre, drive);
        break;
      default:
        break;
    }
  }
  u.foldLimit = drive > 1.0f ? 64.0f - 20.0f * std::sqrt(drive - 1.0f) * std::sqrt(drive) : 0.0f;
  u.k500 = k500_;
  u.inv500 = inv500_;
}

void SynthVoice::PrepareMix(UnisonRun& u, int mix) noexcept {
  static const float kBlendX[3] = {0.0f, 0.5f, 1.0f};
  static const float kA[3] = {1.0f, 0.0f, 0.0f};
  static const float kB[3] = {0.0f, 1.0f, 0.0f};
  static const float kC[3] = {0.0f, 0.0f, 1.0f};
  const float rho = mix == 0 ? 1.0f : (mix == 1 ? 2.0f : 1.5f);
  // The blend weights keep their values while their input does.
  const float blend = osc1Gain_.Value() + velocity_.blendTerm;
  if (!(blend == blend_)) {
    blend_ = blend;
    blendA_ = PiecewiseLinear(blend, kBlendX, kA, 3);
    blendB_ = PiecewiseLinear(blend, kBlendX, kB, 3);
    blendC_ = PiecewiseLinear(blend, kBlendX, kC, 3);
  }
  u.wA = blendA_;
  u.wB = blendB_ * rho;
  u.wC = blendC_;
  u.g1 = Clamp(osc1Gain_.Value() - velocity_.blendTerm, 0.0f, 1.0f);
  u.g2 = Clamp(osc2Gain_.Value() + velocity_.blendTerm, 0.0f, 1.0f);
  // A table read whose oscillator is mixed in at gain 0 would only be multiplied by 0.
  u.read1 = mix != 0 || u.g1 != 0.0f;
  u.read2 = mix != 0 || u.g2 != 0.0f;
}

void SynthVoice::PreparePans(CallSettings& s, float note, int c) noexcept {
  const ParSet& p = *parSet_;
  float keyPan = Clamp(note / 64.0f - 0.5f, 0.0f, 1.0f);
  const float width = p.panWidth;
  const float absWidth = std::fabs(width);
  const bool flip = !(width > 0.0f);
  if (flip) keyPan = 1.0f - keyPan;
  const float panBase = (1.0f - absWidth) * 0.75f;
  if (c == 0) {
    gL_ = (1.0f - keyPan) * absWidth + panBase;
    gR_ = keyPan * absWidth + panBase;
  }
  const float nu = 1.0f / std::sqrt(float(c + 1));
  const bool cluster = c > 1 && p.cluster != 0;
  const float spreadOctaves = std::fabs(p.spread / 1200.0f);
  // Per unison entry: the pan gains with the normalisation and cluster gain folded in.
  for (int k = 0; k <= c; ++k) {
    if (c == 0) {
      s.panLeft[k] = gL_ * nu;
      s.panRight[k] = gR_ * nu;
    } else {
      const float clusterGain = cluster ? 1.5f / (1.0f + 0.75f * std::sqrt(float(k)) * spreadOctaves) : 1.0f;
      const float pk = flip ? 1.0f - pan_[k] : pan_[k];
      s.panLeft[k] = ((1.0f - pk) * absWidth + panBase) * nu * clusterGain;
      s.panRight[k] = (pk * absWidth + panBase) * nu * clusterGain;
    }
  }
  s.unison.panLeft = s.panLeft;
  s.unison.panRight = s.panRight;
}

void SynthVoice::PrepareCall(CallSettings& s, int n) noexcept {
  const ParSet& p = *parSet_;
  const int c = std::clamp(int(p.unisonCount), 0, kUnison - 1);
  s.type = std::clamp(int(p.distortionType), 0, 7);
  s.mix = std::clamp(int(p.mixMode), 0, 2);
  // The note's table read and its tracking ratio keep their values while their inputs do.
  if (!(frequency_ == noteFrequency_ && p.keytrack == noteKeytrack_)) {
    noteFrequency_ = frequency_;
    noteKeytrack_ = p.keytrack;
    note_ = FrequencyToNote(frequency_);
    keytrackRatio_ = Exp2Lookup((note_ - 60.0f) * p.keytrack / 12.0f);
  }
  PreparePans(s, note_, c);
  // The bend ratio keeps its value while its input does.
  const double bendExponent = double(p.pitchBendRange) * double(bend_) / 12.0;
  if (!(bendExponent == bendExponent_)) {
    bendExponent_ = bendExponent;
    beta_ = std::exp2(bendExponent);
  }
  s.beta = beta_;
  UnisonRun& u = s.unison;
  PrepareShaper(u, s.type);
  PrepareMix(u, s.mix);

  s.wholeBlock = n == blockLength_;
  s.glide = p.glideCoefficient;
  s.glideFactor = 1.0f / (s.glide + 1.0f);
  s.dc = p.dcSuppression != 0;
  s.cutoffBase = keytrackRatio_ * p.cutoff * velocity_.cutoffRatio;
  s.stages = p.filterStages;
  s.stageQ = p.stageQ;
  s.compensation = p.resonanceCompensation;
  s.osc1Base = double(p.osc1Ratio) * double(velocity_.osc1PitchRatio) * s.beta;
  s.osc2Base = double(p.osc2Ratio) * double(velocity_.osc2PitchRatio) * s.beta;

  u.count = c + 1;
  u.ratio = ratio_;
  u.phase1 = phase1_;
  u.phase2 = phase2_;
  u.fold = fold_;
  u.ringA = ringA_;
  u.ringB = ringB_;
  u.content = content_;
  u.shape1 = p.osc1Shape;
  u.shape2 = p.osc2Shape;
  // The readers called directly, so that they inline into the unison loop.
  u.plain = reader_ == &LookupTable;
  u.tables1 = content_->Table(u.shape1, 0);
  u.tables2 = content_->Table(u.shape2, 0);
  u.tableLength = content_->TableLength();
  u.toPosition = content_->PhaseToPosition();
  u.aa = p.antiAliasingRatio;
  u.offset = p.phaseOffset;
  u.sync = p.sync != 0;
  u.radiansPerHz = radiansPerHz_;
  u.invRate = invRate_;
  s.tables = u.tables1 != nullptr && u.tables2 != nullptr;
}

inline float SynthVoice::AmplitudeStep(float& fade) noexcept {
  fade = 1.0f;
  if (kill_) {
    fade = float(fadeCounter_) * (1.0f / 256.0f);
    --fadeCounter_;
  }
  ampVelocitySmoothed_ = (k500_ * ampVelocitySmoothed_ + parSet_->ampVelocity) * inv500_;
  const float env = amp_.Value();
  const float ampGain = env * (ampVelocitySmoothed_ * velocity_.ampVelocity + (1.0f - ampVelocitySmoothed_));
  if (ampGain <= follower_)
    follower_ = (follower_ * followDown_ + ampGain) * followDownFactor_;
  else
    follower_ = (follower_ * followUp_ + ampGain) * followUpFactor_;
  return ampGain;
}

int SynthVoice::AmplitudeRun(const CallSettings& s, int len, float* followRun, float* frequencyRun,
                             bool& ends) noexcept {
  const ParSet& p = *parSet_;
  const float k500 = k500_, inv500 = inv500_;
  // A held note whose envelope, smoothers and glide have all come to rest would step every
  // one of them to the value it has: the run is those values.
  const float steadyGain =
      amp_.Value() * (ampVelocitySmoothed_ * velocity_.ampVelocity + (1.0f - ampVelocitySmoothed_));
  const bool steady =
      !kill_ && amp_.IsSteady() &&
      (k500 * ampVelocitySmoothed_ + p.ampVelocity) * inv500 == ampVelocitySmoothed_ &&
      (k500 * ampLevelSmoothed_ + p.ampLevel) * inv500 == ampLevelSmoothed_ &&
      (s.glide * frequency_ + target_) * s.glideFactor == frequency_ &&
      (steadyGain <= follower_ ? (follower_ * followDown_ + steadyGain) * followDownFactor_
                               : (follower_ * followUp_ + steadyGain) * followUpFactor_) == follower_;
  if (steady) {
    for (int i = 0; i < len; ++i) {
      run_.fade[i] = 1.0f;
      run_.amp[i] = steadyGain;
      followRun[i] = follower_;
      frequencyRun[i] = frequency_;
      run_.level[i] = ampLevelSmoothed_;
    }
    return len;
  }
  for (int i = 0; i < len; ++i) {
    float fade;
    const float ampGain = AmplitudeStep(fade);
    amp_.Step();
    // Glide and level smoothing run beside the envelope: chains of their own.
    frequency_ = (s.glide * frequency_ + target_) * s.glideFactor;
    ampLevelSmoothed_ = (k500 * ampLevelSmoothed_ + p.ampLevel) * inv500;
    run_.fade[i] = fade;
    run_.amp[i] = ampGain;
    followRun[i] = follower_;
    frequencyRun[i] = frequency_;
    run_.level[i] = ampLevelSmoothed_;
    if (amp_.IsDone() || fadeCounter_ < 0) {
      ends = true;
      return i + 1;
    }
  }
  return len;
}

void SynthVoice::DcBlockRun(int m) noexcept {
  for (int i = 0; i < m; ++i) {
    run_.left[i] = DcBlock(dcL_, run_.left[i], dcK_, dcFactor_);
    run_.right[i] = DcBlock(dcR_, run_.right[i], dcK_, dcFactor_);
  }
}

int SynthVoice::RenderCall(float* const* outputs, int n, bool split) noexcept {
  ComputeUnisonTables();
  if (!active_) return 0;
  CallSettings s;
  PrepareCall(s, n);
  if (retriggerState_ == 0) return RenderRuns(outputs, n, split, s);
  return RenderRetrigger(outputs, n, s);
}

// Runs of up to kRun samples in stages: amplitude (which also finds where the voice ends),
// glide, modulators, oscillators, then the filters and the output. Every piece of state is
// stepped in the same order as sample by sample, so the result is the same.
int SynthVoice::RenderRuns(float* const* outputs, int n, bool split, const CallSettings& s) noexcept {
  constexpr int kRun = ModulationRun::kMaxSamples;
  static_assert(RunRows::kSamples == kRun);
  const ParSet& p = *parSet_;
  UnisonRun unison = s.unison;  // with this function's rows
  const UnisonRenderer renderUnison =
      PickUnisonRenderer(s.mix, s.type, unison.plain, unison.sync, s.tables, unison.count);
  const bool rendererSets = UnisonRendererSets(s.tables);
  ModulationRun run;
  alignas(16) float followRun[kRun], frequencyRun[kRun];
  alignas(16) double f1Run[kRun], f2Run[kRun];
  unison.f1 = f1Run;
  unison.f2 = f2Run;
  unison.fm1 = run.fm[0];
  unison.fm2 = run.fm[1];
  unison.follower = followRun;
  float* out0 = split ? nullptr : outputs[0];
  float* out1 = !split && channels_ >= 2 ? outputs[1] : nullptr;
  for (int done = 0; done < n;) {
    bool ends = false;
    const int m = AmplitudeRun(s, std::min(kRun, n - done), followRun, frequencyRun, ends);
    modulators_.EvaluateRun(p, *content_, velocity_, s.wholeBlock ? done : chunkOffset_, s.wholeBlock,
                            frequencyRun, s.beta, m, run);
    OscillatorRows(run, frequencyRun, s.osc1Base, s.osc2Base, s.cutoffBase, m, f1Run, f2Run, run_.cutoff);
    osc1Gain_.Advance(p.osc1Gain, m);
    osc2Gain_.Advance(p.osc2Gain, m);
    distortion_.Advance(p.filterDistortion, m);

    if (!rendererSets) {
      ZeroRun(run_.left, m);
      ZeroRun(run_.right, m);
    }
    renderUnison(unison, m, run_.left, run_.right);
    if (s.dc) DcBlockRun(m);
    if (split) {
      // The only run of the call: RenderBack finishes it.
      run_.length = m;
      run_.ends = ends;
      if (m == n && !ends && m >= 3 && chain_.RunsTogether(s.stageQ, s.compensation, s.stages)) return -1;
      chain_.ProcessStereoRun(run_.left, run_.right, run_.cutoff, m, s.stageQ, s.compensation, s.stages);
      return m;
    }
    chain_.ProcessStereoRun(run_.left, run_.right, run_.cutoff, m, s.stageQ, s.compensation, s.stages);
    MixOut(run_.left, run_.right, run_.level, run_.fade, run_.amp, m, out0 + done,
           out1 ? out1 + done : nullptr);
    samplesSinceStart_ += m;
    done += m;
    if (ends) {
      active_ = false;
      return done;
    }
  }
  return n;
}

void SynthVoice::StepRetriggerFade(float& left, float& right) noexcept {
  if (retriggerState_ == 0) return;
  left *= retriggerGain_;
  right *= retriggerGain_;
  if (retriggerState_ == -1) {
    retriggerGain_ += 1.0f / 64.0f;
    if (retriggerGain_ > 1.0f) {
      retriggerGain_ = 1.0f;
      retriggerState_ = 0;
    }
  } else {
    retriggerGain_ -= 1.0f / 64.0f;
    if (retriggerGain_ < 0.0f) {
      retriggerGain_ = 0.0f;
      retriggerState_ = -1;
      ResetPhases();
    }
  }
}

// Sample by sample while a retrigger fades: its end resets the phases within the call. The
// unison goes through the same per-sample body as the runs, one sample at a time.
int SynthVoice::RenderRetrigger(float* const* outputs, int n, const CallSettings& s) noexcept {
  const ParSet& p = *parSet_;
  UnisonRun unison = s.unison;  // with this function's rows
  const UnisonRenderer renderSample = PickSampleRenderer(s.mix, s.type, unison.plain);
  ModulationOutputs mod;
  double f1 = 0.0, f2 = 0.0;
  float follower = 0.0f;
  unison.f1 = &f1;
  unison.f2 = &f2;
  unison.fm1 = &mod.fm[0];
  unison.fm2 = &mod.fm[1];
  unison.follower = &follower;
  float* out0 = outputs[0];
  float* out1 = channels_ >= 2 ? outputs[1] : nullptr;
  for (int j = 0; j < n; ++j) {
    frequency_ = (s.glide * frequency_ + target_) * s.glideFactor;
    float fade;
    const float ampGain = AmplitudeStep(fade);
    modulators_.Evaluate(p, *content_, velocity_, s.wholeBlock ? j : chunkOffset_, frequency_, s.beta, mod);
    modulators_.Step();
    amp_.Step();
    f1 = double(mod.ratio[0]) * s.osc1Base * double(frequency_);
    f2 = double(mod.ratio[1]) * s.osc2Base * double(frequency_);
    osc1Gain_.Step(p.osc1Gain);
    osc2Gain_.Step(p.osc2Gain);
    distortion_.Step(p.filterDistortion);
    follower = follower_;

    float left = 0.0f, right = 0.0f;
    renderSample(unison, 1, &left, &right);
    if (s.dc) {
      left = DcBlock(dcL_, left, dcK_, dcFactor_);
      right = DcBlock(dcR_, right, dcK_, dcFactor_);
    }
    chain_.SetTargets(mod.ratio[2] * s.cutoffBase * mod.ratio[3], s.stageQ, s.compensation, s.stages);
    chain_.ProcessStereo(left, right);
    left = SoftClip(left * 0.175f);
    right = SoftClip(right * 0.175f);
    StepRetriggerFade(left, right);

    ampLevelSmoothed_ = (k500_ * ampLevelSmoothed_ + p.ampLevel) * inv500_;
    const float gain = ampLevelSmoothed_ * fade * ampGain;
    if (!out1) {
      out0[j] += 0.25f * gain * (left + right);
    } else {
      out0[j] += 0.5f * gain * left;
      out1[j] += 0.5f * gain * right;
    }
    ++samplesSinceStart_;
    if (amp_.IsDone() || fadeCounter_ < 0) {
      active_ = false;
      return j + 1;
    }
  }
  return n;
}

}  // namespace Qor::Synth
