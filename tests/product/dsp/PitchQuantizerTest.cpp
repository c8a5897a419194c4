// Pitch quantiser and its voice processors (delay-morph generator, envelope).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "DspTestKit.h"
#include "product/dsp/BrutalPitchQuantizerDelayMorph.h"
#include "product/dsp/BrutalPitchQuantizerSynth.h"
#include "product/dsp/EventMessages.h"
#include "product/dsp/LinASExpREnvelope.h"

namespace {

using Qor::Core::Block;
namespace Ev = Qor::Event;

TEST(BrutalPitchQuantizerDelayMorph, LoopsOnePeriodOfTheRecordedInput) {
  const double rate = 96000;
  Qor::BrutalPitchQuantizerDelayMorph gen;
  gen.Prepare({rate, 1, 96000}, {});
  EXPECT_EQ(gen.GetRingLength(), 4u * 96000u + 1u);
  gen.SetParameterValues({{100.0f}, {1.0f}, {1.0f}});
  std::vector<float> input = TestKit::WhiteNoise(96000, 7);
  Block b{input};
  gen.Process(&b);
  // During the first half grain (48000 samples) only the loop over the first 960 samples sounds.
  for (std::size_t j = 0; j < 48000; ++j) ASSERT_EQ(b[0][j], input[j % 960]) << j;
  // Later the loop is renewed from the material half a grain on, crossfaded with a raised cosine.
  bool changed = false;
  for (std::size_t j = 48000; j < 96000 && !changed; ++j) changed = b[0][j] != input[j % 960];
  EXPECT_TRUE(changed);
  for (float s : b[0]) ASSERT_LE(std::fabs(s), 1.0f + 1e-5f);
}

TEST(BrutalPitchQuantizerDelayMorph, TriggerSilencesAndRestarts) {
  const double rate = 48000;
  Qor::BrutalPitchQuantizerDelayMorph gen;
  gen.Prepare({rate, 1, 512}, {});
  std::vector<float> ramp(512);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
  // A single non-positive trigger value: silence.
  gen.SetParameterValues({{480.0f}, {-1.0f}, {1.0f}});
  Block b{ramp};
  gen.Process(&b);
  for (float s : b[0]) ASSERT_EQ(s, 0.0f);
  // A trigger turning from -1 to 1 at sample 100 restarts the loop there: period 100 samples.
  std::vector<float> trigger(512, -1.0f);
  std::fill(trigger.begin() + 100, trigger.end(), 1.0f);
  gen.SetParameterValues({{480.0f}, trigger, {1.0f}});
  b = Block{ramp};
  gen.Process(&b);
  for (std::size_t j = 0; j < 100; ++j) ASSERT_EQ(b[0][j], 0.0f);
  for (std::size_t j = 100; j < 512; ++j) ASSERT_EQ(b[0][j], ramp[100 + (j - 100) % 100]) << j;
}

struct EnvelopeRun {
  std::vector<float> level;
  int endedAt = -1;
};

// Receives the envelope's end report.
class EndProbe : public Qor::Core::Processor {
 public:
  EndProbe() : Processor({}, {}) {}
  Block* Process(Block* b) noexcept override { return b; }
  bool HandleEvent(const Ev::Msg& e) override {
    if (e.type == Ev::kEnvelopeEnded) {
      ended = true;
      voice = static_cast<const Ev::EnvelopeEnded&>(e).voiceIndex;
    }
    return true;
  }
  bool ended = false;
  std::uint64_t voice = 0;
};

EnvelopeRun RunEnvelope(float attackMs, float releaseMs, float scaling, float velocity, std::size_t onSamples,
                        std::size_t total) {
  const double rate = 48000;
  const std::size_t block = 256;
  Qor::LinASExpREnvelope env;
  EndProbe probe;
  env.AddEventRoute(&probe, {Ev::kEnvelopeEnded});
  env.Prepare({rate, 1, block}, {});
  env.SetParameterValues({{attackMs}, {releaseMs}, {scaling}});
  EnvelopeRun run;
  const Ev::EnvelopeOnData data{velocity, 5};
  for (std::size_t start = 0; start < total; start += block) {
    if (start == 0) {
      Ev::EnvelopeOn on(0, block, &data);
      env.HandleEvent(on);
    }
    if (onSamples >= start && onSamples < start + block) {
      Ev::EnvelopeOff off(static_cast<float>(onSamples - start), block);
      env.HandleEvent(off);
    }
    Block b{std::vector<float>(block, 1.0f)};
    env.Process(&b);
    for (std::size_t i = 0; i < block; ++i) run.level.push_back(b[0][i]);
    if (probe.ended && run.endedAt < 0) {
      run.endedAt = static_cast<int>(start);
      EXPECT_EQ(probe.voice, 5u);
    }
  }
  return run;
}

TEST(LinASExpREnvelope, LinearAttackSustainAndExponentialRelease) {
  // 10 ms attack at 48 kHz: linear, level 1 after 480 samples, then held.
  EnvelopeRun run = RunEnvelope(10, 1000, 0, 0.3f, 48000, 48000 + 48000 * 2);
  EXPECT_NEAR(run.level[239], 0.5f, 1e-4f);
  EXPECT_NEAR(run.level[479], 1.0f, 1e-4f);
  EXPECT_NEAR(run.level[20000], 1.0f, 1e-5f);  // the last attack step may pass it slightly
  // 60 dB per second of release; the end (-96 dB) comes after 1.6 s.
  EXPECT_NEAR(TestKit::ToDb(run.level[48000 + 24000]), -30.0, 0.1);
  EXPECT_NEAR(TestKit::ToDb(run.level[48000 + 48000]), -60.0, 0.2);
  ASSERT_GT(run.endedAt, 0);
  EXPECT_NEAR((run.endedAt - 48000) / 48000.0, 1.6, 0.01);
  EXPECT_EQ(run.level.back(), 0.0f);
}

TEST(LinASExpREnvelope, VelocityScalingAndInstantStages) {
  EnvelopeRun run = RunEnvelope(0, 0, 1, 100.0f / 127.0f, 1000, 2048);
  EXPECT_NEAR(run.level[0], 1.5f * 100.0f / 127.0f, 1e-5f);  // about 1.18, at once
  EXPECT_NEAR(run.level[999], 1.181f, 1e-3f);
  EXPECT_EQ(run.level[1000], 0.0f);  // the release ends at the first closed sample
  EXPECT_EQ(run.endedAt, 768);       // reported within that block
}

class QuantiserFixture : public ::testing::Test {
 protected:
  static constexpr std::size_t kBlock = 256;
  void SetUp() override {
    q = std::make_unique<Qor::BrutalPitchQuantizerSynth>();
    q->Prepare({48000, 1, kBlock}, {});
    // As the product filter drives it.
    auto& p = q->GetParameterValues();
    const float values[8] = {0, 0, 0, 0, 0, 1.0f, 64, 440};  // attack, release, vel, legato, glide, morph, voices, tuning
    for (std::size_t i = 0; i < 8; ++i) p[i].assign(1, values[i]);
    q->ParametersChanged();
  }
  std::unique_ptr<Qor::BrutalPitchQuantizerSynth> q;
};

TEST_F(QuantiserFixture, DescriptorsAndBlockLength) {
  const auto& d = q->GetParameterDescriptors();
  ASSERT_EQ(d.size(), 8u);
  const char* names[8] = {"Attack",      "Release",          "Velocity Scaling Amount", "Mono Legato On",
                          "Glide",       "Grain Morph Rate", "Voices In Use",           "Master Tuning"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d[i].name, names[i]);
  EXPECT_FLOAT_EQ(d[5].minimum, 0.25f);
  EXPECT_FLOAT_EQ(d[6].maximum, 64.0f);
  EXPECT_FLOAT_EQ(d[7].minimum, 380.0f);
  Block b{TestKit::Sine(200, 48000, 100)};
  EXPECT_EQ((*q->Process(&b))[0].size(), 100u);
  EXPECT_EQ(q->GetSynth().GetNumVoices(), 64u);
}

TEST_F(QuantiserFixture, EventsReachTheVoicesAtTheDoubledRate) {
  Ev::NoteOn on(10, kBlock, 69, 1.0f);
  q->HandleEvent(on);
  EXPECT_FLOAT_EQ(on.time, 20.0f);
  EXPECT_EQ(on.blockLength, 512);
  EXPECT_EQ(q->GetSynth().GetVoice(0).state, Qor::Core::SynthVoiceState::Held);
  const auto& trigger = q->GetSynth().GetVoice(0).generator->GetParameterValues()[1];
  ASSERT_EQ(trigger.size(), 512u);
  EXPECT_FLOAT_EQ(trigger[19], -1.0f);
  EXPECT_FLOAT_EQ(trigger[20], 1.0f);
}

TEST_F(QuantiserFixture, SteadyToneToNote69Gives440Hz) {
  const double rate = 48000;
  const std::vector<float> tone = TestKit::Sawtooth(196.0, rate, 48000, 0.5);
  Ev::NoteOn on(0, kBlock, 69, 1.0f);
  q->HandleEvent(on);
  std::vector<float> out;
  for (std::size_t start = 0; start + kBlock <= tone.size(); start += kBlock) {
    Block b{std::vector<float>(tone.begin() + start, tone.begin() + start + kBlock)};
    const Block& r = *q->Process(&b);
    ASSERT_EQ(r[0].size(), kBlock);
    out.insert(out.end(), r[0].begin(), r[0].end());
  }
  const std::size_t from = 24000, n = 16384;
  const double f0 = TestKit::EstimateF0(out.data() + from, n, rate, 100, 1000);
  EXPECT_NEAR(f0, 440.0, 1.0);
  EXPECT_NEAR(TestKit::PeakFrequency(out.data() + from, n, rate, 300, 600), 440.0, 1.0);
  EXPECT_GT(TestKit::Rms(out.data() + from, n), 0.05);
}

TEST_F(QuantiserFixture, EightVoicesInUseStealTheOldest) {
  q->GetParameterValues()[6].assign(1, 8.0f);
  q->ParametersChanged();
  Block b{std::vector<float>(kBlock, 0.1f)};
  for (int n = 0; n < 8; ++n) {
    Ev::NoteOn on(0, kBlock, 60.0f + n, 1.0f);
    q->HandleEvent(on);
    q->Process(&b);
  }
  Ev::NoteOn ninth(0, kBlock, 72, 1.0f);
  q->HandleEvent(ninth);
  EXPECT_EQ(q->GetSynth().GetVoice(0).note, 72u);
  EXPECT_EQ(q->GetSynth().GetVoice(8).state, Qor::Core::SynthVoiceState::Free);
}

TEST_F(QuantiserFixture, FullBlocksWithEventsAllocateNothing) {
  // The stages after the zero stuffer receive 2n samples and are prepared for them: not even
  // the first block after Prepare grows a buffer.
  Block b{TestKit::Sine(220, 48000, kBlock)};
  TestKit::AllocationScope scope;
  for (int i = 0; i < 16; ++i) {
    Ev::NoteOn on(static_cast<float>(kBlock - 1), kBlock, 60.0f + i, 0.8f);
    q->HandleEvent(on);
    Ev::PitchBend bend(static_cast<float>(i * 8), kBlock, 0.5f);
    q->HandleEvent(bend);
    Ev::SustainPedalOn pedal(100, kBlock);
    q->HandleEvent(pedal);
    q->Process(&b);
    b[0].resize(kBlock);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
