/*
 * Exercises the synthesizer engine through its class and through its handle-based functions, and
 * its noise shaper and output gain loop on their own. An engine test sets parameters first, since
 * they decide how notes and voice sound, then plays notes or a voice and reads the outputs or the
 * engine's accessors. Outputs 0 and 1 carry the voice, 2 and 3 the carrier and 4 the
 * pitch-quantised voice. EngineRig replaces its outputs on each call, so a test sees only the last
 * block unless it joins the blocks itself. The shaper and gain tests compare the block versions
 * with plain per-sample loops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "SynthEngineTestSupport.h"
#include "product/dsp/simd/SimdLevel.h"
#include "product/engines/include/SynthEngineInterface.h"
#include "product/engines/synth/SynthEngine.h"
#include "product/engines/synth/shared/SynthMath.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

using namespace Qor::Synth;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthEngineTest {

namespace {

// The settings the product passes for a plain sawtooth patch.
SynthParameters Plain() {
  // With the noise shaper off and oscillator 2 silent, a test hears one oscillator unprocessed;
  // tests that need the shaper raise this value themselves.
  SynthParameters p;
  p.noiseShaping = 0.0f;
  p.keySyncMode = -1;
  p.osc2Gain = 0.0f;
  return p;
}

// An engine with its five work buffers and two voice input channels.
struct EngineRig {
  // Each rig owns a new engine, so nothing carries over from one rig to the next except the table
  // files in the shared cache folder.
  explicit EngineRig(float rate = 44100.0f, int voices = 8, int channels = 2)
      : engine(std::make_unique<SynthEngine>(rate, voices, channels, SynthTest::CacheFolder().c_str())) {}

  // Runs one block of n samples into freshly zeroed outputs, so the previous block's result is
  // gone after the call. A voice pointer that is given must have n readable samples; they are
  // copied because the engine takes non-const pointers.
  void Process(int n, const float* in0 = nullptr, const float* in1 = nullptr) {
    for (auto& o : out) o.assign(std::size_t(n), 0.0f);
    input[0].assign(std::size_t(n), 0.0f);
    input[1].assign(std::size_t(n), 0.0f);
    if (in0) std::memcpy(input[0].data(), in0, sizeof(float) * std::size_t(n));
    if (in1) std::memcpy(input[1].data(), in1, sizeof(float) * std::size_t(n));
    // A channel without a voice reaches the engine as a null pointer, not as a buffer of zeros, so
    // calls without arguments also cover the missing-input case.
    float* ins[2] = {in0 ? input[0].data() : nullptr, in1 ? input[1].data() : nullptr};
    float* outs[5] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()};
    engine->Process(ins, outs, n);
  }

  std::unique_ptr<SynthEngine> engine;
  std::vector<float> input[2];
  std::vector<float> out[5];
};

}  // namespace

// Each row changes one setting, or the pair behind one result, and reads back the value the engine
// derived from it, so a failure points to a single mapping.
TEST(SynthEngineParameters, MappingTable) {
  struct Case {
    const char* what;
    float rate;
    // Plain function pointers are enough because the lambdas in the table capture nothing.
    void (*set)(SynthParameters&);
    float (*get)(const ParSet&);
    // In the first row the cutoffs from 20000 to 22050 Hz spread over 20000 Hz to half the sample
    // rate: 21000 at 96 kHz gives 20000 + 1000 / 2050 * 28000, about 33659 Hz. At 44.1 kHz the two
    // ranges are equal, so 21000 stays 21000. For the 10 ms glide, 441 samples decay to 0.001,
    // which gives a per-sample factor r of about 0.98446 and r / (1 - r) of about 63.3.
    float expected;
    // A tolerance of 0 asks for the exact value, which suits the clamped rows and those whose
    // result a float holds exactly.
    float tolerance;
  } cases[] = {
      {"cutoff 21000 at 96 kHz", 96000.0f, [](SynthParameters& p) { p.cutoff = 21000.0f; },
       [](const ParSet& s) { return s.cutoff; }, 20000.0f + 1000.0f / 2050.0f * 28000.0f, 0.05f},
      {"cutoff 21000 at 44.1 kHz", 44100.0f, [](SynthParameters& p) { p.cutoff = 21000.0f; },
       [](const ParSet& s) { return s.cutoff; }, 21000.0f, 0.01f},
      {"cutoff 20000 at 96 kHz", 96000.0f, [](SynthParameters& p) { p.cutoff = 20000.0f; },
       [](const ParSet& s) { return s.cutoff; }, 20000.0f, 0.0f},
      {"cutoff clamped", 44100.0f, [](SynthParameters& p) { p.cutoff = 90000.0f; },
       [](const ParSet& s) { return s.cutoff; }, 22050.0f, 0.0f},
      {"resonance 1, 4 stages: Q", 44100.0f, [](SynthParameters& p) { p.resonance = 1.0f; },
       [](const ParSet& s) { return s.stageQ; }, 3.5f, 1e-6f},
      {"resonance 1, 4 stages: term", 44100.0f, [](SynthParameters& p) { p.resonance = 1.0f; },
       [](const ParSet& s) { return s.resonanceCompensation; }, 4.0f, 0.0f},
      {"resonance 0: Q", 44100.0f, [](SynthParameters& p) { p.resonance = 0.0f; },
       [](const ParSet& s) { return s.stageQ; }, 0.5f, 0.0f},
      {"amp level 0.5", 44100.0f, [](SynthParameters& p) { p.ampLevel = 0.5f; },
       [](const ParSet& s) { return s.ampLevel; }, 0.25f, 0.0f},
      {"amp level 1", 44100.0f, [](SynthParameters& p) { p.ampLevel = 1.0f; },
       [](const ParSet& s) { return s.ampLevel; }, 1.0f, 0.0f},
      {"amp level 1.5", 44100.0f, [](SynthParameters& p) { p.ampLevel = 1.5f; },
       [](const ParSet& s) { return s.ampLevel; }, 1.5f, 0.0f},
      {"osc shape always 0", 44100.0f, [](SynthParameters& p) { p.osc1Shape = 5; },
       [](const ParSet& s) { return float(s.osc1Shape); }, 0.0f, 0.0f},
      {"glide 0 ms", 44100.0f, [](SynthParameters& p) { p.glideTime = 0.0f; },
       [](const ParSet& s) { return s.glideCoefficient; }, 0.0f, 0.0f},
      {"glide 10 ms", 44100.0f, [](SynthParameters& p) { p.glideTime = 10.0f; },
       [](const ParSet& s) { return s.glideCoefficient; },
       float(std::exp(std::log(0.001) / 441.0) / (1.0 - std::exp(std::log(0.001) / 441.0))), 1e-3f},
      {"osc 1 ratio: octave +1, +700 cents, tuning 440", 44100.0f,
       [](SynthParameters& p) {
         // The octave doubles the ratio and 700 cents multiply it by 2^(7/12), so both together
         // give about 2.9966.
         p.octave = 1;
         p.osc1Pitch = 700.0f;
       },
       [](const ParSet& s) { return s.osc1Ratio; }, float(2.0 * std::exp2(7.0 / 12.0)), 1e-4f},
      {"anti-aliasing 1200 cents", 44100.0f, [](SynthParameters& p) { p.antiAliasingOffset = 1200.0f; },
       [](const ParSet& s) { return s.antiAliasingRatio; }, 2.0f, 1e-4f},
      {"noise shaping doubled", 44100.0f, [](SynthParameters& p) { p.noiseShaping = 0.3f; },
       [](const ParSet& s) { return s.noiseShaping; }, 0.6f, 1e-6f},
      {"unison clamped", 44100.0f, [](SynthParameters& p) { p.unisonCount = 20; },
       [](const ParSet& s) { return float(s.unisonCount); }, 8.0f, 0.0f},
      {"tuning clamped", 44100.0f, [](SynthParameters& p) { p.tuning = 300.0f; },
       [](const ParSet& s) { return s.tuning; }, 400.0f, 0.0f},
      {"velocity curve clamped", 44100.0f, [](SynthParameters& p) { p.velocityCutoffCurve = 7.0f; },
       [](const ParSet& s) { return s.velocity[kVelocityCutoff].curve; }, 2.0f, 0.0f},
      {"modulator 3 source clamped", 44100.0f, [](SynthParameters& p) { p.mod3Source = 12; },
       [](const ParSet& s) { return float(s.slots[2].source); }, 8.0f, 0.0f},
      {"NaN detune takes the lower bound", 44100.0f, [](SynthParameters& p) { p.detune = NAN; },
       [](const ParSet& s) { return s.detune; }, -100.0f, 0.0f},
  };
  for (const auto& c : cases) {
    // A new engine for each row keeps one row's setting from reaching the next and lets the rate
    // differ.
    EngineRig rig(c.rate);
    SynthParameters p = Plain();
    c.set(p);
    rig.engine->SetParameters(p);
    EXPECT_NEAR(c.get(rig.engine->Parameters()), c.expected, c.tolerance) << c.what;
  }
}

TEST(SynthEngineParameters, ModeChangesAndLatency) {
  EngineRig rig(48000.0f);
  SynthParameters p = Plain();
  // The returned pointer stays the same over later calls, as checked below, so reading through it
  // shows each new latency without keeping the later return values.
  int* latency = rig.engine->SetParameters(p);
  EXPECT_EQ(*latency, 0);
  EXPECT_FLOAT_EQ(rig.engine->OutputGainTarget(), 1.0f);

  p.pitchQMode = 1;
  EXPECT_EQ(rig.engine->SetParameters(p), latency);
  EXPECT_EQ(*latency, 1664);  // the quantiser's real delay: 2048 less three hops of 128
  EXPECT_EQ(rig.engine->Tracker().TargetCount(), 128);

  // Repeating the call with the same mode keeps the tracker's buffers.
  const auto voice = TestKit::Sine(220.0, 48000.0, 8192, 0.5);
  rig.Process(8192, voice.data());
  // The quantiser delays its output by 1664 samples, so only the second half of the 8192 is
  // measured, well after the sound has arrived.
  double before = TestKit::Rms(rig.out[4].data() + 4096, 4096);
  EXPECT_GT(before, 0.01);
  // If this repeat cleared the buffers, the next 512 samples would be silent, because they are
  // fewer than the 1664 samples of delay.
  rig.engine->SetParameters(p);
  rig.Process(512, voice.data());
  EXPECT_GT(TestKit::Rms(rig.out[4].data(), 512), 0.01);
  // Changing it clears them: the output starts again from silence.
  p.pitchQMode = 2;
  rig.engine->SetParameters(p);
  rig.Process(512, voice.data());
  // Exact zero is expected here: with empty buffers nothing of the new voice can come out within
  // 512 samples.
  EXPECT_EQ(TestKit::Rms(rig.out[4].data(), 512), 0.0);
  EXPECT_EQ(*latency, 1664);  // the quantiser's real delay: 2048 less three hops of 128
  p.pitchQMode = 0;
  rig.engine->SetParameters(p);
  EXPECT_EQ(*latency, 0);

  // Output gain in dB, clamped.
  p.outputGainDb = 30.0f;
  rig.engine->SetParameters(p);
  // The 30 dB are held to 18 dB, a factor of about 7.943.
  EXPECT_NEAR(rig.engine->OutputGainTarget(), std::pow(10.0, 18.0 / 20.0), 1e-4);
}

TEST(SynthEngineParameters, ModeChangeTurnsNotesOff) {
  EngineRig rig;
  SynthParameters p = Plain();
  rig.engine->SetParameters(p);
  rig.engine->NoteOn(60, 100);
  rig.engine->NoteOn(64, 100);
  // The same settings again must not touch the held keys; only the changed voice mode below
  // releases them.
  rig.engine->SetParameters(p);
  EXPECT_EQ(rig.engine->Manager().CountKeys(kKeyDown), 2);
  p.voiceMode = 2;
  rig.engine->SetParameters(p);
  EXPECT_EQ(rig.engine->Manager().CountKeys(kKeyDown), 0);
  EXPECT_EQ(rig.engine->Manager().MonoMode(), 2);
}

// A call with the values of the last one sets nothing anew, so what happened between the two
// (a bend, notes) stays; any changed value after a repeat applies, and so does the way back.
TEST(SynthEngineParameters, RepeatedValuesKeepWhatIsSetAndChangesApply) {
  EngineRig rig;
  SynthParameters p = Plain();
  p.pitchBendRange = 12.0f;
  p.outputGainDb = -6.0f;
  rig.engine->SetParameters(p);
  // The highest bend value with a range of 12 semitones raises the pitch by an octave, hence the
  // factor 2 below.
  rig.engine->PitchBend(127);
  rig.engine->NoteOn(60, 100);
  rig.engine->SetParameters(p);
  EXPECT_NEAR(rig.engine->Tracker().PitchFactor(), 2.0, 1e-5);
  EXPECT_EQ(rig.engine->Manager().CountKeys(kKeyDown), 1);
  // Only the tuning changes, and the bend must survive it: 2 * 432 / 440 is about 1.9636. An
  // engine that reset the bend would give 0.9818.
  p.tuning = 432.0f;
  rig.engine->SetParameters(p);
  EXPECT_NEAR(rig.engine->Tracker().PitchFactor(), 2.0 * 432.0 / 440.0, 1e-5);
  EXPECT_EQ(rig.engine->Parameters().tuning, 432.0f);
  p.outputGainDb = 0.0f;
  rig.engine->SetParameters(p);
  EXPECT_FLOAT_EQ(rig.engine->OutputGainTarget(), 1.0f);
  // Both values return to those of the first call. They must be compared with the last call's
  // values, not with an older set, or this change would be missed and the gain would stay at 1
  // instead of about 0.501.
  p.outputGainDb = -6.0f;
  p.tuning = 440.0f;
  rig.engine->SetParameters(p);
  EXPECT_NEAR(rig.engine->OutputGainTarget(), std::pow(10.0, -6.0 / 20.0), 1e-6);
  EXPECT_EQ(rig.engine->Parameters().tuning, 440.0f);
}

TEST(SynthEngineProcess, SilenceNoiseShapingAndGain) {
  EngineRig rig;
  // No note is played, so the carrier outputs must be exactly zero while the voice passes through
  // outputs 0 and 4 at gain 1.
  rig.engine->SetParameters(Plain());
  const auto voice = TestKit::Sine(300.0, 44100.0, 1024, 0.5);
  rig.Process(1024, voice.data(), voice.data());
  // The very first sample is scaled by the smoother's start value 0.
  EXPECT_EQ(rig.out[0][0], 0.0f);
  // Starts at 1 because sample 0 is still multiplied by the gain smoother's start value.
  for (int i = 1; i < 1024; ++i) {
    ASSERT_EQ(rig.out[2][std::size_t(i)], 0.0f);
    ASSERT_EQ(rig.out[3][std::size_t(i)], 0.0f);
    ASSERT_FLOAT_EQ(rig.out[0][std::size_t(i)], voice[std::size_t(i)]) << i;
    ASSERT_FLOAT_EQ(rig.out[4][std::size_t(i)], voice[std::size_t(i)]) << i;
  }
}

TEST(SynthEngineProcess, NonFiniteVoiceSamplesBecomeSilence) {
  EngineRig rig;
  rig.engine->SetParameters(Plain());
  auto voice = TestKit::Sine(300.0, 44100.0, 2048, 0.5);
  const float bad[3] = {NAN, INFINITY, -INFINITY};
  // Bad samples stand at 7, 27, 47 and so on. Steps of 20 move the index modulo 3 through 1, 0, 2,
  // so infinity, NaN and negative infinity all occur.
  for (std::size_t i = 7; i < voice.size(); i += 20) voice[i] = bad[i % 3];
  // This block only lets the gain settle; the comparison below is exact and would fail on its
  // first sample, which is scaled by 0.
  rig.Process(1024, voice.data(), voice.data());
  rig.Process(1024, voice.data() + 1024, voice.data() + 1024);
  // The second block runs at the settled gain 1: clean samples pass, bad ones are zero.
  for (int c : {0, 1, 4})
    for (std::size_t i = 0; i < 1024; ++i) {
      const float v = voice[1024 + i];
      ASSERT_EQ(rig.out[std::size_t(c)][i], std::isfinite(v) ? v : 0.0f) << "output " << c << " sample " << i;
    }
}

// A hostile envelope time for one block must not leave the carrier non-finite for good:
// after the defaults return and the voice has ended, a new note sounds as after a normal one.
TEST(SynthEngineProcess, TheCarrierRecoversFromAHostileAttack) {
  // Zero means that no reference has been taken yet. The first value in the list, an ordinary 10,
  // fills it, so that value must stay first.
  double normal = 0.0;
  for (float value : {10.0f, 1e30f, -1e30f, NAN}) {
    EngineRig rig;
    SynthParameters bad = Plain();
    bad.noiseShaping = 1.0f;
    bad.ampAttack = value;
    bad.ampDecay = value;
    rig.engine->SetParameters(bad);
    rig.engine->NoteOn(60, 100);
    rig.Process(512);
    SynthParameters good = Plain();
    good.noiseShaping = 1.0f;
    rig.engine->SetParameters(good);
    rig.engine->AllNotesOff();
    // 200 blocks of 512 samples are about 2.3 seconds at 44.1 kHz, time for the old note to end so
    // that the new one does not sound over its release.
    for (int i = 0; i < 200; ++i) rig.Process(512);
    rig.engine->NoteOn(60, 100);
    for (int i = 0; i < 8; ++i) rig.Process(512);
    double energy = 0.0;
    // Only the last of the eight blocks is left in the buffer, so the energy is that of the new
    // note after about 81 to 93 ms.
    for (float y : rig.out[2]) {
      ASSERT_TRUE(std::isfinite(y)) << value;
      energy += double(y) * y;
    }
    // The first pass stores its own energy and so compares with itself; the hostile values after
    // it are the real comparison.
    if (normal == 0.0) normal = energy;
    EXPECT_GT(energy, 0.01) << value;
    EXPECT_NEAR(energy, normal, 0.01 * normal) << value;
  }
}

TEST(SynthEngineProcess, NoiseShapingOfTheCarrier) {
  // A constant settles at twice its value (x plus its low-pass, k = 400); with factor 1 a step
  // adds its size once more on the step's sample.
  NoiseShaper flat(1);
  float y = 0.0f;
  // The low-pass moves 1/401 of the remaining way on each sample, so after 20000 samples it has
  // reached the input: 0.25 + 0.25 = 0.5.
  for (int i = 0; i < 20000; ++i) y = flat.Process(0.25f, 0.0f);
  EXPECT_NEAR(y, 0.5f, 1e-6f);
  NoiseShaper step(1);
  EXPECT_FLOAT_EQ(step.Process(0.0f, 1.0f), 0.0f);
  // The three terms are the input 0.5, the first low-pass step 0.5 / 401 and the difference from
  // the sample before, 0.5 - 0. On the next sample the difference is 0 and only the input and the
  // low-pass remain, about 0.50249.
  EXPECT_NEAR(step.Process(0.5f, 1.0f), 0.5f + 0.5f / 401.0f + 0.5f, 1e-6f);
  EXPECT_NEAR(step.Process(0.5f, 1.0f), 0.5f + (0.5f / 401.0f * 400.0f + 0.5f) / 401.0f, 1e-6f);
  // At 96 kHz the difference reaches two samples back.
  NoiseShaper wide(2);
  wide.Process(0.0f, 1.0f);
  wide.Process(1.0f, 1.0f);
  // The low-pass has only reached about 0.0025 here, so a result near 2 proves that the difference
  // still looks back to the 0 two samples earlier.
  const float third = wide.Process(1.0f, 1.0f);
  EXPECT_GT(third, 1.9f);  // 1 + low-pass + (1 - 0)
  // The difference reaches D samples back for every rate multiple up to nine: a step of 1 adds
  // 1 on its first D samples and nothing once the line has filled with it.
  for (int d = 1; d <= 9; ++d) {
    NoiseShaper shaper(d);
    // A separate double-precision model of the low-pass. Its constant grows with the delay, 400
    // for one sample and 3600 for nine, so the filter keeps its speed in time as the rate rises.
    double lowPass = 0.0;
    const double k = 400.0 * d;
    // Three times the delay covers the samples on which the line still holds its initial zeros and
    // twice as many after it has filled.
    for (int i = 0; i < 3 * d; ++i) {
      lowPass = (lowPass * k + 1.0) / (k + 1.0);
      const float expected = float(1.0 + lowPass + (i < d ? 1.0 : 0.0));
      ASSERT_NEAR(shaper.Process(1.0f, 1.0f), expected, 1e-5f) << "delay " << d << " sample " << i;
    }
  }
}

TEST(SynthEngineProcess, NoiseShaperPairMatchesPerSampleBitForBit) {
  // Runs of every length around the four-sample steps and the 256-sample chunks, some shorter
  // than the delay line, one after the other on the same shapers.
  const int runs[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 255, 256, 257, 600, 1, 6, 513, 17, 16};
  for (int d = 1; d <= 9; ++d) {
    // The four shapers live through all runs, so each run starts with the delay line and low-pass
    // the last one left. An error in saving that state shows up in a later run.
    NoiseShaper left(d), right(d), plainLeft(d), plainRight(d);
    unsigned state = 12345u + unsigned(d);
    auto next = [&state] {
      // Takes 15 bits of the state and maps them to -4 up to just under 4; the fixed seed makes a
      // failure repeatable.
      state = state * 214013u + 2531011u;
      return float(int((state >> 16) & 0x7FFF) - 16384) / 4096.0f;
    };
    for (int run : runs) {
      // One element more than the run keeps the vectors non-empty for a run of 0. It stays zero in
      // the expected copy, so a non-zero value written just past the end also fails the
      // comparison.
      std::vector<float> a(std::size_t(run) + 1), b(std::size_t(run) + 1);
      for (int j = 0; j < run; ++j) {
        a[std::size_t(j)] = next();
        b[std::size_t(j)] = j % 5 == 0 ? -a[std::size_t(j)] : next();
      }
      std::vector<float> pa = a, pb = b;
      // Odd runs use the full factor and even runs a fraction that has no exact binary form, so
      // rounding in the multiplication has to match too.
      const float factor = run % 2 ? 1.0f : 0.37f;
      NoiseShaper::ProcessPair(left, right, a.data(), b.data(), run, factor);
      for (int j = 0; j < run; ++j) {
        pa[std::size_t(j)] = plainLeft.Process(pa[std::size_t(j)], factor);
        pb[std::size_t(j)] = plainRight.Process(pb[std::size_t(j)], factor);
      }
      // Comparing bytes instead of values also tells -0 from 0 and allows no rounding difference
      // at all.
      ASSERT_EQ(std::memcmp(a.data(), pa.data(), sizeof(float) * a.size()), 0)
          << "delay " << d << " run " << run;
      ASSERT_EQ(std::memcmp(b.data(), pb.data(), sizeof(float) * b.size()), 0)
          << "delay " << d << " run " << run;
    }
  }
  // Shapers of different delays still give what each gives alone.
  NoiseShaper one(1), two(2), plainOne(1), plainTwo(2);
  // 300 samples go past one 256-sample chunk, so the case of unequal delays also crosses a chunk
  // border.
  std::vector<float> a(300), b(300);
  for (int j = 0; j < 300; ++j) a[std::size_t(j)] = b[std::size_t(j)] = float(j % 7) - 3.0f;
  std::vector<float> pa = a, pb = b;
  NoiseShaper::ProcessPair(one, two, a.data(), b.data(), 300, 1.0f);
  for (int j = 0; j < 300; ++j) {
    pa[std::size_t(j)] = plainOne.Process(pa[std::size_t(j)], 1.0f);
    pb[std::size_t(j)] = plainTwo.Process(pb[std::size_t(j)], 1.0f);
  }
  EXPECT_EQ(std::memcmp(a.data(), pa.data(), sizeof(float) * a.size()), 0);
  EXPECT_EQ(std::memcmp(b.data(), pb.data(), sizeof(float) * b.size()), 0);
}

TEST(SynthEngineProcess, OutputGainRunsMatchThePlainLoopBitForBit) {
  unsigned state = 99u;
  auto next = [&state] {
    state = state * 214013u + 2531011u;
    return float(int((state >> 16) & 0x7FFF) - 16384) / 3000.0f;
  };
  // The lengths lie on and around multiples of eight, from an empty run to 512 + 5, so full groups
  // and the rest after them are both covered.
  for (int n : {0, 1, 7, 8, 9, 16, 31, 512, 517}) {
    std::vector<float> a(std::size_t(n) + 1), y(std::size_t(n) + 1), gains(std::size_t(n) + 1);
    // The element past n is filled as well, and since n stays the limit of the work, it must come
    // back unchanged.
    for (std::size_t j = 0; j < a.size(); ++j) {
      a[j] = next();
      y[j] = next();
      gains[j] = std::fabs(next()) / 5.0f;
    }
    for (int mix = 0; mix < 2; ++mix)
      for (int perSample = 0; perSample < 2; ++perSample) {
        // Each of the four combinations starts from the same y, because the run works in place.
        std::vector<float> expected = y;
        const float gain = 0.7071f;
        for (int j = 0; j < n; ++j) {
          const float g = perSample ? gains[std::size_t(j)] : gain;
          float& e = expected[std::size_t(j)];
          e = mix ? (a[std::size_t(j)] + e) * g : e * g;
        }
        std::vector<float> got = y;
        // A null first pointer means that there is nothing to mix in, and a null gain array means
        // that the constant gain applies to every sample. The result overwrites the second
        // argument.
        OutputGainRun(mix ? a.data() : nullptr, got.data(), n, perSample ? gains.data() : nullptr, gain);
        EXPECT_EQ(std::memcmp(got.data(), expected.data(), sizeof(float) * got.size()), 0)
            << n << " mix " << mix << " per sample " << perSample;
      }
  }
}

TEST(SynthEngineProcess, Note69IsA440HzCarrier) {
  for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
    EngineRig rig(rate);
    SynthParameters p = Plain();
    rig.engine->SetParameters(p);
    rig.engine->NoteOn(69, 100);
    const int n = int(rate);
    rig.Process(256);
    rig.Process(n);
    // The first quarter second of the block is left out, so the attack does not blur the peak. The
    // search from 300 to 600 Hz leaves out the octaves at 220 and 880 Hz.
    EXPECT_NEAR(TestKit::PeakFrequency(rig.out[2].data() + n / 4, std::size_t(n - n / 4), rate, 300, 600),
                440.0, 0.5)
        << rate;
    EXPECT_GT(TestKit::Rms(rig.out[2].data(), std::size_t(n)), 0.01);
  }
}

TEST(SynthEngineProcess, LongBlocksEqualShortBlocks) {
  // A block longer than the buffers is processed in parts; without an event callback the
  // result is the same as for shorter blocks. A first engine writes the cache file, so both
  // compared engines read their tables from it (generated tables are not yet 16-bit rounded).
  { EngineRig warm; }
  EngineRig a, b;
  SynthParameters p = Plain();
  p.noiseShaping = 0.4f;
  a.engine->SetParameters(p);
  b.engine->SetParameters(p);
  const auto voice = TestKit::Sine(180.0, 44100.0, 20000, 0.3);
  a.engine->NoteOn(57, 90);
  b.engine->NoteOn(57, 90);
  // A common short block starts both engines alike, so the long and short calls that follow begin
  // from the same state with the note already running.
  a.Process(32, voice.data());
  b.Process(32, voice.data());
  a.Process(20000, voice.data());
  std::vector<float> joined[5];
  for (int k = 0; k < 4; ++k) {
    // Four parts of 5000 samples cover the same 20000 voice samples that the other engine received
    // in one call.
    b.Process(5000, voice.data() + 5000 * k);
    for (int c = 0; c < 5; ++c) joined[c].insert(joined[c].end(), b.out[c].begin(), b.out[c].end());
  }
  for (int c = 0; c < 5; ++c)
    for (std::size_t i = 0; i < 20000; ++i) ASSERT_EQ(a.out[c][i], joined[c][i]) << c << " " << i;
}

TEST(SynthEngineProcess, FreezeCopiesTheFrozenVoiceToChannelOne) {
  EngineRig rig;
  SynthParameters p = Plain();
  rig.engine->SetParameters(p);
  const auto voice = TestKit::Sine(500.0, 44100.0, 44100, 0.5);
  const auto other = TestKit::Sine(1300.0, 44100.0, 44100, 0.5);
  // The voice runs before the capture so that there is a settled 500 Hz spectrum to freeze.
  rig.Process(8192, voice.data(), other.data());
  p.freezeCapture = 1;
  p.freezeBypass = 0;
  rig.engine->SetParameters(p);
  // The capture takes effect while a block is processed; the block after it, which is measured,
  // holds frozen sound throughout.
  rig.Process(8192, voice.data(), other.data());
  EXPECT_TRUE(rig.engine->IsFreezeEngaged());
  rig.Process(8192, voice.data(), other.data());
  // Channel 1 now carries channel 0's frozen 500 Hz, not its own 1300 Hz.
  EXPECT_NEAR(TestKit::PeakFrequency(rig.out[1].data() + 2048, 6144, 44100, 100, 3000), 500.0, 25.0);
  // The first 2048 samples are skipped. The tolerance of 25 Hz is a little more than one bin of
  // 44100 / 2048, about 21.5 Hz.
  EXPECT_NEAR(TestKit::PeakFrequency(rig.out[0].data() + 2048, 6144, 44100, 100, 3000), 500.0, 25.0);
}

TEST(SynthEngineFreeze, GetSetRoundTripAndValidation) {
  EngineRig rig;
  // Starting from -1 shows that the call writes the size 0 itself when nothing is frozen.
  int size = -1;
  EXPECT_EQ(rig.engine->GetFreezeData(&size), nullptr);
  EXPECT_EQ(size, 0);

  // Capture a frame.
  SynthParameters p = Plain();
  rig.engine->SetParameters(p);
  const auto voice = TestKit::Sawtooth(220.0, 44100.0, 20000, 0.5);
  rig.Process(8192, voice.data());
  p.freezeCapture = 1;
  rig.engine->SetParameters(p);
  rig.Process(8192, voice.data());
  // The caller owns the returned array and must release it with delete[]. The size is in bytes:
  // 8192 bytes are 2048 floats, 1024 magnitudes followed by 1024 frequencies.
  float* data = rig.engine->GetFreezeData(&size);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(size, 8192);
  std::vector<float> first(data, data + 2048);

  EngineRig other;
  EXPECT_EQ(other.engine->SetFreezeBuffer(data, size), 0);
  // The source is released before the other engine is read, so the values below must come from
  // that engine's own copy.
  delete[] data;
  float* again = other.engine->GetFreezeData(&size);
  ASSERT_NE(again, nullptr);
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(again[i], first[std::size_t(i)]) << i;
  delete[] again;
  // Data of the engine's own size loads without a conversion, so no message is waiting.
  EXPECT_EQ(other.engine->FlushMessages(), 0);

  // Another size converts: 4096 bytes load 512 pairs.
  SynthTest::MessageCapture capture;
  // 4096 bytes are 1024 floats: 512 magnitudes, then 512 frequencies at an offset of 512. The
  // frequency, not the position, names the target bin: 10 * 44100 / 2048 is about 215.3 Hz and
  // lands in bin 10.
  std::vector<float> half(1024, 0.0f);
  half[10] = 3.0f;
  half[512 + 10] = float(10.0 * 44100.0 / 2048.0);
  half[11] = -1.0f;  // illegal magnitude: counts as 0
  half[512 + 11] = float(11.0 * 44100.0 / 2048.0);
  half[12] = 2.0f;
  half[512 + 12] = 0.0f;  // bin 0: dropped
  half[13] = 1.0f;
  half[512 + 13] = NAN;      // illegal frequency
  half[14] = INFINITY;       // illegal magnitude
  half[512 + 14] = 1.0e30f;  // far beyond the last bin: dropped before any conversion
  // Illegal entries do not make the call fail; they are reported, and the rest of the data still
  // loads.
  EXPECT_EQ(other.engine->SetFreezeBuffer(half.data(), 4096), 0);
  EXPECT_EQ(other.engine->Freeze().FreezeMagnitudes()[10], 3.0f);
  EXPECT_EQ(other.engine->Freeze().FreezeMagnitudes()[11], 0.0f);
  EXPECT_EQ(other.engine->Freeze().FreezeMagnitudes()[0], 0.0f);
  // Messages wait in the engine until they are flushed, so this must come before the counts. The
  // two magnitude errors are the -1 and the infinity, the frequency error is the NaN.
  other.engine->FlushMessages();
  EXPECT_EQ(capture.Count("!!! WARNING: Converting data in SetFreezeBuffer()\n"), 1);
  EXPECT_EQ(capture.Count("!!! ERROR: Illegal value in SetFreezeBuffer(), (mag < 0)\n"), 2);
  EXPECT_EQ(capture.Count("!!! ERROR: Illegal value in SetFreezeBuffer(), (frq < 0)\n"), 1);

  // Refused: no data, no size, a negative size, more than the size limit. Nothing changes.
  EXPECT_EQ(other.engine->SetFreezeBuffer(nullptr, 8192), -1);
  EXPECT_EQ(other.engine->SetFreezeBuffer(half.data(), 0), -1);
  EXPECT_EQ(other.engine->SetFreezeBuffer(half.data(), -8), -1);
  // The buffer really has the size passed below, the limit plus 8 bytes, which is just one pair
  // too many.
  std::vector<float> huge(std::size_t(SynthEngine::kMaxFreezeBytes / 4 + 2), 1.0f);
  EXPECT_EQ(other.engine->SetFreezeBuffer(huge.data(), SynthEngine::kMaxFreezeBytes + 8), -1);
  EXPECT_EQ(other.engine->Freeze().FreezeMagnitudes()[10], 3.0f);
}

TEST(SynthEngineInterface, EntriesAndEdges) {
  EXPECT_NE(std::string(SynthEngineGetVersion()), "");
  EXPECT_STREQ(SynthEngineGetVersion(), "4.0.13 [2308171111]");
  // The expected lengths are 2048 times the nearest whole multiple of 44100 Hz, at least one:
  // 132300 is three times, so 6144, and 192000 rounds to four, so 8192.
  EXPECT_EQ(SynthEngineTableLength(132300.0f), 6144);
  EXPECT_EQ(SynthEngineTableLength(22050.0f), 2048);
  EXPECT_EQ(SynthEngineTableLength(48000.0f), 2048);
  EXPECT_EQ(SynthEngineTableLength(96000.0f), 4096);
  EXPECT_EQ(SynthEngineTableLength(192000.0f), 8192);
  // The accepted rates run from 22000 to 192000 Hz. One hertz outside either end, or NaN, gives a
  // null handle.
  EXPECT_EQ(SynthEngineCreate(21999.0f, 8, 2, SynthTest::CacheFolder().c_str()), nullptr);
  EXPECT_EQ(SynthEngineCreate(192001.0f, 8, 2, SynthTest::CacheFolder().c_str()), nullptr);
  EXPECT_EQ(SynthEngineCreate(NAN, 8, 2, SynthTest::CacheFolder().c_str()), nullptr);

  // Null handles do nothing.
  int size = 7;
  EXPECT_EQ(SynthEngineGetFreezeBuffer(0, 0, &size, nullptr), nullptr);
  // A null handle leaves the size untouched, while a live engine with nothing frozen sets it to 0,
  // as checked further down.
  EXPECT_EQ(size, 7);
  EXPECT_EQ(SynthEngineSetFreezeBuffer(0, 0, nullptr, 8, nullptr), -1);
  EXPECT_FALSE(SynthEngineIsFreezeEngaged(0, 0, nullptr));
  EXPECT_EQ(SynthEngineScheduleEvents(0, nullptr, 64, nullptr), -1);
  SynthEngineNoteOn(60, 100, nullptr);
  SynthEngineDestroy(nullptr);

  for (float rate : {22050.0f, 192000.0f}) {
    SynthEngineHandle e = SynthEngineCreate(rate, 64, 2, SynthTest::CacheFolder().c_str());
    ASSERT_NE(e, nullptr) << rate;
    SynthEngineDestroy(e);
  }

  SynthEngineHandle e = SynthEngineCreate(44100.0f, 64, 2, SynthTest::CacheFolder().c_str());
  ASSERT_NE(e, nullptr);
  size = 5;
  EXPECT_EQ(SynthEngineGetFreezeBuffer(0, 0, &size, e), nullptr);
  EXPECT_EQ(size, 0);
  size = 5;
  // Index 1 is refused without writing the size, and the set call below refuses it too. The last
  // read of index 0 makes sure that the refused data did not land there.
  EXPECT_EQ(SynthEngineGetFreezeBuffer(1, 0, &size, e), nullptr);
  EXPECT_EQ(size, 5);
  float data[2] = {1.0f, 100.0f};
  EXPECT_EQ(SynthEngineSetFreezeBuffer(1, 0, data, 8, e), -1);
  EXPECT_EQ(SynthEngineGetFreezeBuffer(0, 0, &size, e), nullptr);

  int list = 0;
  EXPECT_EQ(SynthEngineScheduleEvents(0, &list, 64, e), -1);  // no callback
  SynthEngineSetEventCallback([](int, void*, void*) {}, nullptr, e);
  // The offset must lie inside the block: 64 of 64 is refused and 63 is the last one accepted.
  EXPECT_EQ(SynthEngineScheduleEvents(64, &list, 64, e), -1);
  EXPECT_EQ(SynthEngineScheduleEvents(0, &list, 0, e), -1);
  EXPECT_EQ(SynthEngineScheduleEvents(63, &list, 64, e), 0);

  // Held notes: velocity 0 is a note off; the flag tells the quantiser mode.
  struct Notes {
    std::vector<int> held;
    // 99 is no expected flag, so the check for -1 below proves that the callback ran.
    int flag = 99;
  } notes;
  SynthEngineSetNotesCallback(
      [](int* n, int count, int flag, void* user) {
        auto* self = static_cast<Notes*>(user);
        self->held.assign(n, n + count);
        self->flag = flag;
      },
      &notes, e);
  // The callback runs within the note call, so the list can be read straight afterwards.
  SynthEngineNoteOn(60, 100, e);
  EXPECT_EQ(notes.held, std::vector<int>{60});
  EXPECT_EQ(notes.flag, -1);
  SynthEngineNoteOn(60, 0, e);
  EXPECT_TRUE(notes.held.empty());

  // The process entry leaves flush-to-zero and denormals-are-zero set.
  {
    // Denormals are kept at the start, so the flushing found after the call must have been
    // switched on by the process entry.
    const Qor::simd::CDenormalsKeptScope hostMode;
    std::vector<float> bufs[5];
    float* outs[5];
    for (int i = 0; i < 5; ++i) {
      bufs[i].assign(64, 0.0f);
      outs[i] = bufs[i].data();
    }
    float* ins[2] = {nullptr, nullptr};
    SynthEngineProcess(ins, outs, 64, 0, e);
    EXPECT_TRUE(Qor::simd::DenormalsFlushedOnThisThread());
  }
  // The callback points at a local object, so it is removed before the engine is destroyed.
  SynthEngineSetNotesCallback(nullptr, nullptr, e);
  SynthEngineSetEventCallback(nullptr, nullptr, e);
  SynthEngineDestroy(e);
}

TEST(SynthEngineProcess, NoAllocationsPerBlockAfterWarmUp) {
  for (int mode : {0, 1, 2}) {
    EngineRig rig(48000.0f, 64, 2);
    // The callback captures nothing and reaches the engine through this object, which only borrows
    // the pointer; the rig outlives it.
    struct Hook {
      SynthEngine* engine;
      int calls = 0;
    } hook{rig.engine.get()};
    rig.engine->SetEventCallback(
        [](int, void* events, void* user) {
          auto* h = static_cast<Hook*>(user);
          ++h->calls;
          if (events) {
            h->engine->NoteOn(40 + (h->calls % 40), 100);
            // Every third event also releases a key 20 away from the one it starts: the third call
            // starts 43 and releases 63. Voices keep starting, ending and overlapping.
            if (h->calls % 3 == 0) h->engine->NoteOff(40 + ((h->calls + 20) % 40));
          }
        },
        &hook);
    SynthParameters p = Plain();
    p.pitchQMode = mode;
    // Eight unison voices, octave equivalence and a running LFO bring in the code that a plain
    // patch would leave idle.
    p.unisonCount = 8;
    p.octaveEquivalence = 1;
    p.mod1Source = kSourceLfoMono;
    p.mod1Value0 = 50.0f;
    p.mod1Value1 = 5.0f;
    rig.engine->SetParameters(p);
    const auto voice = TestKit::Sine(200.0, 48000.0, 48000, 0.4);
    int marker = 0;
    const int block = 512;
    auto run = [&](int blocks, std::size_t* allocations) {
      for (int b = 0; b < blocks; ++b) {
        // The offset steps through 0, 37 and so on up to 222, so events split the blocks at
        // different places. The marker only supplies a non-null address.
        rig.engine->ScheduleEvents(b % 7 * 37 % block, &marker, block);
        rig.engine->SetParameters(p);
        if (b % 5 == 0) rig.engine->PitchBend(b % 128);
        if (b % 9 == 0) rig.engine->SustainOn();
        if (b % 9 == 4) rig.engine->SustainOff();
        // This scope counts the block processing alone; the outer one also covers the control
        // calls above, so comparing the two shows where an allocation came from.
        TestKit::AllocationScope scope;
        float* ins[2] = {rig.input[0].data(), rig.input[1].data()};
        float* outs[5] = {rig.out[0].data(), rig.out[1].data(), rig.out[2].data(), rig.out[3].data(),
                          rig.out[4].data()};
        // The start wraps below 40000, so a block of 512 always stays within the 48000 voice
        // samples.
        std::memcpy(rig.input[0].data(), voice.data() + (b * block) % 40000, sizeof(float) * block);
        rig.engine->Process(ins, outs, block);
        if (allocations) *allocations += scope.Count();
      }
    };
    // The loop calls the engine directly and not through the rig, so the buffers must be given
    // their size here, before it copies into them.
    for (auto& o : rig.out) o.assign(block, 0.0f);
    rig.input[0].assign(block, 0.0f);
    rig.input[1].assign(block, 0.0f);
    run(20, nullptr);
    std::size_t allocations = 0;
    TestKit::AllocationScope all;
    run(100, &allocations);
    EXPECT_EQ(all.Count(), 0u) << mode;
    EXPECT_EQ(allocations, 0u) << mode;
    // Without sounding voices the zero counts would prove little.
    EXPECT_GT(rig.engine->Manager().ActiveCount(), 0);
  }
}

TEST(SynthEngineInterface, CacheCreationAndPitchBendFactor) {
  SynthTest::TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  EXPECT_EQ(SynthEngineCreateCaches(44100.0f, dir.Path().c_str()), 0);
  // The results are 0 for a file written, 1 for one already there and 3 for a failure. The folder
  // is new, so the first call has to write, and 48 kHz shares the tables of 44.1 kHz.
  EXPECT_EQ(SynthEngineCreateCaches(48000.0f, dir.Path().c_str()), 1);  // the same file
  EXPECT_EQ(SynthEngineCreateCaches(1.0e9f, dir.Path().c_str()), 3);
  EXPECT_EQ(SynthEngineCreateCaches(44100.0f, (dir.Path() + "/missing/deeper").c_str()), 3);

  // The pitch factor of the quantiser follows the bend, its range and the tuning.
  EngineRig rig;
  SynthParameters p = Plain();
  p.pitchBendRange = 12.0f;
  p.tuning = 432.0f;
  rig.engine->SetParameters(p);
  EXPECT_NEAR(rig.engine->Tracker().PitchFactor(), 432.0 / 440.0, 1e-6);
  rig.engine->PitchBend(127);
  EXPECT_NEAR(rig.engine->Tracker().PitchFactor(), 2.0 * 432.0 / 440.0, 1e-5);
  // The lowest bend value takes the pitch an octave down, half of the tuned factor, about 0.4909.
  // The manager reports the raw bend value, not the factor.
  rig.engine->PitchBend(0);
  EXPECT_NEAR(rig.engine->Tracker().PitchFactor(), 0.5 * 432.0 / 440.0, 1e-5);
  EXPECT_EQ(rig.engine->Manager().GetPitchBend(), 0);
}
}  // namespace synthEngineTest
