// The DSP engine recovers from any block: a hostile argument or input for one block, then
// clean settings and input give the same output level as an engine that never saw it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "DspEngineTestSupport.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace {

using namespace DspEngineTest;

constexpr int kBlock = 512;

// Busy settings, so that every stage holds state.
Args Busy(float algorithm) {
  Args a;
  a.algorithmCode = algorithm;
  a.voiceGain = 0.5f;
  a.carrierGain = 0.5f;
  a.tracesTime = 0.5f;
  a.expansion = 0.3f;
  a.hfPassThrough = 0.5f;
  a.unvoicedLevel = 0.5f;
  a.reverbOn = 1;
  a.reverbMix = 0.5f;
  a.chorusOn = 1;
  a.compressorOn = 1;
  a.eqGainsDb = {3, -3, 6, 0, 0, -6, 0, 3, 0, 6};
  return a;
}

struct Hostile {
  std::string name;
  void (*apply)(Args&, float);
};

#define QOR_FIELD(f)                       \
  Hostile {                                \
#f, [](Args & a, float v) { a.f = v; } \
  }
const Hostile kFields[] = {
    QOR_FIELD(drive),
    QOR_FIELD(outputGainDb),
    QOR_FIELD(vocoderGain),
    QOR_FIELD(carrierGain),
    QOR_FIELD(voiceGain),
    QOR_FIELD(tracesTime),
    QOR_FIELD(negatedTracesTone),
    QOR_FIELD(algorithmCode),
    QOR_FIELD(expansion),
    QOR_FIELD(formantShift),
    QOR_FIELD(hfPassThrough),
    QOR_FIELD(unvoicedLevel),
    QOR_FIELD(reverbMix),
    QOR_FIELD(reverbSize),
    QOR_FIELD(reverbDamping),
    QOR_FIELD(chorusAmount),
    QOR_FIELD(chorusRate),
    QOR_FIELD(compressorThreshold),
    QOR_FIELD(compressorRange),
    Hostile{"eqGainsDb[0]", [](Args& a, float v) { a.eqGainsDb[0] = v; }},
    Hostile{"eqGainsDb[9]", [](Args& a, float v) { a.eqGainsDb[9] = v; }},
};

constexpr float kValues[] = {1e30f, -1e30f, 1e6f, NAN, INFINITY};
#undef QOR_FIELD

std::string Text(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Level in dB of the last 100 ms of both outputs.
double TailDb(const Streams& s, float rate) {
  const auto tail = static_cast<std::size_t>(rate / 10);
  const std::size_t n = s.out[0].size();
  return TestKit::ToDb(0.5 * (TestKit::Rms(s.out[0].data() + n - tail, tail) +
                              TestKit::Rms(s.out[1].data() + n - tail, tail)));
}

Streams Clean(float rate) {
  const auto n = static_cast<std::size_t>(rate);  // one second
  Streams s(n);
  s.in[0] = TestKit::WhiteNoise(n, 11, 0.3);
  s.in[1] = TestKit::WhiteNoise(n, 12, 0.3);
  s.in[2] = TestKit::Sawtooth(110.0, rate, n, 0.3);
  s.in[3] = TestKit::Sawtooth(165.0, rate, n, 0.3);
  s.in[4] = s.in[0];
  return s;
}

// One fresh engine: a block of hostile arguments or inputs, then one second of clean ones;
// returns the level of the last 100 ms.
double LevelAfter(float rate, const Args& good, const Args& bad, const Streams& hostileIn,
                  const std::string& what) {
  EngineHolder h(rate, kBlock);
  Streams hostile = hostileIn;
  RunStreams(h.engine, bad, hostile, kBlock);
  for (const auto& out : hostile.out)
    for (float y : out) EXPECT_TRUE(std::isfinite(y)) << what;
  Streams after = Clean(rate);
  RunStreams(h.engine, good, after, kBlock);
  for (const auto& out : after.out)
    for (float y : out) EXPECT_TRUE(std::isfinite(y)) << what;
  return TailDb(after, rate);
}

class DspEngineRecovery : public ::testing::TestWithParam<float> {};

TEST_P(DspEngineRecovery, CleanInputSoundsNormalWithinOneSecondOfAHostileBlock) {
  const float rate = GetParam();
  for (float algorithm : {kSpectral, kLiveTight}) {
    Streams lead(kBlock);
    lead.in = Clean(rate).in;
    for (auto& x : lead.in) x.resize(kBlock);
    const std::string where =
        "rate " + std::to_string(int(rate)) + " algorithm " + std::to_string(int(algorithm));
    const double expected = LevelAfter(rate, Busy(algorithm), Busy(algorithm), lead, where);
    ASSERT_GT(expected, -60.0);
    for (const Hostile& field : kFields) {
      for (float value : kValues) {
        const std::string what = where + " " + field.name + " = " + std::to_string(value);
        Args bad = Busy(algorithm);
        field.apply(bad, value);
        EXPECT_NEAR(LevelAfter(rate, Busy(algorithm), bad, lead, what), expected, 3.0) << what;
      }
    }
    // Non-finite input samples (every sample of the block).
    for (float value : {NAN, INFINITY, -INFINITY}) {
      Streams hostile(kBlock);
      for (auto& x : hostile.in) x.assign(kBlock, value);
      const std::string what = where + " input = " + std::to_string(value);
      EXPECT_NEAR(LevelAfter(rate, Busy(algorithm), Busy(algorithm), hostile, what), expected, 3.0) << what;
    }
  }
}

// Huge finite samples on one input at a time, through every algorithm. The pitch voice is
// only heard with the pitch quantiser on, so these rows run with it on.
TEST_P(DspEngineRecovery, CleanInputSoundsNormalWithinOneSecondOfHugeInputSamples) {
  const float rate = GetParam();
  constexpr float kHuge[] = {1e6f, -3e38f, FLT_MAX};
  for (float algorithm : kAlgorithms) {
    Args busy = Busy(algorithm);
    busy.pitchQuantiserOn = 1;
    Streams lead(kBlock);
    lead.in = Clean(rate).in;
    for (auto& x : lead.in) x.resize(kBlock);
    const std::string where =
        "rate " + std::to_string(int(rate)) + " algorithm " + std::to_string(int(algorithm));
    const double expected = LevelAfter(rate, busy, busy, lead, where);
    ASSERT_GT(expected, -60.0) << where;
    for (std::size_t input = 0; input < lead.in.size(); ++input) {
      for (float value : kHuge) {
        const std::string what = where + " input " + std::to_string(input) + " = " + Text(value);
        Streams hostile = lead;
        // A burst in the middle of an otherwise normal block.
        std::fill(hostile.in[input].begin() + kBlock / 4, hostile.in[input].begin() + kBlock / 2, value);
        EXPECT_NEAR(LevelAfter(rate, busy, busy, hostile, what), expected, 3.0) << what;
      }
    }
    // Forgetting happens on the audio thread: nothing is allocated for it.
    EngineHolder h(rate, kBlock);
    Streams warm = lead, hostile = lead, after = lead;
    RunStreams(h.engine, busy, warm, kBlock);
    std::fill(hostile.in[0].begin(), hostile.in[0].end(), FLT_MAX);
    TestKit::AllocationScope scope;
    RunStreams(h.engine, busy, hostile, kBlock);
    RunStreams(h.engine, busy, after, kBlock);
    EXPECT_EQ(scope.Count(), 0u) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, DspEngineRecovery, ::testing::Values(48000.0f, 192000.0f));

}  // namespace
