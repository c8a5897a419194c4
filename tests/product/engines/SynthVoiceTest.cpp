#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "SynthEngineTestSupport.h"
#include "product/engines/synth/shared/SynthMath.h"
#include "product/engines/synth/voice/SynthVoice.h"
#include "testing/DspTestKit.h"

using namespace Qor::Synth;
using SynthTest::VoiceRig;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthVoiceTest {

namespace {

constexpr double kPi = 3.141592653589793;

double Rms(const std::vector<float>& x, std::size_t from = 0) {
  return TestKit::Rms(x.data() + from, x.size() - from);
}

void Neutral(ParSet& p) {
  p.stageQ = 0.5f;
  p.filterStages = 1;
  p.panWidth = 0.0f;
}

}  // namespace

TEST(SynthVoice, KeyPanAndPanWidth) {
  struct Case {
    float width;
    float frequency;
    float gL, gR;
  } cases[] = {
      {1.0f, 2093.0f, 0.0f, 1.0f},   // MIDI 96: right only
      {-1.0f, 2093.0f, 1.0f, 0.0f},  // mirrored: left only
      {0.0f, 2093.0f, 0.75f, 0.75f}, {0.0f, 110.0f, 0.75f, 0.75f},
      {1.0f, 8.1758f, 1.0f, 0.0f},  // MIDI 0: left only
  };
  for (const auto& c : cases) {
    VoiceRig rig;
    Neutral(rig.parSet);
    rig.parSet.panWidth = c.width;
    rig.Start(c.frequency);
    rig.Warm();
    rig.Render(4000);
    EXPECT_NEAR(rig.voice->KeyPanLeft(), c.gL, 1e-6f) << c.width << " " << c.frequency;
    EXPECT_NEAR(rig.voice->KeyPanRight(), c.gR, 1e-6f) << c.width << " " << c.frequency;
    if (c.gL == 0.0f) {
      EXPECT_EQ(Rms(rig.left), 0.0);
    }
    if (c.gR == 0.0f) {
      EXPECT_EQ(Rms(rig.right), 0.0);
    }
    if (c.gL == c.gR) {
      EXPECT_NEAR(Rms(rig.left), Rms(rig.right), 1e-6);
    }
    EXPECT_GT(Rms(rig.left) + Rms(rig.right), 0.01);
  }
}

TEST(SynthVoice, UnisonPairSpreadsDetunedCopies) {
  // One unison pair, 100 cents detune, full width: entry 0 unshifted on the right, entry 1
  // 50 cents lower on the left.
  VoiceRig rig;
  Neutral(rig.parSet);
  rig.parSet.filterStages = 4;
  rig.parSet.cutoff = 2000.0f;
  rig.parSet.unisonCount = 1;
  rig.parSet.detune = 100.0f;
  rig.parSet.panWidth = 1.0f;
  rig.Start(220.0f);
  rig.Warm();
  EXPECT_EQ(rig.Render(44100), 44100);
  EXPECT_FLOAT_EQ(rig.voice->UnisonRatio(0), Exp2Lookup(0.0f));
  EXPECT_NEAR(rig.voice->UnisonRatio(1), std::exp2(-50.0 / 1200.0), 1e-5);
  EXPECT_FLOAT_EQ(rig.voice->UnisonPan(0), 1.0f);
  EXPECT_FLOAT_EQ(rig.voice->UnisonPan(1), 0.0f);
  const double low = 220.0 * std::exp2(-50.0 / 1200.0);
  EXPECT_NEAR(TestKit::PeakFrequency(rig.right.data() + 4410, 39690, 44100, 150, 300), 220.0, 0.3);
  EXPECT_NEAR(TestKit::PeakFrequency(rig.left.data() + 4410, 39690, 44100, 150, 300), low, 0.3);
  // Only the window's leakage of the lower tone is left at 220 Hz on the left.
  EXPECT_LT(TestKit::SineAmplitude(rig.left.data() + 4410, 39690, 44100, 220.0),
            0.1 * TestKit::SineAmplitude(rig.left.data() + 4410, 39690, 44100, low));
}

TEST(SynthVoice, FilterChainLimitsAndResponse) {
  FilterChain chain(44100.0);
  chain.SetTargets(30000.0f, 0.5f, 0.0f, 4);
  EXPECT_FLOAT_EQ(chain.Stage(0).CurrentCutoff(), 22040.0f);
  FilterChain low(44100.0);
  low.SetTargets(5.0f, 500.0f, 0.0f, 9);
  EXPECT_FLOAT_EQ(low.Stage(0).CurrentCutoff(), 10.0f);
  EXPECT_FLOAT_EQ(low.Stage(0).CurrentQ(), 100.0f);
  EXPECT_EQ(low.Stages(), 4);
  // Resonance 1 with 4 stages: term 4, so the gain aims at 1/17.
  low.SetTargets(1000.0f, 3.5f, 4.0f, 4);
  EXPECT_FLOAT_EQ(low.CompensationTarget(), 1.0f / 17.0f);

  // One stage against the closed form of the RBJ low-pass.
  for (double f : {200.0, 1000.0, 3000.0}) {
    FilterChain one(44100.0);
    one.SetTargets(1000.0f, 2.0f, 0.0f, 1);
    const auto in = TestKit::Sine(f, 44100.0, 30000, 0.5);
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = one.Process(in[i]);
    const double w0 = 2.0 * kPi * 1000.0 / 44100.0, alpha = std::sin(w0) / 4.0, c = std::cos(w0);
    const auto z1 = std::polar(1.0, -2.0 * kPi * f / 44100.0), z2 = z1 * z1;
    const auto h = ((1.0 - c) / 2.0 + (1.0 - c) * z1 + (1.0 - c) / 2.0 * z2) /
                   ((1.0 + alpha) - 2.0 * c * z1 + (1.0 - alpha) * z2);
    EXPECT_NEAR(TestKit::SineAmplitude(out.data() + 10000, 20000, 44100, f) / 0.5, std::abs(h),
                0.01 * std::abs(h))
        << f;
  }
}

// The chain against four stages stepped one by one, each filtering its own history: a
// gliding, then settling cutoff, a fall to a low cutoff (which damps the resonance), and stage
// counts going down and up again, so that left-out stages fall behind and catch up later.
TEST(SynthVoice, FilterChainMatchesStagesSteppedApart) {
  const double rate = 48000.0;
  FilterChain mono(rate), stereo(rate);
  FilterStage stage[4];
  BiquadHistory right[4];
  for (auto& s : stage) s = FilterStage(rate, 1000.0f, 1.0f, false);
  const auto in = TestKit::Sine(331.0, rate, 12000, 0.7);
  int stages = 4;
  float cutoff = 2000.0f, q = 4.0f;
  // The compensation gain glides toward 1 (term 0) with its one-pole of 100 samples at 44.1 kHz.
  const float k = float(100.0 * rate / 44100.0), factor = float(1.0 / (100.0 * rate / 44100.0 + 1.0));
  float gain = 1.0f;
  for (std::size_t n = 0; n < in.size(); ++n) {
    if (n == 1500) stages = 2;
    if (n == 3000) stages = 4;
    if (n == 4000) cutoff = 20.0f;
    if (n == 5000) stages = 1;
    if (n == 7000) cutoff = 5000.0f, q = 0.7f;
    if (n == 9000) stages = 3;
    const float c = n < 1000 ? cutoff * (1.0f + 0.5f * std::sin(0.01f * float(n))) : cutoff;
    mono.SetTargets(c, q, 0.0f, stages);
    stereo.SetTargets(c, q, 0.0f, stages);
    for (auto& s : stage) s.SetTargets(c, q);
    const float x = in[n], xr = -0.5f * in[n];
    double yl = x, yr = xr;
    for (int i = 0; i < stages; ++i) {
      stage[i].Step(&right[i]);
      yl = stage[i].Filter(yl);
      yr = stage[i].Filter(yr, right[i]);
    }
    gain = (gain * k + 1.0f) * factor;
    float l = x, r = xr;
    stereo.ProcessStereo(l, r);
    ASSERT_EQ(mono.Process(x), float(yl) * gain) << n;
    ASSERT_EQ(l, float(yl) * gain) << n;
    ASSERT_EQ(r, float(yr) * gain) << n;
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(mono.Stage(i).CurrentCutoff(), stage[i].CurrentCutoff()) << n << " " << i;
      ASSERT_EQ(stereo.Stage(i).CurrentQ(), stage[i].CurrentQ()) << n << " " << i;
    }
  }
}

