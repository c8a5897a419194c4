/*
 * Measures the synth's math helpers against the standard library in double precision and against
 * values worked out by hand. The scalar sine and exp2 lookups are checked first against the true
 * functions and then serve as the reference for the run versions, so a change to a scalar lookup
 * has to be matched in its run version. Tests call the lookups without building the tables
 * beforehand and keep no state between them, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "product/engines/synth/shared/SynthMath.h"

using namespace Qor::Synth;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthMathTest {

namespace {
constexpr double kPi = 3.141592653589793;
}

TEST(SynthMath, SineAndCosineFollowTheClosedFormOverSeveralTurns) {
  double worstSin = 0, worstCos = 0;
  for (int i = 0; i < 20000; ++i) {
    const float x = float(i) * 0.00157f;  // about five turns
    // The reference takes the same float x widened to double, so the rounding of x itself does not
    // count as lookup error.
    worstSin = std::max(worstSin, std::fabs(SineLookup(x) - std::sin(double(x))));
    worstCos = std::max(worstCos, std::fabs(CosineLookup(x) - std::cos(double(x))));
  }
  EXPECT_LT(worstSin, 5e-6);  // float position rounding grows with x
  EXPECT_LT(worstCos, 5e-6);
  EXPECT_NEAR(SineLookup(float(kPi / 2)), 1.0f, 1e-6);
  // 2pi lands on index 8192, which wraps to entry 0.
  EXPECT_NEAR(SineLookup(float(2 * kPi)), 0.0f, 1e-6);
  // A tolerance of zero demands exactly 1.
  EXPECT_NEAR(CosineLookup(0.0f), 1.0f, 0.0f);
}

TEST(SynthMath, Exp2LookupIsClampedAndExactAtItsEnds) {
  EXPECT_EQ(Exp2Lookup(10.0f), 1024.0f);
  EXPECT_FLOAT_EQ(Exp2Lookup(-10.0f), 1.0f / 1024.0f);
  EXPECT_EQ(Exp2Lookup(12.0f), 1024.0f);
  EXPECT_FLOAT_EQ(Exp2Lookup(-30.0f), 1.0f / 1024.0f);
  EXPECT_FLOAT_EQ(Exp2Lookup(0.0f), 1.0f);
  // NaN has to come out at the low end, not as NaN or as an index outside the table.
  EXPECT_FLOAT_EQ(Exp2Lookup(NAN), 1.0f / 1024.0f);
  double worst = 0;
  // The sweep stays inside the clamp at 10 and takes the relative error, since results run from
  // about 1/1024 to 1024 and one absolute bound could not suit both ends.
  for (float x = -9.99f; x < 9.99f; x += 0.0137f)
    worst = std::max(worst, std::fabs(Exp2Lookup(x) / std::exp2(double(x)) - 1.0));
  EXPECT_LT(worst, 2e-6);
}

TEST(SynthMath, NoteAndFrequencyTables) {
  // The result is the note number plus one half: 440 Hz is note 69 and gives 69.5, so truncating
  // it yields the nearest note.
  EXPECT_FLOAT_EQ(FrequencyToNote(440.0f), 69.5f);
  EXPECT_EQ(FrequencyToNote(0.0f), 0.0f);
  EXPECT_EQ(FrequencyToNote(-5.0f), 0.0f);
  // 22049 Hz is above note 127: the table is clamped there.
  EXPECT_EQ(FrequencyToNote(30000.0f), 127.0f);
  EXPECT_NEAR(FrequencyToNote(1000.0f), 83.71309485f, 1e-5);
  EXPECT_NEAR(FrequencyToNote(1000.9f), 83.71309485f, 1e-5);  // whole Hz only
  // The second argument is the frequency of note 69; note 60 below lies nine semitones under it,
  // 440 * 2^(-9/12) = 261.63.
  EXPECT_NEAR(NoteToFrequency(69, 442.0f), 442.0f, 1e-3);
  EXPECT_NEAR(NoteToFrequency(60, 440.0f), 261.6255653f, 1e-3);
  EXPECT_NEAR(NoteToFrequency(127, 440.0f), 12543.853951f, 2e-2);
  EXPECT_NEAR(NoteToFrequency(0, 440.0f), 8.1757989f, 1e-5);
}

TEST(SynthMath, WrapPhaseKeepsTheSign) {
  EXPECT_NEAR(WrapPhase(7.0), 7.0 - 2 * kPi, 1e-12);
  EXPECT_NEAR(WrapPhase(-7.0), -7.0 + 2 * kPi, 1e-12);
  // Three whole turns must go in one call, so subtracting 2pi once would not be enough.
  EXPECT_NEAR(WrapPhase(6 * kPi + 0.5), 0.5, 1e-12);
  EXPECT_EQ(WrapPhase(1.0), 1.0);
}

TEST(SynthMath, VelocityCurvesOfTheThreeChoices) {
  struct Case {
    float c, at0, atHalf, at1;
  };
  // At half velocity 2 gives v^2 = 0.25, 1 gives v, and 0.5 gives 2v - v^2 = 0.75, which is not
  // the square root (0.707).
  for (const Case& k : {Case{2.0f, 0, 0.25f, 1}, Case{1.0f, 0, 0.5f, 1}, Case{0.5f, 0, 0.75f, 1}}) {
    EXPECT_FLOAT_EQ(VelocityCurve(0.0f, k.c), k.at0) << k.c;
    EXPECT_FLOAT_EQ(VelocityCurve(0.5f, k.c), k.atHalf) << k.c;
    EXPECT_FLOAT_EQ(VelocityCurve(1.0f, k.c), k.at1) << k.c;
  }
}

TEST(SynthMath, PiecewiseLinearHoldsOutsideAndInterpolatesInside) {
  const float xs[] = {0.0f, 1.0f, 2.0f, 4.0f, 8.0f, 9.0f};
  const float ys[] = {5.0f, 7.0f, 3.0f, 3.0f, -1.0f, 0.0f};
  EXPECT_EQ(PiecewiseLinear(-1.0f, xs, ys, 6), 5.0f);
  EXPECT_EQ(PiecewiseLinear(0.0f, xs, ys, 6), 5.0f);
  EXPECT_EQ(PiecewiseLinear(20.0f, xs, ys, 6), 0.0f);
  EXPECT_FLOAT_EQ(PiecewiseLinear(0.5f, xs, ys, 6), 6.0f);
  EXPECT_FLOAT_EQ(PiecewiseLinear(1.5f, xs, ys, 6), 5.0f);
  // The points are unevenly spaced: 6 is halfway from 4 to 8, so the result is halfway from 3 to
  // -1.
  EXPECT_FLOAT_EQ(PiecewiseLinear(6.0f, xs, ys, 6), 1.0f);
  EXPECT_FLOAT_EQ(PiecewiseLinear(8.5f, xs, ys, 6), -0.5f);
  const float bx[] = {0.0f, 0.5f, 1.0f}, by[] = {1.0f, 0.0f, 0.0f};
  EXPECT_FLOAT_EQ(PiecewiseLinear(0.25f, bx, by, 3), 0.5f);
}

TEST(SynthMath, DecayCoefficientReachesMinus60dBInNSamples) {
  // One step towards 0 multiplies by k / (k + 1); setting that to 0.001 gives k = 0.001 / 0.999.
  EXPECT_NEAR(DecayCoefficient(1, 1, 0.001), 0.001 / 0.999, 1e-15);
  for (int n : {1, 10, 441, 4410}) {
    const double k = DecayCoefficient(n, 1, 0.001);
    double y = 1.0;
    for (int i = 0; i < n; ++i) y = (k * y + 0.0) / (k + 1.0);
    EXPECT_NEAR(y, 0.001, 1e-9) << n;
  }
}

TEST(SynthMath, NextPowerOfTwo) {
  // Exact powers must stay as they are, while one more (65, 1025) goes up to the next.
  const std::uint32_t in[] = {1, 2, 3, 64, 65, 1000, 1024, 1025};
  const std::uint32_t out[] = {1, 2, 4, 64, 128, 1024, 1024, 2048};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(NextPowerOfTwo(in[i]), out[i]) << in[i];
}

TEST(SynthMath, SawtoothShape) {
  EXPECT_EQ(SawtoothShape(0.0f), -1.0f);
  EXPECT_NEAR(SawtoothShape(float(kPi)), 0.0f, 1e-6);
  EXPECT_NEAR(SawtoothShape(float(2 * kPi) - 1e-3f), 1.0f, 1e-3);
  EXPECT_LT(SawtoothShape(float(2 * kPi) - 1e-3f), 1.0f);
  // A quarter turn into the second period: 0.5 - 1 = -0.5.
  EXPECT_NEAR(SawtoothShape(float(2 * kPi + kPi / 2)), -0.5f, 1e-6);  // periodic
  EXPECT_EQ(ShapeOfSet(0), &SawtoothShape);
}

TEST(SynthMath, RandomGeneratorHasTheClassicSequence) {
  // First values of the classic generator seeded with 0 (computed offline with python3).
  SynthRandom r(0);
  const int expected[] = {38, 7719, 21238, 2437, 8855};
  for (int v : expected) EXPECT_EQ(r.Next(), v);
  // Seeding again must restart the sequence, with nothing left over from the five draws.
  r.Seed(0);
  EXPECT_EQ(r.Next(), 38);
}

TEST(SynthMath, TablesBuildOnceFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<int> results(8, 0);
  // Each thread writes only its own element, so the results need no lock; i is captured by value
  // because the loop goes on changing it.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { results[std::size_t(i)] = BuildMathTables(); });
  for (auto& t : threads) t.join();
  for (int r : results) EXPECT_EQ(r, 1);
  EXPECT_NEAR(SineLookup(1.0f), std::sin(1.0), 2e-6);
}

TEST(SynthMath, RunLookupsEqualTheScalarLookupsBitForBit) {
  // Ordinary and boundary positions, out-of-range and non-finite values, positions whose integer
  // part needs more than 32 bits, in runs long enough for the wide kernels and a ragged tail.
  std::vector<float> x = {0.0f,    -0.0f,    1.0f,     -1.0f,     6.2831855f, -6.2831855f, 0.5f,      -9.99f,
                          -10.0f,  -10.001f, 10.0f,    10.001f,   9.9999f,    1.0e-30f,    -1.0e-30f, 3.0e4f,
                          -3.0e4f, 2.0e6f,   -2.0e6f,  3.0e9f,    -3.0e9f,    7.6e14f,     -7.6e14f,  1.0e15f,
                          1.0e30f, -1.0e30f, INFINITY, -INFINITY, NAN,        -NAN,        123.456f,  -77.7f};
  for (int i = 0; i < 997; ++i) x.push_back(float(i) * 0.0731f - 36.0f);
  // Slow sweeps, whose neighbouring values read neighbouring entries, also across the ends of
  // the tables and the sine's turn.
  for (float start : {-0.05f, 1.0f, 6.27f, -6.3f, 9.97f, -10.02f})
    for (int i = 0; i < 160; ++i) x.push_back(start + float(i) * 0.0004f);
  for (int offset : {0, 3}) {
    // Lengths on both sides of a group of eight, then the whole list; offset 3 shifts which values
    // share a group and where the input starts in memory.
    for (int n : {0, 1, 7, 8, 9, 31, int(x.size()) - offset}) {
      const float* in = x.data() + offset;
      // One extra element holds -5, outside the range of both functions, to reveal a write past
      // the end.
      std::vector<float> sine(std::size_t(n) + 1, -5.0f), exp2(std::size_t(n) + 1, -5.0f);
      SineLookupRun(in, sine.data(), n);
      Exp2LookupRun(in, exp2.data(), n);
      for (int j = 0; j < n; ++j) {
        const float s = SineLookup(in[j]), e = Exp2Lookup(in[j]);
        // Bytes are compared because == would reject equal NaNs and accept -0 for 0.
        ASSERT_EQ(std::memcmp(&sine[std::size_t(j)], &s, sizeof s), 0) << "sine of " << in[j];
        ASSERT_EQ(std::memcmp(&exp2[std::size_t(j)], &e, sizeof e), 0) << "exp2 of " << in[j];
      }
      EXPECT_EQ(sine[std::size_t(n)], -5.0f);  // nothing written past n
      EXPECT_EQ(exp2[std::size_t(n)], -5.0f);
    }
  }
  // In place.
  std::vector<float> y = x;
  Exp2LookupRun(y.data(), y.data(), int(y.size()));
  // x still holds the inputs that y has lost; == is enough here, as exp2 turns even NaN into a
  // number.
  for (std::size_t j = 0; j < y.size(); ++j) EXPECT_EQ(y[j], Exp2Lookup(x[j]));
}
}  // namespace synthMathTest
