// The synthesizer recovers from any parameter block: a hostile value for one block, then the
// plain settings, leave a new note sounding as on an engine that never saw it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SynthEngineTestSupport.h"
#include "product/engines/synth/SynthEngine.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthEngineRecoveryTest {

namespace {

using Qor::Synth::SynthEngine;
using Qor::Synth::SynthParameters;

constexpr int kBlock = 512;

SynthParameters Plain() {
  SynthParameters p;
  p.noiseShaping = 1.0f;
  p.keySyncMode = -1;
  p.unisonCount = 2;
  p.filterDistortion = 0.5f;
  p.distortionType = 3;
  p.mod1Source = 1;  // an LFO on osc 1, so that the modulator state matters
  p.mod1Value0 = 20.0f;
  p.mod1Value1 = 5.0f;
  return p;
}

// The rows whose list entry gives no range, each with what it holds.
struct Row {
  const char* name;
  float SynthParameters::*field;
};
#define QOR_ROW(f) \
  Row { #f, &SynthParameters::f }
const Row kRows[] = {
    QOR_ROW(antiAliasingOffset),
    QOR_ROW(noiseShaping),
    QOR_ROW(osc1Pitch),
    QOR_ROW(osc2Pitch),
    QOR_ROW(mod1Value0),
    QOR_ROW(mod1Value1),
    QOR_ROW(mod1Value2),
    QOR_ROW(mod1Value3),
    QOR_ROW(mod2Value0),
    QOR_ROW(mod2Value1),
    QOR_ROW(mod2Value2),
    QOR_ROW(mod2Value3),
    QOR_ROW(mod3Value0),
    QOR_ROW(mod3Value1),
    QOR_ROW(mod3Value2),
    QOR_ROW(mod3Value3),
    QOR_ROW(mod4Value0),
    QOR_ROW(mod4Value1),
    QOR_ROW(mod4Value2),
    QOR_ROW(mod4Value3),
    QOR_ROW(ampAttack),
    QOR_ROW(ampDecay),
    QOR_ROW(ampRelease),
    QOR_ROW(velocityOsc1PitchAmount),
    QOR_ROW(velocityOsc2PitchAmount),
    QOR_ROW(velocityMod1Amount),
    QOR_ROW(velocityMod2Amount),
    QOR_ROW(velocityFm1Amount),
    QOR_ROW(velocityFm2Amount),
    QOR_ROW(velocityBlendAmount),
    QOR_ROW(velocityDistortionAmount),
    QOR_ROW(velocityCutoffAmount),
    QOR_ROW(velocityMod3Amount),
    QOR_ROW(velocityMod4Amount),
};
#undef QOR_ROW

// What a run measured: the hostile block, and the new note after the plain settings returned.
struct Measured {
  bool hostileFinite = true;
  float hostilePeak = 0.0f;
  double energy = 0.0;  // NaN when a sample is not finite
  float peak = 0.0f;
};

// Two blocks of a note under `bad`, then the plain settings, the note's release and a new note
// in the same voice slot.
Measured Play(float rate, const SynthParameters& bad) {
  SynthEngine engine(rate, 1, 2, SynthTest::CacheFolder().c_str());  // one slot: the new note reuses it
  std::vector<float> out[5];
  Measured m;
  auto process = [&]() {
    for (auto& o : out) o.assign(kBlock, 0.0f);
    float* ins[2] = {nullptr, nullptr};
    float* outs[5] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()};
    engine.Process(ins, outs, kBlock);
  };
  engine.SetParameters(bad);
  engine.NoteOn(60, 100);
  for (int i = 0; i < 2; ++i) {
    process();
    for (float y : out[2]) {
      m.hostileFinite = m.hostileFinite && std::isfinite(y);
      m.hostilePeak = std::max(m.hostilePeak, std::fabs(y));
    }
  }
  engine.SetParameters(Plain());
  engine.AllNotesOff();
  for (int done = 0; done < int(rate); done += kBlock) process();  // a second for the release
  engine.NoteOn(60, 100);
  for (int i = 0; i < 6; ++i) {
    process();
    for (float y : out[2]) {
      if (!std::isfinite(y)) m.energy = NAN;
      m.energy += double(y) * y;
      m.peak = std::max(m.peak, std::fabs(y));
    }
  }
  return m;
}

class SynthEngineRecovery : public ::testing::TestWithParam<float> {};

// Every value is held to its row's range, so even the hostile block stays finite and within a
// few times the plain patch's level, and the slot it played in keeps nothing of it.
TEST_P(SynthEngineRecovery, AHostileValueLeavesNoTrace) {
  const float rate = GetParam();
  const Measured normal = Play(rate, Plain());
  ASSERT_GT(normal.energy, 0.01);
  const float kInf = std::numeric_limits<float>::infinity();
  for (const Row& row : kRows)
    for (float value : {1e30f, -1e30f, 1e6f, -1e6f, kInf, NAN}) {
      SynthParameters bad = Plain();
      bad.*row.field = value;
      const Measured m = Play(rate, bad);
      EXPECT_TRUE(m.hostileFinite) << row.name << " = " << value;
      EXPECT_LT(m.hostilePeak, 8.0f * normal.peak) << row.name << " = " << value;
      EXPECT_NEAR(m.energy, normal.energy, 0.01 * normal.energy) << row.name << " = " << value;
      EXPECT_NEAR(m.peak, normal.peak, 0.05f * normal.peak) << row.name << " = " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, SynthEngineRecovery, ::testing::Values(48000.0f, 192000.0f));

}  // namespace
}  // namespace synthEngineRecoveryTest
