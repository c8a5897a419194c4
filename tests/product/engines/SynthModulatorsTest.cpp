#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "SynthTestSupport.h"
#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/modulators/SynthModulators.h"
#include "product/engines/synth/shared/SynthParSet.h"
#include "testing/AllocCounter.h"

using namespace Qor::Synth;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthModulatorsTest {

namespace {

constexpr double kRate = 44100.0;

// A content without wave sets: only its MonoLfo and analysis tracks are used here.
struct Fixture {
  SynthTest::MessageCapture quiet;
  SynthContent content{float(kRate), 0};
  ParSet parSet;
  VoiceModulators mods{kRate};
  VelocityValues velocity;
  ModulationOutputs out;

  // Evaluates and steps one sample; returns slot s's ratio.
  float Tick(int s, int u = 0) {
    mods.Evaluate(parSet, content, velocity, u, 440.0, 1.0, out);
    mods.Step();
    return out.ratio[s];
  }
};

}  // namespace

TEST(SynthParSet, DefaultsAndReferenceCounting) {
  SynthTest::MessageCapture messages;
  ParSet p;
  EXPECT_EQ(p.tuning, 440.0f);
  EXPECT_EQ(p.cutoff, 22050.0f);
  EXPECT_EQ(p.ampRelease, 100.0f);
  EXPECT_EQ(p.ampAttack, 10.0f);
  EXPECT_EQ(p.ampSustain, 1.0f);
  EXPECT_EQ(p.filterStages, 4);
  EXPECT_EQ(p.panWidth, 1.0f);
  EXPECT_FLOAT_EQ(p.osc1Ratio, float(std::exp2(1.0 / 240)));
  EXPECT_FLOAT_EQ(p.osc2Ratio, float(std::exp2(139.0 / 240)));
  EXPECT_EQ(p.ampShape, 1);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(p.slots[s].source, kSourceNone);
    EXPECT_EQ(p.adShape[s], 1);
  }
  for (const auto& v : p.velocity) {
    EXPECT_EQ(v.amount, 0.0f);
    EXPECT_EQ(v.curve, 1.0f);
  }
  EXPECT_EQ(p.RefCount(), 0);
  p.Retain();
  p.Release();
  EXPECT_EQ(messages.Lines().size(), 0u);
  p.Release();
  EXPECT_EQ(messages.Count("error releasing parset\n"), 1);
  p.Retain();
  p.tuning = 442.0f;  // still usable
  EXPECT_EQ(p.tuning, 442.0f);
}

TEST(SynthModulators, VelocityValues) {
  ParSet p;
  // Velocity 127 gives 1 through every curve.
  for (auto& v : p.velocity) v = {1.0f, 2.0f};
  p.velocity[kVelocityOsc1Pitch] = {1.0f, 0.5f};  // one octave
  p.velocity[kVelocityCutoff] = {0.5f, 1.0f};
  VelocityValues full = ComputeVelocityValues(p, 1.0f);
  EXPECT_FLOAT_EQ(full.osc1PitchRatio, 2.0f);
  EXPECT_FLOAT_EQ(full.osc2PitchRatio, 2.0f);
  EXPECT_FLOAT_EQ(full.cutoffRatio, 32.0f);
  for (float d : full.depth) EXPECT_FLOAT_EQ(d, 1.0f);
  EXPECT_FLOAT_EQ(full.fmTerm[0], 1.0f);
  EXPECT_FLOAT_EQ(full.ampVelocity, 1.0f);
  // At half velocity: the pitch terms use v, the later ones v^2.
  p.velocity[kVelocityOsc2Pitch] = {2.0f, 1.0f};
  p.velocity[kVelocityBlend] = {1.0f, 1.0f};
  p.velocity[kVelocityMod3] = {0.5f, 1.0f};
  p.velocity[kVelocityMod1] = {0.5f, 1.0f};
  p.velocity[kVelocityAmp] = {0.0f, 0.5f};
  VelocityValues half = ComputeVelocityValues(p, 0.5f);
  EXPECT_NEAR(half.osc1PitchRatio, std::exp2(0.75), 1e-5);
  EXPECT_FLOAT_EQ(half.osc2PitchRatio, 2.0f);
  EXPECT_FLOAT_EQ(half.blendTerm, 0.25f);
  EXPECT_FLOAT_EQ(half.depth[0], 0.5f * 0.5f + 0.5f);
  EXPECT_FLOAT_EQ(half.depth[2], 0.25f * 0.5f + 0.5f);
  EXPECT_FLOAT_EQ(half.ampVelocity, 2 * 0.25f - 0.0625f);
  // Velocity 0 through a zero amount leaves every ratio at 1.
  ParSet neutral;
  VelocityValues zero = ComputeVelocityValues(neutral, 0.0f);
  EXPECT_FLOAT_EQ(zero.osc1PitchRatio, 1.0f);
  EXPECT_FLOAT_EQ(zero.depth[3], 1.0f);
}

