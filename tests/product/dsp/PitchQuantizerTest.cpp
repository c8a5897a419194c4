// Pitch quantiser and its voice processors (delay-morph generator, envelope).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "product/dsp/BrutalPitchQuantizerDelayMorph.h"
#include "product/dsp/BrutalPitchQuantizerSynth.h"
#include "product/dsp/EventMessages.h"
#include "product/dsp/LinASExpREnvelope.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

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

// The generator as described, on a ring of the full length N: the reference for the shorter
// storage of the processor.
class ReferenceDelayMorph {
 public:
  explicit ReferenceDelayMorph(double rate)
      : m_rate(rate), m_n(static_cast<std::size_t>(4 * rate + 1)), m_ring(m_n, 0.0f) {}
  float Tap(float x) const {
    const auto i = static_cast<std::size_t>(std::ceil(x)) % m_n;
    const float fr = x - std::floor(x);
    const float s0 = m_ring[i], s1 = m_ring[(m_n - 1 + i) % m_n];
    return s0 - fr * (s1 - s0);
  }
  float Step(float in, float frequency, float trigger, float morph) {
    if (!(trigger > 0)) {
      m_first = m_armed = true;
      return 0;
    }
    if (m_first && m_armed) {
      m_d = 0;
      m_w = 0;
      m_p = 0;
      m_armed = false;
    }
    const auto period = static_cast<float>(1.0 / static_cast<double>(frequency) * m_rate);
    const float g = std::min(std::ceil(static_cast<float>(m_rate) / morph), static_cast<float>(m_n));
    const float half = 0.5f * g;
    m_ring[m_w] = in;
    m_w = (m_w + 1) % static_cast<std::size_t>(g);
    float out;
    if (half > m_d && m_first) {
      out = Tap(m_p);
    } else {
      m_first = false;
      if (m_d >= g) m_d = std::fmod(m_d, g);
      const float wt = 0.5f * std::cos(6.2831855f * m_d / g) + 0.5f;
      out = Tap(m_p) * (1 - wt) + Tap(std::fmod(half + m_p, static_cast<float>(m_n))) * wt;
    }
    m_p += 1;
    if (m_p >= period) m_p = std::fmod(m_p, period);
    m_d += 1;
    return out;
  }

 private:
  double m_rate;
  std::size_t m_n;
  std::vector<float> m_ring;
  std::size_t m_w = 0;
  float m_p = 0, m_d = 0;
  bool m_first = true, m_armed = true;
};

TEST(BrutalPitchQuantizerDelayMorph, ShorterStorageGivesTheDescribedOutput) {
  // Low rate, slowest grains and the lowest pitches reach the farthest taps; notes stop and
  // restart so that stale ring content is read too.
  const double rate = 1000;
  Qor::BrutalPitchQuantizerDelayMorph gen;
  gen.Prepare({rate, 1, 100}, {});
  EXPECT_EQ(gen.GetRingLength(), 4001u);
  EXPECT_LT(gen.GetStoredLength(), 3020u);
  ReferenceDelayMorph ref(rate);
  std::uint32_t state = 5;
  auto next = [&]() {
    state = state * 214013u + 2531011u;
    return static_cast<float>((state >> 16) & 0x7FFF) / 32767.0f;
  };
  std::size_t compared = 0;
  for (int block = 0; block < 1200; ++block) {
    // Settings held for 30 blocks at a time; 1 Hz with the slowest grain reaches the far taps.
    static const float kFrequencies[] = {1.0f, 1.0f, 1.0f, 3.7f, 20.0f, 120.0f};
    static const float kMorphs[] = {0.25f, 0.25f, 0.25f, 1.3f, 7.9f};
    static float frequency = 1.0f, morph = 0.25f;
    if (block % 30 == 0) {
      frequency = kFrequencies[static_cast<int>(next() * 5.99f)];
      morph = kMorphs[static_cast<int>(next() * 4.99f)];
    }
    // Mostly on; sometimes a whole block off (one value), sometimes a stretch off inside a
    // block, which arms a restart.
    std::vector<float> trigger(100, 1.0f);
    const float dice = next();
    if (dice < 0.01f) {
      trigger.assign(1, -1.0f);
    } else if (dice < 0.02f) {
      const auto from = static_cast<std::size_t>(90 * next());
      std::fill(trigger.begin() + static_cast<std::ptrdiff_t>(from),
                trigger.begin() + static_cast<std::ptrdiff_t>(from) + 10, -1.0f);
    }
    std::vector<float> in = TestKit::WhiteNoise(100, static_cast<std::uint32_t>(block));
    Block b{in};
    gen.SetParameterValues({{frequency}, trigger, {morph}});
    gen.Process(&b);
    for (std::size_t i = 0; i < 100; ++i, ++compared) {
      // A block whose single trigger value is off is silent and leaves the state alone.
      const float expected = trigger.size() == 1 ? 0.0f : ref.Step(in[i], frequency, trigger[i], morph);
      ASSERT_EQ(b[0][i], expected) << "block " << block << " sample " << i;
    }
  }
  EXPECT_EQ(compared, 120000u);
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
    const float values[8] = {0, 0,    0,  0,
                             0, 1.0f, 64, 440};  // attack, release, vel, legato, glide, morph, voices, tuning
    for (std::size_t i = 0; i < 8; ++i) p[i].assign(1, values[i]);
    q->ParametersChanged();
  }
  std::unique_ptr<Qor::BrutalPitchQuantizerSynth> q;
};

