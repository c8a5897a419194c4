// The synthesizer engine recovers from huge voice samples: after one block of them, a second of
// clean voice gives the carrier, the voice and the pitch-quantised voice an engine that never
// saw them would give, and nothing turns non-finite.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "SynthEngineTestSupport.h"
#include "product/engines/synth/SynthEngine.h"
#include "testing/DspTestKit.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthEngineInputRecoveryTest {

namespace {

constexpr int kBlock = 512;

std::string Text(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Level in dB of the last 100 ms of outputs 0 (voice), 2 (carrier) and 4 (pitch-quantised voice)
// after one block whose voice holds `hostile` in its middle, then one second of a clean voice.
std::array<double, 3> LevelsAfter(float rate, float hostile, const std::string& what) {
  Qor::Synth::SynthEngine synth(rate, 8, 2, SynthTest::CacheFolder().c_str());
  Qor::Synth::SynthParameters p;
  p.pitchQMode = 1;  // the quantiser runs on every note of the scale
  synth.SetParameters(p);
  synth.NoteOn(57, 100);
  const auto seconds = static_cast<std::size_t>(rate);
  const std::vector<float> voice = TestKit::Sawtooth(147.0, rate, seconds + kBlock, 0.3);
  std::vector<float> in0(kBlock), in1(kBlock), out[5];
  for (auto& o : out) o.assign(kBlock, 0.0f);
  std::array<std::vector<float>, 3> tails;
  const std::size_t tail = seconds / 10;
  for (std::size_t pos = 0; pos + kBlock <= voice.size(); pos += kBlock) {
    std::copy_n(voice.begin() + static_cast<std::ptrdiff_t>(pos), kBlock, in0.begin());
    if (pos == 0) std::fill(in0.begin() + kBlock / 4, in0.begin() + kBlock / 2, hostile);
    in1 = in0;
    for (auto& o : out) std::fill(o.begin(), o.end(), 0.0f);
    float* ins[2] = {in0.data(), in1.data()};
    float* outs[5] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()};
    synth.Process(ins, outs, kBlock);
    for (int c : {0, 2, 4})
      for (float y : out[c]) EXPECT_TRUE(std::isfinite(y)) << what << " output " << c;
    if (pos + kBlock > voice.size() - tail) {
      for (std::size_t k = 0; k < 3; ++k) {
        const auto& o = out[2 * k];
        tails[k].insert(tails[k].end(), o.begin(), o.end());
      }
    }
  }
  std::array<double, 3> levels{};
  for (std::size_t k = 0; k < 3; ++k)
    levels[k] = TestKit::ToDb(TestKit::Rms(tails[k].data(), tails[k].size()));
  return levels;
}

TEST(SynthEngineInputRecovery, CleanVoiceSoundsNormalWithinOneSecondOfHugeSamples) {
  for (float rate : {48000.0f, 192000.0f}) {
    const std::array<double, 3> expected = LevelsAfter(rate, 0.0f, "reference");
    for (double level : expected) ASSERT_GT(level, -60.0) << rate;
    for (float value : {1e6f, -3e38f, FLT_MAX}) {
      const std::string what = "rate " + std::to_string(static_cast<int>(rate)) + " voice = " + Text(value);
      const std::array<double, 3> got = LevelsAfter(rate, value, what);
      const char* names[3] = {"voice", "carrier", "pitch-quantised voice"};
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 3.0) << what << " " << names[k];
    }
  }
}

}  // namespace
// The engine alone, not only the plug-in around it, gives finite samples on every output
// whatever the voice holds: FLT_MAX through the voice's passthrough at +18 dB would be
// infinite without the output's guard.
TEST(SynthEngineInputRecovery, EveryOutputStaysFiniteForHugeVoiceSamplesAtFullGain) {
  for (float gainDb : {0.0f, 18.0f}) {
    for (float value : {FLT_MAX, -FLT_MAX, 1e30f}) {
      SCOPED_TRACE("gain " + Text(gainDb) + " dB, voice " + Text(value));
      Qor::Synth::SynthEngine synth(48000.0f, 8, 2, SynthTest::CacheFolder().c_str());
      Qor::Synth::SynthParameters p;
      p.outputGainDb = gainDb;
      p.pitchQMode = 1;
      synth.SetParameters(p);
      synth.NoteOn(57, 100);
      std::vector<float> in0(kBlock, value), in1(kBlock, value), out[5];
      for (auto& o : out) o.assign(kBlock, 0.0f);
      float* ins[2] = {in0.data(), in1.data()};
      float* outs[5] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()};
      for (int block = 0; block < 8; ++block) {
        std::fill(in0.begin(), in0.end(), value);
        std::fill(in1.begin(), in1.end(), value);
        synth.Process(ins, outs, kBlock);
        for (int c = 0; c < 5; ++c) {
          int outside = 0;
          for (float y : out[c]) outside += std::isfinite(y) ? 0 : 1;
          EXPECT_EQ(outside, 0) << "output " << c << " block " << block;
        }
      }
    }
  }
}

}  // namespace synthEngineInputRecoveryTest