TEST(SynthModulators, PolyLfoSweepsAnOctaveEitherWayAndFadesIn) {
  Fixture f;
  f.parSet.slots[0] = {kSourceLfoPoly, 1200.0f, 10.0f};
  f.mods.Reset(f.parSet);
  float lo = 10, hi = 0;
  for (int i = 0; i < 4410 + 2; ++i) {
    const float r = f.Tick(0);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_NEAR(lo, 0.5f, 1e-3);
  EXPECT_NEAR(hi, 2.0f, 2e-3);

  // 1000 ms fade-in: the depth follows the square of the ramp. A 1 Hz LFO is at its top at
  // 0.25 s (fade 0.25, log2 ratio 0.0625) and at its bottom at 0.75 s (fade 0.75).
  f.parSet.slots[0] = {kSourceLfoPoly, 1200.0f, 1.0f};
  f.parSet.slotTimes[0].value2 = 1000.0f;
  f.mods.Reset(f.parSet);
  std::vector<float> octaves;
  for (int i = 0; i < 44100; ++i) octaves.push_back(std::log2(f.Tick(0)));
  EXPECT_NEAR(octaves[11025], 0.0625f, 1e-3);  // the fade ramp accumulates in float
  EXPECT_NEAR(octaves[33075], -0.5625f, 1e-3);
  EXPECT_NEAR(octaves[22050], 0.0f, 1e-3);
}

TEST(SynthModulators, AdEnvelopeWithZeroTimes) {
  for (int shape : {0, 1}) {
    Fixture f;
    f.parSet.slots[0] = {kSourceAdEnvelope, 1200.0f, 0.0f};
    f.parSet.adShape[0] = shape;
    f.mods.Reset(f.parSet);
    f.Tick(0);  // the first step jumps to 1
    EXPECT_EQ(f.mods.Envelope(0).Value(), 1.0f);
    EXPECT_EQ(f.mods.Envelope(0).Stage(), 1);
    f.Tick(0);
    EXPECT_EQ(f.mods.Envelope(0).Value(), 0.001f);
    const float expected = shape == 0 ? 0.001f : 1e-12f;
    EXPECT_FLOAT_EQ(f.mods.Envelope(0).Output(), expected);
    EXPECT_FLOAT_EQ(f.Tick(0), Exp2Lookup(expected));
  }
}

TEST(SynthModulators, AdEnvelopeTimesAndDecayOnlySource) {
  Fixture f;
  f.parSet.slots[2] = {kSourceAdEnvelope, 2400.0f, 0.0f};
  f.parSet.slotTimes[2] = {10.0f, 20.0f};
  f.parSet.adShape[2] = 0;
  f.mods.Reset(f.parSet);
  int toPeak = 0;
  while (f.mods.Envelope(2).Stage() == 0 && toPeak < 10000) {
    f.Tick(2);
    ++toPeak;
  }
  EXPECT_NEAR(toPeak, 441, 1);
  int toFloor = 0;
  while (f.mods.Envelope(2).Value() > 0.001f && toFloor < 10000) {
    f.Tick(2);
    ++toFloor;
  }
  EXPECT_NEAR(toFloor, 882, 2);
  // Source 6 ignores the attack time.
  f.parSet.slots[3] = {kSourceDecayEnvelope, 1200.0f, 0.0f};
  f.parSet.slotTimes[3] = {500.0f, 20.0f};
  f.mods.Reset(f.parSet);
  f.Tick(3);
  EXPECT_EQ(f.mods.Envelope(3).Value(), 1.0f);
}

TEST(SynthModulators, FmSlot) {
  Fixture f;
  f.parSet.slots[0] = {kSourceFm, 8.0f, 1.0f};
  f.mods.Reset(f.parSet);
  float peak = 0;
  for (int i = 0; i < 400; ++i) {
    f.Tick(0);
    EXPECT_EQ(f.out.ratio[0], 1.0f);
    peak = std::max(peak, std::fabs(f.out.fm[0]));
  }
  EXPECT_NEAR(peak, 0.8f, 1e-3);
  // A larger index is limited to 8/10.
  f.parSet.slots[0].value0 = 30.0f;
  for (int i = 0; i < 400; ++i) peak = std::max(peak, std::fabs((f.Tick(0), f.out.fm[0])));
  EXPECT_NEAR(peak, 0.8f, 1e-3);
  // A negative total gives no FM.
  f.parSet.slots[0].value0 = -1.0f;
  f.velocity.fmTerm[0] = 0.1f;
  for (int i = 0; i < 400; ++i) EXPECT_EQ((f.Tick(0), f.out.fm[0]), 0.0f);
  // Slots 3 and 4 ignore FM.
  f.parSet.slots[2] = {kSourceFm, 8.0f, 1.0f};
  EXPECT_EQ(f.Tick(2), 1.0f);
}

TEST(SynthModulators, FollowersReadTheAnalysisTracks) {
  Fixture f;
  f.parSet.slots[1] = {kSourceEnvelopeFollower, 1200.0f, 0.0f};
  f.parSet.slotTimes[1] = {0.0f, 0.0f};
  std::vector<float> input(256, 0.5f);
  const float* channels[] = {input.data()};
  f.content.AnalyseBlock(channels, 256);
  ASSERT_EQ(f.content.TrackLength(), 256);
  // Zero times: the follower is the track itself.
  for (int u = 0; u < 256; u += 17) {
    const float r = f.Tick(1, u);
    EXPECT_FLOAT_EQ(r, Exp2Lookup(f.content.EnvelopeTrack()[u]));
  }
  // Beyond the track the input reads 0.
  f.Tick(1, 300);
  EXPECT_EQ(f.mods.EnvelopeFollower(1).Value(), 0.0f);

  // Attack and decay coefficients reach -60 dB of a step in their times.
  Follower follower(kRate);
  follower.SetTimes(10.0f, 100.0f);
  EXPECT_NEAR(follower.AttackCoefficient(), DecayCoefficient(441, 1, 0.001), 1e-9);
  EXPECT_NEAR(follower.DecayCoefficient(), DecayCoefficient(4410, 1, 0.001), 1e-9);
  follower.Process(0.0f);  // sets the value
  for (int i = 0; i < 441; ++i) follower.Process(1.0f);
  EXPECT_NEAR(follower.Value(), 0.999f, 1e-4);
  for (int i = 0; i < 4410; ++i) follower.Process(0.0f);
  EXPECT_NEAR(follower.Value(), 0.001f, 1e-4);
}

TEST(SynthModulators, MonoLfoSharedThroughTheContent) {
  Fixture f;
  f.parSet.slots[0] = {kSourceLfoMono, 1200.0f, 441.0f};
  f.Tick(0);                                // sets the rate; it applies from the next block
  EXPECT_EQ(f.content.Lfo(0).At(5), 0.0f);  // no buffer yet
  f.content.AnalyseBlock(nullptr, 200);
  const MonoLfo& lfo = f.content.Lfo(0);
  EXPECT_EQ(lfo.Capacity(), 200);
  EXPECT_EQ(lfo.At(0), 0.0f);  // the first sample after creation is silent
  // 441 Hz: 100 samples per period.
  EXPECT_NEAR(lfo.At(25), 1.0f, 1e-5);
  EXPECT_NEAR(lfo.At(75), -1.0f, 1e-5);
  EXPECT_EQ(lfo.At(500), lfo.At(199));
  EXPECT_FLOAT_EQ(f.Tick(0, 25), Exp2Lookup(lfo.At(25)));
  f.content.Lfo(0).ResetPhase();
  f.content.AnalyseBlock(nullptr, 10);
  EXPECT_EQ(lfo.At(0), 0.0f);
  EXPECT_EQ(lfo.Capacity(), 200);
}

TEST(SynthModulators, AmpEnvelopes) {
  // Linear, released during the attack at 0.5 with a 100 ms release.
  AmpEnvelope linear(kRate, false);
  linear.Configure(100.0f, 0.0f, 1.0f, 100.0f);
  while (linear.Value() < 0.5f) linear.Step();
  const float level = linear.Value();
  linear.Release();
  linear.Release();  // a second release (pedal up after note off) changes nothing
  linear.Step();
  const float drop = level - linear.Value();
  EXPECT_NEAR(drop, level / (0.1 * kRate), 1e-7);
  int n = 1;
  while (!linear.IsDone() && n < 100000) {
    linear.Step();
    ++n;
  }
  EXPECT_NEAR(n, 4410 * (1 - 0.001 / level), 1.5);

  // Linear decay to the sustain level.
  AmpEnvelope ads(kRate, false);
  ads.Configure(0.0f, 10.0f, 0.25f, 100.0f);
  ads.Step();
  EXPECT_EQ(ads.Value(), 1.0f);
  for (int i = 0; i < 441; ++i) ads.Step();
  EXPECT_NEAR(ads.Value(), 0.25f, 1e-5);
  for (int i = 0; i < 441; ++i) ads.Step();
  EXPECT_FLOAT_EQ(ads.Value(), 0.25f);

  // Exponential: attack towards 1, decay to sustain, release falls 60 dB in its time.
  AmpEnvelope exp(kRate, true);
  exp.Configure(10.0f, 50.0f, 0.5f, 200.0f);
  // From 0.001, within 0.01 of 1 after 441 * log(0.01/0.999)/log(0.001) = 294 steps; then it decays.
  int attack = 0;
  while (exp.Value() < 0.99f && attack < 1000) {
    exp.Step();
    ++attack;
  }
  EXPECT_NEAR(attack, 294, 1);
  for (int i = 0; i < 44100; ++i) exp.Step();
  EXPECT_NEAR(exp.Value(), 0.5f, 1e-4);
  exp.Release();
  for (int i = 0; i < 8820; ++i) exp.Step();
  EXPECT_NEAR(exp.Value(), 0.0005f, 1e-5);
  EXPECT_TRUE(exp.IsDone());
  // Reset keeps the level, so a restarted note attacks from where it is.
  exp.Reset();
  EXPECT_FALSE(exp.IsDone());
  EXPECT_NEAR(exp.Value(), 0.0005f, 1e-5);
}

TEST(SynthModulators, SmootherTakes100msToMinus60dB) {
  Smoother s(kRate);
  EXPECT_EQ(s.Step(0.3f), 0.3f);  // the first step jumps
  s.Step(1.3f);
  for (int i = 1; i < 4410; ++i) s.Step(1.3f);
  EXPECT_NEAR(s.Value(), 1.3f - 0.001f, 1e-5);
}

TEST(SynthModulators, EvaluationDoesNotAllocate) {
  Fixture f;
  f.content.Reserve(512);
  for (int s = 0; s < 4; ++s) f.parSet.slots[s] = {s + 2, 100.0f, 3.0f};
  f.mods.Reset(f.parSet);
  std::vector<float> input(512, 0.1f);
  const float* channels[] = {input.data()};
  TestKit::AllocationScope scope;
  for (int block = 0; block < 4; ++block) {
    f.content.AnalyseBlock(channels, 512);
    for (int u = 0; u < 512; ++u) f.Tick(0, u);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

TEST(SynthModulators, RunsEqualSampleBySampleEvaluation) {
  // Every source in every slot, with fades, LFOs turning, envelopes crossing their stages,
  // followers reading past the tracks and FM under a gliding frequency, then a held one (a note
  // at rest), over run lengths that leave ragged tails.
  Fixture f;
  std::vector<float> input(512);
  SynthRandom random(7);
  for (std::size_t i = 0; i < input.size(); ++i)
    input[i] = float(std::sin(0.05 * double(i))) * float(random.Next()) / 32768.0f;
  const float* channels[] = {input.data()};
  f.content.AnalyseBlock(channels, 512);
  f.velocity.depth[0] = 0.7f;
  f.velocity.depth[3] = 1.3f;
  f.velocity.fmTerm[1] = 0.2f;
  const int lengths[] = {1, 7, 8, 13, 64, 3, 32, 64, 64, 9, 64, 64, 64, 16, 64, 64};
  for (int arrangement = 0; arrangement < 8; ++arrangement) {
    for (int s = 0; s < 4; ++s) {
      // LFO rates that turn a few times over the runs, one of them backwards.
      const float rate = (s == 3 ? -97.0f : 97.0f) * float(s + 1);
      f.parSet.slots[s] = {(arrangement + s) % 8, 150.0f * float(s + 1), rate};
      f.parSet.slotTimes[s] = {1.0f + float(s), 5.0f + float(s)};
      f.parSet.adShape[s] = (arrangement + s) % 2;
    }
    VoiceModulators run(kRate);
    f.mods.Reset(f.parSet);
    run.Reset(f.parSet);
    int u0 = arrangement % 2 == 0 ? 0 : 440;  // odd arrangements run past the tracks' end
    double frequency = 220.0;
    for (std::size_t r = 0; r < std::size(lengths); ++r) {
      const int length = lengths[r];
      const bool advanceU = length != 13;
      float frequencies[ModulationRun::kMaxSamples];
      ModulationRun expected;
      for (int j = 0; j < length; ++j) {
        if (r < 10) frequency = frequency * 0.999 + 0.4;  // gliding towards 400 Hz, then held
        frequencies[j] = float(frequency);
        f.mods.Evaluate(f.parSet, f.content, f.velocity, advanceU ? u0 + j : u0, frequencies[j], 1.01, f.out);
        f.mods.Step();
        for (int s = 0; s < 4; ++s) expected.ratio[s][j] = f.out.ratio[s];
        for (int s = 0; s < 2; ++s) expected.fm[s][j] = f.out.fm[s];
      }
      ModulationRun actual;
      run.EvaluateRun(f.parSet, f.content, f.velocity, u0, advanceU, frequencies, 1.01, length, actual);
      for (int s = 0; s < 4; ++s)
        ASSERT_EQ(std::memcmp(expected.ratio[s], actual.ratio[s], sizeof(float) * std::size_t(length)), 0)
            << "arrangement " << arrangement << " slot " << s << " run at " << u0;
      for (int s = 0; s < 2; ++s)
        ASSERT_EQ(std::memcmp(expected.fm[s], actual.fm[s], sizeof(float) * std::size_t(length)), 0)
            << "arrangement " << arrangement << " FM " << s << " run at " << u0;
      if (advanceU) u0 += length;
    }
  }
}

TEST(SynthModulators, FollowersPreparedTogetherEqualFollowersStepAlone) {
  // Eleven voices (a group of eight and a ragged one), followers on two slots, some voices
  // fresh and some far along; runs taken whole, cut short (a voice that ends), taken after the
  // inputs changed (the preparation is stale) or not taken at all.
  Fixture f;
  std::vector<float> input(512);
  SynthRandom random(11);
  for (std::size_t i = 0; i < input.size(); ++i)
    input[i] = float(std::sin(0.03 * double(i))) * float(random.Next()) / 32768.0f;
  const float* channels[] = {input.data()};
  f.content.AnalyseBlock(channels, 512);
  f.parSet.slots[0] = {kSourceEnvelopeFollower, 1200.0f, 0.0f};
  f.parSet.slots[2] = {kSourceZeroCrossing, 300.0f, 0.0f};
  f.parSet.slotTimes[0] = {3.0f, 40.0f};
  f.parSet.slotTimes[2] = {1.0f, 9.0f};
  constexpr int kVoices = 11;
  std::vector<VoiceModulators> together(kVoices, VoiceModulators(kRate)),
      alone(kVoices, VoiceModulators(kRate));
  float frequencies[ModulationRun::kMaxSamples];
  for (float& x : frequencies) x = 300.0f;
  // Voices start at different times: voice v has already run v short runs.
  for (int v = 0; v < kVoices; ++v)
    for (int k = 0; k < v; ++k) {
      ModulationRun scratch;
      together[std::size_t(v)].EvaluateRun(f.parSet, f.content, f.velocity, 17 * k, true, frequencies, 1.0, 5,
                                           scratch);
      alone[std::size_t(v)].EvaluateRun(f.parSet, f.content, f.velocity, 17 * k, true, frequencies, 1.0, 5,
                                        scratch);
    }
  std::vector<VoiceModulators*> voices;
  for (auto& m : together) voices.push_back(&m);
  int u0 = 40;
  for (int round = 0; round < 12; ++round) {
    const bool advanceU = round % 3 != 1;
    const int n = round % 4 == 3 ? 64 : 32;
    VoiceModulators::PrepareFollowers(voices.data(), kVoices, f.parSet, f.content, u0, advanceU, n);
    if (round == 5) {
      // New analysis after the preparation: every voice must step its followers itself.
      for (std::size_t i = 0; i < input.size(); ++i) input[i] *= 0.5f;
      f.content.AnalyseBlock(channels, 512);
    }
    for (int v = 0; v < kVoices; ++v) {
      if ((v + round) % 7 == 6) continue;  // this voice does not render this time
      const int m = (v + round) % 5 == 4 ? 1 + v : n;
      ModulationRun expected, actual;
      alone[std::size_t(v)].EvaluateRun(f.parSet, f.content, f.velocity, u0, advanceU, frequencies, 1.0, m,
                                        expected);
      together[std::size_t(v)].EvaluateRun(f.parSet, f.content, f.velocity, u0, advanceU, frequencies, 1.0, m,
                                           actual);
      for (int s = 0; s < 4; ++s)
        ASSERT_EQ(std::memcmp(expected.ratio[s], actual.ratio[s], sizeof(float) * std::size_t(m)), 0)
            << "round " << round << " voice " << v << " slot " << s;
    }
    u0 = (u0 + 37) % 400;
  }
  for (int v = 0; v < kVoices; ++v) {
    EXPECT_EQ(together[std::size_t(v)].EnvelopeFollower(0).Value(),
              alone[std::size_t(v)].EnvelopeFollower(0).Value());
    EXPECT_EQ(together[std::size_t(v)].ZeroCrossingFollower(2).Value(),
              alone[std::size_t(v)].ZeroCrossingFollower(2).Value());
  }
}

TEST(SynthModulators, VoicesStruckTogetherShareTheirPreparedValues) {
  // Ten voices in chords of three (and a lone one), two LFO slots (one fading in, one turning
  // fast) and two followers; within a chord some voices play at another depth. Voices skip a
  // run, end a run early or restart their note, so chords split and states part; every voice
  // must get what it computes alone.
  Fixture f;
  std::vector<float> input(512);
  SynthRandom random(5);
  for (std::size_t i = 0; i < input.size(); ++i)
    input[i] = float(std::sin(0.02 * double(i))) * float(random.Next()) / 32768.0f;
  const float* channels[] = {input.data()};
  f.content.AnalyseBlock(channels, 512);
  f.parSet.slots[0] = {kSourceLfoPoly, 700.0f, 3.0f};
  f.parSet.slots[1] = {kSourceEnvelopeFollower, 1200.0f, 0.0f};
  f.parSet.slots[2] = {kSourceZeroCrossing, 300.0f, 0.0f};
  f.parSet.slots[3] = {kSourceLfoPoly, -900.0f, 1700.0f};
  f.parSet.slotTimes[0] = {20.0f, 0.0f};
  f.parSet.slotTimes[1] = {3.0f, 40.0f};
  f.parSet.slotTimes[2] = {1.0f, 9.0f};
  f.parSet.slotTimes[3] = {0.0f, 0.0f};
  constexpr int kVoices = 10;
  std::vector<VoiceModulators> together(kVoices, VoiceModulators(kRate)),
      alone(kVoices, VoiceModulators(kRate));
  std::vector<VelocityValues> velocity(kVoices);
  for (int v = 0; v < kVoices; ++v)
    for (int s = 0; s < 4; ++s)
      velocity[std::size_t(v)].depth[s] = v % 3 == 2 ? 0.6f + 0.1f * float(s) : 1.0f;
  float frequencies[ModulationRun::kMaxSamples];
  for (float& x : frequencies) x = 300.0f;
  // Chord c starts at run c: the voices of a chord stand at the same place.
  for (int v = 0; v < kVoices; ++v) {
    together[std::size_t(v)].Reset(f.parSet);
    alone[std::size_t(v)].Reset(f.parSet);
    for (int k = 0; k < v / 3; ++k) {
      ModulationRun scratch;
      together[std::size_t(v)].EvaluateRun(f.parSet, f.content, velocity[std::size_t(v)], 9 * k, true,
                                           frequencies, 1.0, 9, scratch);
      alone[std::size_t(v)].EvaluateRun(f.parSet, f.content, velocity[std::size_t(v)], 9 * k, true,
                                        frequencies, 1.0, 9, scratch);
    }
  }
  std::vector<VoiceModulators*> voices;
  for (auto& m : together) voices.push_back(&m);
  int u0 = 30;
  int taken = 0;
  for (int round = 0; round < 24; ++round) {
    const bool advanceU = round % 3 != 1;
    const int n = round % 4 == 3 ? 64 : 32;
    if (round == 10) {
      // The first chord is struck again, harder: its voices restart together at new depths.
      for (int v = 0; v < 3; ++v) {
        for (float& depth : velocity[std::size_t(v)].depth) depth *= 1.5f;
        together[std::size_t(v)].Reset(f.parSet);
        alone[std::size_t(v)].Reset(f.parSet);
      }
    }
    VoiceModulators::PrepareFollowers(voices.data(), kVoices, f.parSet, f.content, u0, advanceU, n);
    for (int v = 0; v < kVoices; ++v) {
      if (round > 12 && (v + round) % 9 == 8) continue;  // this voice does not render this time
      const int m = round > 14 && (v + round) % 6 == 5 ? 1 + v : n;
      taken += m == n;
      ModulationRun expected, actual;
      alone[std::size_t(v)].EvaluateRun(f.parSet, f.content, velocity[std::size_t(v)], u0, advanceU,
                                        frequencies, 1.0, m, expected);
      together[std::size_t(v)].EvaluateRun(f.parSet, f.content, velocity[std::size_t(v)], u0, advanceU,
                                           frequencies, 1.0, m, actual);
      for (int s = 0; s < 4; ++s)
        ASSERT_EQ(std::memcmp(expected.ratio[s], actual.ratio[s], sizeof(float) * std::size_t(m)), 0)
            << "round " << round << " voice " << v << " slot " << s;
      for (int s = 0; s < 2; ++s)
        ASSERT_EQ(std::memcmp(expected.fm[s], actual.fm[s], sizeof(float) * std::size_t(m)), 0)
            << "round " << round << " voice " << v << " FM " << s;
    }
    u0 = (u0 + 41) % 560;  // some runs reach past the tracks' end
  }
  EXPECT_GT(taken, 150);
  for (int v = 0; v < kVoices; ++v) {
    for (int s : {0, 3}) {
      EXPECT_EQ(together[std::size_t(v)].Lfo(s).Phase(), alone[std::size_t(v)].Lfo(s).Phase());
      EXPECT_EQ(together[std::size_t(v)].Lfo(s).Fade(), alone[std::size_t(v)].Lfo(s).Fade());
    }
    EXPECT_EQ(together[std::size_t(v)].EnvelopeFollower(1).Value(),
              alone[std::size_t(v)].EnvelopeFollower(1).Value());
    EXPECT_EQ(together[std::size_t(v)].ZeroCrossingFollower(2).Value(),
              alone[std::size_t(v)].ZeroCrossingFollower(2).Value());
  }
}

TEST(SynthModulators, TracedLfoEqualsSteppedLfo) {
  // Still, slow, fast and backward rates; fading in, faded in, and phases just below a turn;
  // runs from one sample to the largest, with ragged tails.
  const double rates[] = {0.0, 0.7, 5.0, 311.0, 4100.0, -13.0};
  const double phases[] = {0.0, 1.3, 6.2831, 6.0};
  const int lengths[] = {1, 3, 4, 5, 8, 31, 32, 33, 64};
  for (double rate : rates)
    for (double start : phases)
      for (float fadeIn : {0.0f, 0.3f, 5.0f})
        for (int n : lengths) {
          VoiceLfo traced(kRate), stepped(kRate);
          for (VoiceLfo* lfo : {&traced, &stepped}) {
            lfo->Reset(fadeIn);
            lfo->SetRate(rate);
            lfo->SetPhase(start);
            if (fadeIn == 0.0f) lfo->Step();  // faded in already
          }
          float phase[ModulationRun::kMaxSamples], fade[ModulationRun::kMaxSamples];
          traced.Trace(phase, fade, n);
          for (int j = 0; j < n; ++j) {
            ASSERT_EQ(phase[j], float(stepped.Phase())) << rate << " " << start << " " << n << " at " << j;
            ASSERT_EQ(fade[j], stepped.Fade()) << rate << " " << start << " " << n << " at " << j;
            stepped.Step();
          }
          ASSERT_EQ(traced.Phase(), stepped.Phase());
          ASSERT_EQ(traced.Fade(), stepped.Fade());
        }
}

TEST(SynthModulators, LfoTracedWithRatesEqualsRateSetAtEachStep) {
  // Runs at the LFO's own rate, held at a new one, changing within the run and not a number,
  // fading in and faded in, so that both the held and the changing paths are taken.
  struct Case {
    const char* name;
    double first, later;
    int changeAt;
  };
  const Case cases[] = {{"own rate", 5.0, 5.0, -1},
                        {"new rate held", 311.0, 311.0, -1},
                        {"changes", 311.0, 4100.0, 20},
                        {"changes at the last", 0.7, 13.0, 40},
                        {"not a number", std::nan(""), std::nan(""), -1}};
  for (const Case& c : cases)
    for (float fadeIn : {0.0f, 5.0f})
      for (int n : {1, 7, 41, 64}) {
        VoiceLfo traced(kRate), stepped(kRate);
        for (VoiceLfo* lfo : {&traced, &stepped}) {
          lfo->Reset(fadeIn);
          lfo->SetRate(5.0);
          lfo->SetPhase(1.3);
          if (fadeIn == 0.0f) lfo->Step();
        }
        double hz[ModulationRun::kMaxSamples];
        for (int j = 0; j < n; ++j) hz[j] = c.changeAt >= 0 && j >= c.changeAt ? c.later : c.first;
        float phase[ModulationRun::kMaxSamples], fade[ModulationRun::kMaxSamples];
        traced.TraceWithRates(hz, phase, fade, n);
        for (int j = 0; j < n; ++j) {
          stepped.SetRate(hz[j]);
          const float p = float(stepped.Phase());
          ASSERT_EQ(std::memcmp(&phase[j], &p, sizeof p), 0) << c.name << " " << n << " at " << j;
          ASSERT_EQ(fade[j], stepped.Fade()) << c.name << " " << n << " at " << j;
          stepped.Step();
        }
        const double a = traced.Phase(), b = stepped.Phase();
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c.name << " " << n;
        ASSERT_EQ(traced.Fade(), stepped.Fade()) << c.name << " " << n;
      }
}

TEST(SynthModulators, FollowersSteppedTogetherEqualFollowersSteppedAlone) {
  // Groups of one to eleven followers at different values and times, one not yet started,
  // over runs with ragged tails, on varying and constant inputs; some outputs not taken.
  SynthRandom random(3);
  float input[ModulationRun::kMaxSamples];
  for (float& x : input) x = float(random.Next()) / 32768.0f;
  for (int count : {1, 3, 8, 11})
    for (int n : {1, 7, 8, 13, 32, 61, 64})
      for (bool constant : {false, true}) {
        std::vector<Follower> together, alone;
        for (int k = 0; k < count; ++k) {
          Follower f(kRate);
          f.SetTimes(1.0f + float(k), 30.0f - float(k));
          if (k != 2) f.Process(float(k) * 0.1f);
          together.push_back(f);
          alone.push_back(f);
        }
        std::vector<Follower*> followers;
        std::vector<std::vector<float>> rows(std::size_t(count), std::vector<float>(std::size_t(n), -1.0f));
        std::vector<float*> out;
        for (int k = 0; k < count; ++k) {
          followers.push_back(&together[std::size_t(k)]);
          out.push_back(k == 5 ? nullptr : rows[std::size_t(k)].data());
        }
        Follower::ProcessRunTogether(followers.data(), count, input, out.data(), n, constant);
        for (int k = 0; k < count; ++k) {
          float expected[ModulationRun::kMaxSamples];
          alone[std::size_t(k)].ProcessRun(input, expected, n, constant);
          if (out[std::size_t(k)]) {
            ASSERT_EQ(std::memcmp(expected, rows[std::size_t(k)].data(), sizeof(float) * std::size_t(n)), 0)
                << count << " followers, " << n << " samples, follower " << k;
          }
          ASSERT_EQ(together[std::size_t(k)].Value(), alone[std::size_t(k)].Value());
        }
      }
}
}  // namespace synthModulatorsTest
