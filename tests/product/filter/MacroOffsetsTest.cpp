// The four macros: offsets of their destinations from the common macro control, the
// clamping of effective values, and the processing step's allocation-free run.
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "product/filter/MacroOffsets.h"
#include "testing/AllocCounter.h"
#include "testing/Bench.h"

using namespace SOLVARAVOCODER;

namespace {

// Declaration order matters: macros is built on values, so values has to come first. Recompute
// takes no arguments yet follows later writes to values, so the two stay tied together for the
// life of the fixture; a copied Macros would not get a working pair of its own.
struct Macros {
  ReceivedValues values{};
  MacroOffsets macros{values};
  // The defaults go in after macros was built on the zeroed array, so ResetOffsets runs last, once
  // the values are in place.
  Macros() {
    for (int i = 0; i < kNumParams; ++i) values[i] = static_cast<float>(GetParamRow(i).defaultValue);
    macros.ResetOffsets();
  }
  // Destination and amount rows alternate, two rows per macro: macro 3 gives 192 + 4 = 196 for the
  // destination and 197 for the amount. macro counts from 1 and is not checked; 5 would write rows
  // 200 and 201, which belong to other parameters.
  void Set(int macro, float destination, float amount) {
    values[kMacro1Dest + 2 * (macro - 1)] = destination;
    values[kMacro1Amt + 2 * (macro - 1)] = amount;
  }
  // Needed before a test with exact expectations, because the defaults of macros 1 and 3 already
  // point at real destinations and would add their own offsets.
  void Clear() {
    for (int k = 1; k <= 4; ++k) Set(k, 0, 0);
  }
};

TEST(MacroOffsets, NothingMovesWhileTheControlIsZero) {
  Macros m;
  m.Set(2, 1, 1);
  m.macros.Recompute();
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(m.macros.GetOffset(i), 0.0f) << i;
}

// The product's own macro settings with the modulation wheel at its top.
TEST(MacroOffsets, ProductDefaultsAtFullWheel) {
  // Macro 1 defaults to destination 5 with amount 0.0083, which moves five amounts of modulator 1
  // at once: 0.0083 * 60 = 0.498 for the first three and 0.0083 * 108 = 0.8964 for the other two.
  // Macro 3 defaults to destination 50 with -0.05, and -0.05 * 5000 = -250.
  Macros m;
  m.values[kSynthMacro] = 1;
  m.macros.Recompute();
  for (int p : {kLFO1MonoAmount, kLFO1PolyAmount, kAD1Amount})
    EXPECT_NEAR(m.macros.GetOffset(p), 0.498, 1e-5);
  for (int p : {kENVF1Amount, kPTRCK1Amount}) EXPECT_NEAR(m.macros.GetOffset(p), 0.8964, 1e-5);
  EXPECT_NEAR(m.macros.GetOffset(kMod4ADEnvAttack), -250, 1e-3);
  // The default attack is 233.83, so adding -250 gives -16.17, which is clamped to the row's
  // minimum of exactly 0.
  EXPECT_EQ(m.macros.ApplyOffset(m.values[kMod4ADEnvAttack], kMod4ADEnvAttack), 0.0f);
  int moved = 0;
  for (int i = 0; i < kNumParams; ++i) moved += m.macros.GetOffset(i) != 0;
  // Three amounts, two more amounts and one attack time; macros 2 and 4 default to destination 0
  // and move nothing.
  EXPECT_EQ(moved, 6);
}

// A {0, 0} pair only skips a macro, since position in the list picks the macro number. Offsets are
// control * amount * the destination's scale, and macros on one destination add up: (0.5 + 0.25) *
// 24 = 18. The effective 28 there lies above the pitch row's own maximum of 25, so that row's
// range is not the limit applied.
TEST(MacroOffsets, Destinations) {
  struct Case {
    const char* name;
    float control;
    std::vector<std::pair<float, float>> macros;  // destination, amount for macros 1..n
    std::vector<std::pair<int, float>> received;
    std::vector<std::pair<int, float>> offsets;
    std::vector<std::pair<int, float>> effective;
  } cases[] = {
      {"osc 1-2 pitch", 1, {{4, 0.5f}}, {}, {{kOsc1Pitch, 12}, {kOsc2Pitch, -12}}, {}},
      {"amp sustain",
       0.5f,
       {{0, 0}, {65, 1}},
       {{kAmpSustain, 0.8f}},
       {{kAmpSustain, 0.5f}},
       {{kAmpSustain, 1}}},
      {"filter cutoff",
       1,
       {{0, 0}, {0, 0}, {35, 0.1f}},
       {{kFilterCutoffFreq, 1000}},
       {{kFilterCutoffFreq, 1000}},
       {{kFilterCutoffFreq, 2000}}},
      {"two on osc 1 pitch",
       1,
       {{1, 0.5f}, {1, 0.25f}},
       {{kOsc1Pitch, 10}},
       {{kOsc1Pitch, 18}},
       {{kOsc1Pitch, 28}}},
      {"osc blend full range", 1, {{33, 1}}, {}, {{kOscBalance, 2}}, {}},
      {"integer rounds",
       1,
       {{18, 2.4f / 29}},
       {{kLFO1FMRatioRational, 17}},
       {},
       {{kLFO1FMRatioRational, 19}}},
      {"integer clamps",
       1,
       {{18, 14.0f / 29}},
       {{kLFO1FMRatioRational, 17}},
       {},
       {{kLFO1FMRatioRational, 29}}},
      {"66.9 is 66", 1, {{66.9f, 0.1f}}, {}, {{kAmpRelease, 500}}, {}},
      {"attack and decay", -1, {{52, 0.5f}}, {}, {{kMod4ADEnvAttack, -2500}, {kMod4ADEnvDecay, -2500}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Macros m;
    m.Clear();
    m.values[kSynthMacro] = c.control;
    for (std::size_t k = 0; k < c.macros.size(); ++k)
      m.Set(int(k) + 1, c.macros[k].first, c.macros[k].second);
    for (auto [p, v] : c.received) m.values[p] = v;
    m.macros.Recompute();
    for (auto [p, v] : c.offsets) EXPECT_NEAR(m.macros.GetOffset(p), v, std::abs(v) * 1e-5) << p;
    // The effective value is the received value plus the offset, then limited and, for integer
    // rows, rounded: 0.8 + 0.5 ends at 1, 17 + 2.4 = 19.4 becomes 19, and 17 + 14 = 31 stops at
    // 29.
    for (auto [p, v] : c.effective) EXPECT_NEAR(m.macros.ApplyOffset(m.values[p], p), v, 1e-3) << p;
  }
}

// OffsetChanged compares the last two Recompute runs, so a repeat with equal inputs turns it off
// again, and a return to zero counts as a change, which a reader needs to see to drop the old
// offset.
TEST(MacroOffsets, ChangedOffsetsAndUnknownDestinations) {
  Macros m;
  m.values[kSynthMacro] = 1;
  m.macros.Recompute();
  EXPECT_TRUE(m.macros.OffsetChanged(kLFO1MonoAmount));
  EXPECT_FALSE(m.macros.OffsetChanged(kOutputGain));
  m.macros.Recompute();
  EXPECT_FALSE(m.macros.OffsetChanged(kLFO1MonoAmount));
  m.values[kSynthMacro] = 0;
  m.macros.Recompute();
  EXPECT_TRUE(m.macros.OffsetChanged(kLFO1MonoAmount));
  EXPECT_EQ(m.macros.GetOffset(kLFO1MonoAmount), 0.0f);

  m.values[kSynthMacro] = 1;
  m.Clear();
  // Destinations run from 0 to 66, so 67 and -1 lie just outside. Two bad macros over two runs
  // make the four reports below, and the capture starts only after both runs, so the lines come
  // from the reporting call and not from Recompute.
  m.Set(1, 67, 1);
  m.Set(4, -1, 1);
  m.Set(2, 1, 0.5f);
  m.macros.Recompute();
  m.macros.Recompute();
  EXPECT_NEAR(m.macros.GetOffset(kOsc1Pitch), 12, 1e-5);  // the known macro still applies
  FilterTest::DebugCapture capture;
  EXPECT_EQ(m.macros.ReportUnknownDestinations(), 4);
  EXPECT_EQ(capture.Lines(), std::vector<std::string>(4, "Unknown macro destination."));
  EXPECT_EQ(m.macros.ReportUnknownDestinations(), 0);
}

// Macro 4 gets an unknown destination on purpose, so that noting it for a later report is held to
// the same no-allocation rule as the ordinary path.
TEST(MacroOffsets, TheProcessingStepDoesNotAllocate) {
  Macros m;
  m.Set(2, 35, 0.3f);
  m.Set(4, 67, 1);
  float sink = 0;
  TestKit::AllocationScope scope;
  for (int step = 0; step < 128; ++step) {
    m.values[kSynthMacro] = static_cast<float>(step) / 127.0f;
    m.macros.Recompute();
    for (int p = 0; p < kNumParams; ++p) {
      if (m.macros.OffsetChanged(p)) sink += m.macros.ApplyOffset(m.values[p], p);
    }
  }
  EXPECT_EQ(scope.Count(), 0u);
  // A nonzero sum shows that the loop did find changed offsets and apply them; without it a run
  // that did nothing would pass the allocation check too.
  EXPECT_NE(sink, 0.0f);
  // The counter does see this thread's allocations.
  auto* probe = new std::vector<float>(4);
  Bench::Keep(probe);  // clang may drop an allocation nobody reads
  EXPECT_GT(scope.Count(), 0u);
  delete probe;
}

}  // namespace