TEST(SynthVoice, NoneDistortionKeepsItsDrivePreGain) {
  // Type NONE: the shaper is the identity and the amount 0, yet a drive above 1 still scales
  // the signal by 10^(D - 1) * D.
  auto level = [](float drive) {
    VoiceRig rig;
    Neutral(rig.parSet);
    rig.parSet.filterDistortion = drive;
    rig.parSet.ampLevel = 0.5f;
    rig.Start(220.0f);
    rig.Render(256);  // the drive smoother starts on the first call
    rig.Render(22050);
    return Rms(rig.left, 4410);
  };
  const double base = level(0.0f);
  EXPECT_NEAR(level(1.0f) / base, 1.0, 1e-3);
  EXPECT_NEAR(level(1.5f) / base, std::pow(10.0, 0.5) * 1.5, 0.01);
}

TEST(SynthVoice, OneChannelTakesAQuarterOfBothSides) {
  VoiceRig stereo(44100.0f, 2), mono(44100.0f, 1);
  for (VoiceRig* rig : {&stereo, &mono}) {
    Neutral(rig->parSet);
    rig->parSet.panWidth = 0.6f;
    rig->Start(330.0f);
    rig->Warm();
    rig->Render(3000);
  }
  EXPECT_GT(Rms(stereo.left), 0.01);
  for (std::size_t i = 0; i < 3000; ++i) {
    ASSERT_NEAR(mono.left[i], 0.5f * (stereo.left[i] + stereo.right[i]), 1e-6f) << i;
    ASSERT_EQ(mono.right[i], 0.0f);
  }
}

