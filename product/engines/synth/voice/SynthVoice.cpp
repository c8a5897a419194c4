#include "product/engines/synth/voice/SynthVoice.h"

#include <algorithm>
#include <cmath>

#include "product/dsp/simd/Simd.h"
#include "product/engines/synth/content/SynthWaveTable.h"
#include "product/engines/synth/voice/SynthShapers.h"
#include "product/engines/synth/voice/SynthUnison.h"

namespace Qor::Synth {

using namespace shaping;

namespace {

#define QOR_SIMD_KERNEL "product/engines/synth/voice/SynthVoiceKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

SynthVoice::SynthVoice(float sampleRate, int channels, const ParSet* parSet, SynthContent* content,
                       SynthRandom* random) noexcept
    : m_rate(sampleRate),
      m_r(sampleRate / 44100.0f),
      m_channels(channels),
      m_parSet(parSet),
      m_content(content),
      m_random(random),
      m_reader(parSet->tableQuality ? &LookupTableInterpolated : &LookupTable),
      m_mixOut(QOR_SIMD_CHOOSE(MixOut)),
      m_modulators(sampleRate),
      m_amp(sampleRate, parSet->ampShape != 0),
      m_osc1Gain(sampleRate),
      m_osc2Gain(sampleRate),
      m_distortion(sampleRate) {
  m_k500 = 500.0f * m_r;
  m_inv500 = 1.0f / (m_k500 + 1.0f);
  m_followUp = m_r * 100.0f;
  m_followDown = m_r * 1000.0f;
  m_followUpFactor = 1.0f / (m_followUp + 1.0f);
  m_followDownFactor = 1.0f / (m_followDown + 1.0f);
  m_radiansPerHz = kTwoPi / double(m_rate);
  m_invRate = 1.0 / double(m_rate);
  m_dcK = 625.0 * double(m_r) * double(m_r);
  m_dcFactor = 1.0 / (m_dcK + 1.0);
  for (int k = 0; k < kUnison; ++k) {
    m_ringA[k] = FilterStage(sampleRate, 500.0f, 4.0f, true);
    m_ringB[k] = FilterStage(sampleRate, 500.0f, 4.0f, true);
  }
  m_chain = FilterChain(sampleRate);
  m_ampVelocitySmoothed = parSet->ampVelocity;
  m_ampLevelSmoothed = parSet->ampLevel;
  m_amp.Configure(parSet->ampAttack, parSet->ampDecay, parSet->ampSustain, parSet->ampRelease);
  ComputeUnisonTables();

  const ParSet& p = *m_parSet;
  const int mode = p.keySyncMode;
  const bool reseed = p.keySyncReseed != 0;
  const double step = kTwoPi / 32768.0;
  if (mode == 0) {
    // phases stay 0
  } else if (mode == 1 && reseed) {
    m_random->Seed(0);
    for (int k = 0; k < kUnison; ++k) m_phase1[k] = m_phase2[k] = double(m_random->Next()) * step;
  } else {
    for (int k = 0; k < kUnison; ++k) {
      m_phase1[k] = double(m_random->Next()) * step;
      m_phase2[k] = double(m_random->Next()) * step;
    }
  }
  if (p.unisonCount != 1 && mode != -1) m_phase1[0] = m_phase2[0] = 0.0;
  if (RetriggersOnStart()) {
    m_retriggerState = -1;
    m_retriggerGain = 0.0f;
  } else {
    m_retriggerState = 0;
    m_retriggerGain = 1.0f;
  }
}

bool SynthVoice::RetriggersOnStart() const noexcept {
  const int mode = m_parSet->keySyncMode;
  return mode == 0 || (mode == 1 && m_parSet->keySyncReseed != 0);
}

void SynthVoice::ComputeUnisonTables() noexcept {
  const ParSet& p = *m_parSet;
  const int c = std::clamp(int(p.unisonCount), 0, kUnison - 1);
  const bool cluster = p.cluster != 0;
  // Recomputed per render call, mostly from the same settings: the tables are theirs alone.
  if (c == m_tablesCount && cluster == m_tablesCluster && p.spread == m_tablesSpread &&
      p.detune == m_tablesDetune)
    return;
  m_tablesCount = c;
  m_tablesCluster = cluster;
  m_tablesSpread = p.spread;
  m_tablesDetune = p.detune;
  for (int b = 0; b < kUnison; ++b) {
    const float s = (b % 2 == 0) ? 1.0f : -1.0f;
    const float cents = p.cluster ? float(b) * p.spread : s * float(b) * p.detune / float(c + 1);
    m_ratio[b] = Exp2Lookup(cents / 1200.0f);
    m_pan[b] = s;
  }
  if (c != 1) m_pan[0] = 0.0f;
  for (float& pan : m_pan) pan = (pan + 1.0f) * 0.5f;
}

void SynthVoice::ResetPhases() noexcept {
  const ParSet& p = *m_parSet;
  m_phase1[0] = m_phase2[0] = 0.0;
  if (p.keySyncMode == 0) {
    for (int k = 1; k < kUnison; ++k) m_phase1[k] = m_phase2[k] = 0.0;
  } else if (p.keySyncMode == 1 && p.keySyncReseed != 0) {
    m_random->Seed(0);
    const double step = kTwoPi / 32768.0;
    for (int k = 1; k < kUnison; ++k) m_phase1[k] = m_phase2[k] = double(m_random->Next()) * step;
  }
  for (int s = 0; s < 2; ++s) {
    m_modulators.Lfo(s).SetPhase(0.0);
    m_modulators.Lfo(s).SetFade(0.0f);
  }
}

void SynthVoice::Reset() noexcept {
  const ParSet& p = *m_parSet;
  if (RetriggersOnStart()) m_retriggerState = 1;
  m_frequency = 0.0f;
  m_target = 0.0f;
  m_dcL = m_dcR = 0.0;
  m_samplesSinceStart = 0;
  // A slot reused while it was fading out plays its new note in full.
  m_kill = false;
  m_fadeCounter = 256;
  ComputeUnisonTables();
  m_modulators.Reset(p);
  m_amp.Reset();
  m_amp.Configure(p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease);
}

void SynthVoice::Start(float frequency, float velocity) noexcept {
  m_velocity = ComputeVelocityValues(*m_parSet, velocity);
  m_target = frequency;
  if (m_frequency == 0.0f || std::fabs(m_frequency - m_target) < 0.001f) m_frequency = m_target;
  m_samplesSinceStart = 0;
  m_active = true;
}

int SynthVoice::Render(float* const* outputs, int n) noexcept { return RenderCall(outputs, n, false); }

bool SynthVoice::RenderFront(int n) noexcept {
  // One run: the filter is left pending when the chain can take it with others.
  return RenderCall(nullptr, n, true) < 0;
}

int SynthVoice::RenderBack(float* const* outputs, int n) noexcept {
  const int m = m_run.length;
  m_mixOut(m_run.left, m_run.right, m_run.level, m_run.fade, m_run.amp, m, outputs[0],
           m_channels >= 2 ? outputs[1] : nullptr);
  m_samplesSinceStart += m;
  if (m_run.ends) {
    m_active = false;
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
      chains[k] = &voice.m_chain;
      left[k] = voice.m_run.left;
      right[k] = voice.m_run.right;
      cutoff[k] = voice.m_run.cutoff;
    }
    FilterChain::ProcessStereoRunsTogether(chains, left, right, cutoff, group, voices[v]->m_run.length);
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

// The per-sample rows of a call's runs, in the render call's frame beside its settings.
struct SynthVoice::RunScratch {
  static constexpr int kSamples = ModulationRun::kMaxSamples;
  ModulationRun modulation;
  alignas(16) float follow[kSamples];
  alignas(16) float frequency[kSamples];
  alignas(16) double f1[kSamples];
  alignas(16) double f2[kSamples];
};

namespace {

// One step of a DC blocker: the slow state follows x, the output is x less the state.
inline float DcBlock(double& state, float x, double k, double factor) noexcept {
  state = (state * k + double(x)) * factor;
  return float(double(x) - state);
}

}  // namespace

inline void SynthVoice::PrepareShaper(UnisonRun& u, int type) const noexcept {
  const float drive = m_distortion.Value() + m_velocity.distortionTerm;
  u.type = type;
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
  u.k500 = m_k500;
  u.inv500 = m_inv500;
}

inline void SynthVoice::PrepareMix(UnisonRun& u, int mix) noexcept {
  static const float kBlendX[3] = {0.0f, 0.5f, 1.0f};
  static const float kA[3] = {1.0f, 0.0f, 0.0f};
  static const float kB[3] = {0.0f, 1.0f, 0.0f};
  static const float kC[3] = {0.0f, 0.0f, 1.0f};
  const float rho = mix == 0 ? 1.0f : (mix == 1 ? 2.0f : 1.5f);
  // The blend weights keep their values while their input does.
  const float blend = m_osc1Gain.Value() + m_velocity.blendTerm;
  if (!(blend == m_blend)) {
    m_blend = blend;
    m_blendA = PiecewiseLinear(blend, kBlendX, kA, 3);
    m_blendB = PiecewiseLinear(blend, kBlendX, kB, 3);
    m_blendC = PiecewiseLinear(blend, kBlendX, kC, 3);
  }
  u.wA = m_blendA;
  u.wB = m_blendB * rho;
  u.wC = m_blendC;
  u.g1 = Clamp(m_osc1Gain.Value() - m_velocity.blendTerm, 0.0f, 1.0f);
  u.g2 = Clamp(m_osc2Gain.Value() + m_velocity.blendTerm, 0.0f, 1.0f);
  // A table read whose oscillator is mixed in at gain 0 would only be multiplied by 0.
  u.read1 = mix != 0 || u.g1 != 0.0f;
  u.read2 = mix != 0 || u.g2 != 0.0f;
}

inline void SynthVoice::PreparePans(CallSettings& s, float note, int c) noexcept {
  const ParSet& p = *m_parSet;
  float keyPan = Clamp(note / 64.0f - 0.5f, 0.0f, 1.0f);
  const float width = p.panWidth;
  const float absWidth = std::fabs(width);
  const bool flip = !(width > 0.0f);
  if (flip) keyPan = 1.0f - keyPan;
  const float panBase = (1.0f - absWidth) * 0.75f;
  if (c == 0) {
    m_gL = (1.0f - keyPan) * absWidth + panBase;
    m_gR = keyPan * absWidth + panBase;
  }
  const float nu = 1.0f / std::sqrt(float(c + 1));
  const bool cluster = c > 1 && p.cluster != 0;
  const float spreadOctaves = std::fabs(p.spread / 1200.0f);
  // Per unison entry: the pan gains with the normalisation and cluster gain folded in.
  for (int k = 0; k <= c; ++k) {
    if (c == 0) {
      s.panLeft[k] = m_gL * nu;
      s.panRight[k] = m_gR * nu;
    } else {
      const float clusterGain = cluster ? 1.5f / (1.0f + 0.75f * std::sqrt(float(k)) * spreadOctaves) : 1.0f;
      const float pk = flip ? 1.0f - m_pan[k] : m_pan[k];
      s.panLeft[k] = ((1.0f - pk) * absWidth + panBase) * nu * clusterGain;
      s.panRight[k] = (pk * absWidth + panBase) * nu * clusterGain;
    }
  }
  s.unison.panLeft = s.panLeft;
  s.unison.panRight = s.panRight;
}

inline void SynthVoice::PrepareCall(CallSettings& s, int n) noexcept {
  const ParSet& p = *m_parSet;
  const int c = std::clamp(int(p.unisonCount), 0, kUnison - 1);
  s.type = std::clamp(int(p.distortionType), 0, 7);
  s.mix = std::clamp(int(p.mixMode), 0, 2);
  // The note's table read and its tracking ratio keep their values while their inputs do.
  if (!(m_frequency == m_noteFrequency && p.keytrack == m_noteKeytrack)) {
    m_noteFrequency = m_frequency;
    m_noteKeytrack = p.keytrack;
    m_note = FrequencyToNote(m_frequency);
    m_keytrackRatio = Exp2Lookup((m_note - 60.0f) * p.keytrack / 12.0f);
  }
  PreparePans(s, m_note, c);
  // The bend ratio keeps its value while its input does.
  const double bendExponent = double(p.pitchBendRange) * double(m_bend) / 12.0;
  if (!(bendExponent == m_bendExponent)) {
    m_bendExponent = bendExponent;
    m_beta = std::exp2(bendExponent);
  }
  s.beta = m_beta;
  UnisonRun& u = s.unison;
  PrepareShaper(u, s.type);
  PrepareMix(u, s.mix);

  s.wholeBlock = n == m_blockLength;
  s.glide = p.glideCoefficient;
  s.glideFactor = 1.0f / (s.glide + 1.0f);
  s.dc = p.dcSuppression != 0;
  s.cutoffBase = m_keytrackRatio * p.cutoff * m_velocity.cutoffRatio;
  s.stages = p.filterStages;
  s.stageQ = p.stageQ;
  s.compensation = p.resonanceCompensation;
  s.osc1Base = double(p.osc1Ratio) * double(m_velocity.osc1PitchRatio) * s.beta;
  s.osc2Base = double(p.osc2Ratio) * double(m_velocity.osc2PitchRatio) * s.beta;

  u.count = c + 1;
  u.ratio = m_ratio;
  u.phase1 = m_phase1;
  u.phase2 = m_phase2;
  u.fold = m_fold;
  u.ringA = m_ringA;
  u.ringB = m_ringB;
  u.content = m_content;
  u.shape1 = p.osc1Shape;
  u.shape2 = p.osc2Shape;
  // The readers called directly, so that they inline into the unison loop.
  u.plain = m_reader == &LookupTable;
  u.tables1 = m_content->Table(u.shape1, 0);
  u.tables2 = m_content->Table(u.shape2, 0);
  u.tableLength = m_content->TableLength();
  u.toPosition = m_content->PhaseToPosition();
  u.aa = p.antiAliasingRatio;
  u.offset = p.phaseOffset;
  u.sync = p.sync != 0;
  u.radiansPerHz = m_radiansPerHz;
  u.invRate = m_invRate;
  s.tables = u.tables1 != nullptr && u.tables2 != nullptr;
}

// The voice's amplitude chain (the velocity weight's smoothing, the kill fade and the gain
// follower) in locals, so that a run keeps it in registers.
struct SynthVoice::AmpChain {
  float k500, inv500, followUp, followDown, followUpFactor, followDownFactor;
  float target, noteVelocity;  // the smoothing's target and the note's velocity gain
  float smoothed, follower;
  bool kill;
  int fadeCounter;

  // One sample at envelope value env: the fade into fade, the velocity-weighted gain returned.
  [[gnu::always_inline]] float Step(float env, float& fade) noexcept {
    fade = 1.0f;
    if (kill) {
      fade = float(fadeCounter) * (1.0f / 256.0f);
      --fadeCounter;
    }
    smoothed = (k500 * smoothed + target) * inv500;
    const float ampGain = env * (smoothed * noteVelocity + (1.0f - smoothed));
    if (ampGain <= follower)
      follower = (follower * followDown + ampGain) * followDownFactor;
    else
      follower = (follower * followUp + ampGain) * followUpFactor;
    return ampGain;
  }
};

inline SynthVoice::AmpChain SynthVoice::TakeAmpChain() const noexcept {
  return {m_k500,
          m_inv500,
          m_followUp,
          m_followDown,
          m_followUpFactor,
          m_followDownFactor,
          m_parSet->ampVelocity,
          m_velocity.ampVelocity,
          m_ampVelocitySmoothed,
          m_follower,
          m_kill,
          m_fadeCounter};
}

inline void SynthVoice::KeepAmpChain(const AmpChain& a) noexcept {
  m_ampVelocitySmoothed = a.smoothed;
  m_follower = a.follower;
  m_fadeCounter = a.fadeCounter;
}

inline int SynthVoice::AmplitudeRun(const CallSettings& s, int len, float* followRun, float* frequencyRun,
                                    bool& ends) noexcept {
  const ParSet& p = *m_parSet;
  const float k500 = m_k500, inv500 = m_inv500;
  // A held note whose envelope, smoothers and glide have all come to rest would step every
  // one of them to the value it has: the run is those values.
  const float steadyGain =
      m_amp.Value() * (m_ampVelocitySmoothed * m_velocity.ampVelocity + (1.0f - m_ampVelocitySmoothed));
  const bool steady =
      !m_kill && m_amp.IsSteady() &&
      (k500 * m_ampVelocitySmoothed + p.ampVelocity) * inv500 == m_ampVelocitySmoothed &&
      (k500 * m_ampLevelSmoothed + p.ampLevel) * inv500 == m_ampLevelSmoothed &&
      (s.glide * m_frequency + m_target) * s.glideFactor == m_frequency &&
      (steadyGain <= m_follower ? (m_follower * m_followDown + steadyGain) * m_followDownFactor
                                : (m_follower * m_followUp + steadyGain) * m_followUpFactor) == m_follower;
  float* __restrict fadeRow = m_run.fade;
  float* __restrict ampRow = m_run.amp;
  float* __restrict levelRow = m_run.level;
  if (steady) {
    // Whole groups of eight: every row holds a full run of samples, a multiple of eight.
    static_assert(RunRows::kSamples % 8 == 0 && RunScratch::kSamples == RunRows::kSamples);
    QOR_SIMD_CHOOSE(SteadyRows)
    (fadeRow, ampRow, followRun, frequencyRun, levelRow, steadyGain, m_follower, m_frequency,
     m_ampLevelSmoothed, (len + 7) & ~7);
    return len;
  }
  AmpChain chain = TakeAmpChain();
  const float glide = s.glide, glideFactor = s.glideFactor, target = m_target, levelTarget = p.ampLevel;
  float frequency = m_frequency, level = m_ampLevelSmoothed;
  int m = len;
  for (int i = 0; i < len; ++i) {
    float fade;
    const float ampGain = chain.Step(m_amp.Value(), fade);
    m_amp.Step();
    // Glide and level smoothing run beside the envelope: chains of their own.
    frequency = (glide * frequency + target) * glideFactor;
    level = (k500 * level + levelTarget) * inv500;
    fadeRow[i] = fade;
    ampRow[i] = ampGain;
    followRun[i] = chain.follower;
    frequencyRun[i] = frequency;
    levelRow[i] = level;
    if (m_amp.IsDone() || chain.fadeCounter < 0) {
      ends = true;
      m = i + 1;
      break;
    }
  }
  KeepAmpChain(chain);
  m_frequency = frequency;
  m_ampLevelSmoothed = level;
  return m;
}

void SynthVoice::DcBlockRun(int m) noexcept {
  for (int i = 0; i < m; ++i) {
    m_run.left[i] = DcBlock(m_dcL, m_run.left[i], m_dcK, m_dcFactor);
    m_run.right[i] = DcBlock(m_dcR, m_run.right[i], m_dcK, m_dcFactor);
  }
}

int SynthVoice::RenderCall(float* const* outputs, int n, bool split) noexcept {
  ComputeUnisonTables();
  if (!m_active) return 0;
  CallSettings s;
  PrepareCall(s, n);
  if (m_retriggerState == 0) {
    RunScratch rows;
    return RenderRuns(outputs, n, split, s, rows);
  }
  return RenderRetrigger(outputs, n, s);
}

// Runs of up to kRun samples in stages: amplitude (which also finds where the voice ends),
// glide, modulators, oscillators, then the filters and the output. Every piece of state is
// stepped in the same order as sample by sample, so the result is the same.
int SynthVoice::RenderRuns(float* const* outputs, int n, bool split, CallSettings& s,
                           RunScratch& rows) noexcept {
  constexpr int kRun = ModulationRun::kMaxSamples;
  static_assert(RunRows::kSamples == kRun && RunScratch::kSamples == kRun);
  const ParSet& p = *m_parSet;
  UnisonRun& unison = s.unison;
  const UnisonRenderer renderUnison = PickUnisonRenderer(s.mix, unison.sync, s.tables);
  const bool rendererSets = UnisonRendererSets(s.tables);
  ModulationRun& run = rows.modulation;
  float* const followRun = rows.follow;
  float* const frequencyRun = rows.frequency;
  double* const f1Run = rows.f1;
  double* const f2Run = rows.f2;
  unison.f1 = f1Run;
  unison.f2 = f2Run;
  unison.fm1 = run.fm[0];
  unison.fm2 = run.fm[1];
  unison.follower = followRun;
  float* out0 = split ? nullptr : outputs[0];
  float* out1 = !split && m_channels >= 2 ? outputs[1] : nullptr;
  for (int done = 0; done < n;) {
    bool ends = false;
    const int m = AmplitudeRun(s, std::min(kRun, n - done), followRun, frequencyRun, ends);
    m_modulators.EvaluateRun(p, *m_content, m_velocity, s.wholeBlock ? done : m_chunkOffset, s.wholeBlock,
                             frequencyRun, s.beta, m, run);
    QOR_SIMD_CHOOSE(OscillatorRows)
    (run, frequencyRun, s.osc1Base, s.osc2Base, s.cutoffBase, m, f1Run, f2Run, m_run.cutoff);
    m_osc1Gain.Advance(p.osc1Gain, m);
    m_osc2Gain.Advance(p.osc2Gain, m);
    m_distortion.Advance(p.filterDistortion, m);

    if (!rendererSets) {
      ZeroRun(m_run.left, m);
      ZeroRun(m_run.right, m);
    }
    renderUnison(unison, m, m_run.left, m_run.right);
    if (s.dc) DcBlockRun(m);
    if (split) {
      // The only run of the call: RenderBack finishes it.
      m_run.length = m;
      m_run.ends = ends;
      if (m == n && !ends && m >= 3 && m_chain.RunsTogether(s.stageQ, s.compensation, s.stages)) return -1;
      m_chain.ProcessStereoRun(m_run.left, m_run.right, m_run.cutoff, m, s.stageQ, s.compensation, s.stages);
      return m;
    }
    m_chain.ProcessStereoRun(m_run.left, m_run.right, m_run.cutoff, m, s.stageQ, s.compensation, s.stages);
    m_mixOut(m_run.left, m_run.right, m_run.level, m_run.fade, m_run.amp, m, out0 + done,
             out1 ? out1 + done : nullptr);
    m_samplesSinceStart += m;
    done += m;
    if (ends) {
      m_active = false;
      return done;
    }
  }
  return n;
}

void SynthVoice::StepRetriggerFade(float& left, float& right) noexcept {
  if (m_retriggerState == 0) return;
  left *= m_retriggerGain;
  right *= m_retriggerGain;
  if (m_retriggerState == -1) {
    m_retriggerGain += 1.0f / 64.0f;
    if (m_retriggerGain > 1.0f) {
      m_retriggerGain = 1.0f;
      m_retriggerState = 0;
    }
  } else {
    m_retriggerGain -= 1.0f / 64.0f;
    if (m_retriggerGain < 0.0f) {
      m_retriggerGain = 0.0f;
      m_retriggerState = -1;
      ResetPhases();
    }
  }
}

// Up to eight samples of a retrigger call: their unison inputs, cutoff targets and amplitude,
// then their unison output.
struct SynthVoice::RetriggerBatch {
  static constexpr int kSamples = 8;
  alignas(32) double f1[kSamples];
  alignas(32) double f2[kSamples];
  alignas(32) float fm1[kSamples];
  alignas(32) float fm2[kSamples];
  alignas(32) float follower[kSamples];
  alignas(32) float left[kSamples];
  alignas(32) float right[kSamples];
  float cutoff[kSamples];
  float amp[kSamples];
  float fade[kSamples];
};

// The samples of a batch of up to len: a fade out ends with the sample whose step takes its gain
// below 0, and the phase and LFO reset there must come before the next sample's modulators and
// oscillators. The gain is stepped as StepRetriggerFade steps it, so the count is exact.
int SynthVoice::RetriggerBatchLength(int len) const noexcept {
  if (m_retriggerState != 1) return len;
  float gain = m_retriggerGain;
  for (int j = 0; j < len; ++j) {
    gain -= 1.0f / 64.0f;
    if (gain < 0.0f) return j + 1;
  }
  return len;
}

// Steps everything but the oscillators, the filters and the fade over up to len samples from
// sample `at` of the call, in the order of one sample at a time, keeping what the later stages
// read; returns the samples the voice lasts, with ends set when it ends within them.
int SynthVoice::GatherRetrigger(const CallSettings& s, int at, int len, ModulationOutputs& mod,
                                RetriggerBatch& b, bool& ends) noexcept {
  const ParSet& p = *m_parSet;
  for (int j = 0; j < len; ++j) {
    m_frequency = (s.glide * m_frequency + m_target) * s.glideFactor;
    AmpChain chain = TakeAmpChain();
    b.amp[j] = chain.Step(m_amp.Value(), b.fade[j]);
    KeepAmpChain(chain);
    m_modulators.Evaluate(p, *m_content, m_velocity, s.wholeBlock ? at + j : m_chunkOffset, m_frequency,
                          s.beta, mod);
    m_modulators.Step();
    m_amp.Step();
    b.f1[j] = double(mod.ratio[0]) * s.osc1Base * double(m_frequency);
    b.f2[j] = double(mod.ratio[1]) * s.osc2Base * double(m_frequency);
    b.fm1[j] = mod.fm[0];
    b.fm2[j] = mod.fm[1];
    b.cutoff[j] = mod.ratio[2] * s.cutoffBase * mod.ratio[3];
    // The oscillators read the gains and drive fixed for the call; the smoothers step on.
    m_osc1Gain.Step(p.osc1Gain);
    m_osc2Gain.Step(p.osc2Gain);
    m_distortion.Step(p.filterDistortion);
    b.follower[j] = m_follower;
    if (m_amp.IsDone() || m_fadeCounter < 0) {
      ends = true;
      return j + 1;
    }
  }
  return len;
}

// The batch's m oscillator samples through the DC blocker, the filters at each sample's cutoff,
// the clip and the retrigger fade, added to the outputs.
void SynthVoice::FinishRetrigger(const CallSettings& s, const RetriggerBatch& b, int m, float* out0,
                                 float* out1) noexcept {
  const ParSet& p = *m_parSet;
  for (int j = 0; j < m; ++j) {
    float left = b.left[j], right = b.right[j];
    if (s.dc) {
      left = DcBlock(m_dcL, left, m_dcK, m_dcFactor);
      right = DcBlock(m_dcR, right, m_dcK, m_dcFactor);
    }
    m_chain.SetTargets(b.cutoff[j], s.stageQ, s.compensation, s.stages);
    m_chain.ProcessStereo(left, right);
    left = SoftClip(left * 0.175f);
    right = SoftClip(right * 0.175f);
    StepRetriggerFade(left, right);

    m_ampLevelSmoothed = (m_k500 * m_ampLevelSmoothed + p.ampLevel) * m_inv500;
    const float gain = m_ampLevelSmoothed * b.fade[j] * b.amp[j];
    if (!out1) {
      out0[j] += 0.25f * gain * (left + right);
    } else {
      out0[j] += 0.5f * gain * left;
      out1[j] += 0.5f * gain * right;
    }
    ++m_samplesSinceStart;
  }
}

// While a retrigger fades, in batches of up to eight samples that end where the fade out resets
// the phases: the oscillators take a batch as one partial block, the rest goes sample by sample.
int SynthVoice::RenderRetrigger(float* const* outputs, int n, const CallSettings& s) noexcept {
  UnisonRun unison = s.unison;  // with the batch's rows
  const UnisonRenderer renderBatch = PickPartialRenderer(s.mix, unison.sync);
  RetriggerBatch b;
  ModulationOutputs mod;
  unison.f1 = b.f1;
  unison.f2 = b.f2;
  unison.fm1 = b.fm1;
  unison.fm2 = b.fm2;
  unison.follower = b.follower;
  float* out0 = outputs[0];
  float* out1 = m_channels >= 2 ? outputs[1] : nullptr;
  for (int done = 0; done < n;) {
    const int len = RetriggerBatchLength(std::min(RetriggerBatch::kSamples, n - done));
    bool ends = false;
    const int m = GatherRetrigger(s, done, len, mod, b, ends);
    std::fill_n(b.left, m, 0.0f);
    std::fill_n(b.right, m, 0.0f);
    renderBatch(unison, m, b.left, b.right);
    FinishRetrigger(s, b, m, out0 + done, out1 ? out1 + done : nullptr);
    done += m;
    if (ends) {
      m_active = false;
      return done;
    }
  }
  return n;
}

}  // namespace Qor::Synth