TEST_F(QuantiserFixture, DescriptorsAndBlockLength) {
  const auto& d = q->GetParameterDescriptors();
  ASSERT_EQ(d.size(), 8u);
  const char* names[8] = {"Attack", "Release",          "Velocity Scaling Amount", "Mono Legato On",
                          "Glide",  "Grain Morph Rate", "Voices In Use",           "Master Tuning"};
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

namespace {

// A generator recording into a pool's ring sounds exactly as one with its own ring, across a
// restart that reads what the last note left behind.
TEST(BrutalPitchQuantizerDelayMorph, APooledRingSoundsAsAnOwnRing) {
  const double rate = 8000;
  Qor::DelayMorphRingPool pool;
  Qor::BrutalPitchQuantizerDelayMorph own, pooled;
  pooled.UseRingPool(&pool);
  own.Prepare({rate, 1, 4096}, {});
  pooled.Prepare({rate, 1, 4096}, {});
  pool.Prepare(1, pooled.GetStoredLength());
  EXPECT_EQ(pool.Taken(), 0u);
  const std::vector<float> input = TestKit::WhiteNoise(4 * 4096, 5);
  for (std::size_t k = 0; k < 4; ++k) {
    std::vector<float> trigger(4096, 1.0f);
    if (k == 2) std::fill(trigger.begin(), trigger.begin() + 1000, -1.0f);  // a new note
    const std::vector<float> frequency(1, k < 2 ? 150.0f : 233.0f), morph(1, k == 3 ? 0.5f : 3.0f);
    Block a{std::vector<float>(input.begin() + 4096 * k, input.begin() + 4096 * (k + 1))};
    Block b = a;
    own.SetParameterValues({frequency, trigger, morph});
    pooled.SetParameterValues({frequency, trigger, morph});
    own.Process(&a);
    pooled.Process(&b);
    ASSERT_EQ(a, b) << k;
  }
  EXPECT_EQ(pool.Taken(), 1u);
}

// Voices take their rings at their first note: as the product plays (eight voices in use) no
// more than eight are ever taken however many notes are stolen, and every note sounds.
TEST(BrutalPitchQuantizerSynth, OnlyVoicesThatSoundRecord) {
  Qor::BrutalPitchQuantizerSynth q;
  q.Prepare({48000, 1, 256}, {});
  EXPECT_EQ(q.GetRingPool().Capacity(), Qor::BrutalPitchQuantizerSynth::kRecordingVoices);
  EXPECT_EQ(q.GetRingPool().Taken(), 0u);
  const float values[8] = {0, 0, 0, 0, 0, 1.0f, 8, 440};
  for (std::size_t i = 0; i < 8; ++i) q.GetParameterValues()[i].assign(1, values[i]);
  q.ParametersChanged();
  for (int n = 0; n < 20; ++n) {
    Ev::NoteOn on(0, 256, static_cast<float>(50 + n), 1.0f);
    q.HandleEvent(on);
    double energy = 0.0;
    for (int k = 0; k < 8; ++k) {
      Block b{TestKit::Sawtooth(147, 48000, 256, 0.3)};
      for (float s : (*q.Process(&b))[0]) energy += static_cast<double>(s) * s;
    }
    EXPECT_GT(energy, 1.0) << n;
    Ev::NoteOff off(0, 256, static_cast<float>(50 + n));
    if (n % 3 == 0) q.HandleEvent(off);
  }
  EXPECT_EQ(q.GetRingPool().Taken(), 8u);
}

TEST(BrutalPitchQuantizerSynth, NonFiniteInputDoesNotPoisonTheVoices) {
  auto q = std::make_unique<Qor::BrutalPitchQuantizerSynth>();
  q->Prepare({48000, 1, 128}, {});
  const float values[8] = {5, 50, 0, 0, 0, 2.0f, 8, 440};
  for (std::size_t i = 0; i < 8; ++i) q->GetParameterValues()[i].assign(1, values[i]);
  q->ParametersChanged();
  Qor::Event::NoteOn on(0, 128, 64, 1.0f);
  q->HandleEvent(on);
  for (std::size_t k = 0; k < 200; ++k) {
    Block b{TestKit::Sine(220, 48000, 128)};
    if (k == 2) b[0][5] = NAN;
    const Block& out = *q->Process(&b);
    for (float s : out[0]) ASSERT_TRUE(std::isfinite(s)) << k;
  }
}

}  // namespace