TEST(SynthVoice, StrongKeySyncRetriggersWithFades) {
  VoiceRig rig;
  Neutral(rig.parSet);
  rig.parSet.keySyncMode = 0;
  rig.parSet.keySyncReseed = 1;
  SynthVoice& v = rig.Start(220.0f);
  EXPECT_EQ(v.RetriggerState(), 1);  // fade out (from silence), reset, fade in
  rig.Render(2000);
  EXPECT_EQ(v.RetriggerState(), 0);
  EXPECT_NE(v.Phase1(0), 0.0);

  v.Reset();
  v.Start(330.0f, 1.0f);
  EXPECT_EQ(v.RetriggerState(), 1);
  rig.Render(64);
  EXPECT_EQ(v.RetriggerState(), 1);  // still fading out after 64 samples
  rig.Render(1);
  EXPECT_EQ(v.RetriggerState(), -1);  // below 0: phases restart, then the fade in
  EXPECT_EQ(v.RetriggerGain(), 0.0f);
  EXPECT_EQ(v.Phase1(3), 0.0);
  rig.Render(64);
  EXPECT_EQ(v.RetriggerState(), -1);
  rig.Render(1);
  EXPECT_EQ(v.RetriggerState(), 0);
  EXPECT_FLOAT_EQ(v.RetriggerGain(), 1.0f);

  // SOFT (mode 1 without reseeding): no retrigger.
  VoiceRig soft;
  soft.parSet.keySyncMode = 1;
  soft.Start(220.0f);
  EXPECT_EQ(soft.voice->RetriggerState(), 0);
}

TEST(SynthVoice, FirstRenderCallIsSilent) {
  // The cross-fade gains are read from the smoothers before the samples of a call, and a new
  // voice's smoothers start in its first call.
  VoiceRig rig;
  Neutral(rig.parSet);
  rig.Start(220.0f);
  rig.Render(500);
  EXPECT_EQ(Rms(rig.left), 0.0);
  rig.Render(500);
  EXPECT_GT(Rms(rig.left), 0.01);
}

TEST(SynthVoice, AboveHalfTheRateIsSilence) {
  VoiceRig rig;
  Neutral(rig.parSet);
  rig.parSet.osc1Ratio = 4.0f;  // 12.5 kHz * 4
  rig.Start(12543.85f);
  rig.Warm();
  rig.Render(4000);
  EXPECT_EQ(Rms(rig.left), 0.0);
  EXPECT_EQ(Rms(rig.right), 0.0);
}

TEST(SynthVoice, EndsAfterReleaseOrKill) {
  VoiceRig rig;
  Neutral(rig.parSet);
  rig.parSet.ampRelease = 10.0f;
  SynthVoice& v = rig.Start(220.0f);
  rig.Warm();
  EXPECT_EQ(rig.Render(1000), 1000);
  v.Release();
  const int produced = rig.Render(44100);
  EXPECT_GT(produced, 300);  // -60 dB in 10 ms, from the level reached
  EXPECT_LT(produced, 1000);
  EXPECT_FALSE(v.IsActive());
  EXPECT_EQ(rig.Render(100), 0);

  // Killed: a linear fade over 256 samples, then the end.
  SynthVoice& k = rig.Start(220.0f);
  rig.Render(500);
  k.Kill();
  EXPECT_EQ(rig.Render(1000), 257);
  EXPECT_NEAR(rig.left[128], 0.0f, 1.0f);
}

TEST(SynthVoice, GlideMovesTowardTheNewNote) {
  VoiceRig rig;
  Neutral(rig.parSet);
  rig.parSet.glideCoefficient = float(DecayCoefficient(441.0, 1.0, 0.001));  // 10 ms
  SynthVoice& v = rig.Start(220.0f);
  rig.Render(100);
  v.Start(440.0f, 1.0f);  // legato: no reset
  EXPECT_NEAR(v.GetFrequency(), 220.0f, 0.001f);
  rig.Render(441);
  EXPECT_NEAR(v.GetFrequency(), 440.0f, 0.25f);
  v.Reset();  // a new note does not glide
  v.Start(110.0f, 1.0f);
  EXPECT_FLOAT_EQ(v.GetFrequency(), 110.0f);
}
}  // namespace synthVoiceTest
