/*
 * Runs the two-pole filters and the gain processors on short signals and compares the results with
 * references worked out independently here or offline. For the filters, a Coeffs value from one of
 * the cookbook functions goes into ClosedFormImpulse or MagnitudeAt to give the expected figure,
 * while Impulse and MeasuredGain send a signal through the real processor. Process overwrites the
 * block it is given, so a test that needs the input again copies it first. Each processor goes
 * through Prepare before its first Process and carries its state from block to block. Where two
 * ways of processing must agree exactly, the tests compare bits instead of using a tolerance.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "DspTestUtil.h"
#include "product/dsp/Gain.h"
#include "product/dsp/Static2PoleFilters.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

using Qor::Core::Block;

namespace {

constexpr double kPi = std::numbers::pi;

// Coefficients already divided by a0, so the denominator is 1 + a1 z^-1 + a2 z^-2 and a1 and a2
// keep their plus signs. A user of these values must subtract the feedback terms in a difference
// equation.
struct Coeffs {
  double b0, b1, b2, a1, a2;
};

// Cookbook designs, written out again here as the reference.
Coeffs CookbookLowPass(double fc, double rate) {
  // The low-pass has a fixed Q of 1/sqrt(2), so 2 / sqrt(2) is the 2Q of the usual alpha. For 1000
  // Hz at 48000, w is 0.1309, alpha 0.0923 and a0 1.0923, which makes b0 about 0.003916.
  const double w = 2 * kPi * fc / rate, alpha = std::sin(w) / (2 / std::sqrt(2.0)), a0 = 1 + alpha,
               c = std::cos(w);
  return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}
Coeffs CookbookHighPass(double fc, double rate, double q) {
  const double w = 2 * kPi * fc / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha, c = std::cos(w);
  // The three b terms sum to zero, so a constant input dies out. At Nyquist both numerator and
  // denominator come to 2(1 + c) before the division by a0, so the gain there is 1.
  return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// Impulse response in closed form: with poles p, conj(p) of 1 + a1 z^-1 + a2 z^-2,
// H(z) = b2/a2 + R/(1 - p z^-1) + conj(R)/(1 - conj(p) z^-1), R = N(p) / (1 - conj(p)/p).
double ClosedFormImpulse(const Coeffs& k, int n) {
  // The discriminant is made complex before the root is taken, because it is negative for these
  // designs and a real square root would give NaN. The formula needs two distinct conjugate poles,
  // which these designs have while Q is above 0.5; with a double real pole the division for r
  // would be by zero.
  const std::complex<double> p = (-k.a1 + std::sqrt(std::complex<double>(k.a1 * k.a1 - 4 * k.a2))) / 2.0;
  const std::complex<double> num = k.b0 + k.b1 / p + k.b2 / (p * p);
  const std::complex<double> r = num / (1.0 - std::conj(p) / p);
  // The constant term b2/a2 of the expansion is a lone impulse, so it counts at n = 0 only.
  const double direct = n == 0 ? k.b2 / k.a2 : 0.0;
  // The two pole terms are conjugates of each other, so their sum is twice the real part of one.
  return direct + 2.0 * std::real(r * std::pow(p, n));
}

double MagnitudeAt(const Coeffs& k, double f, double rate) {
  // This is z^-1 on the unit circle, hence the negative angle; the polynomials can then be
  // evaluated directly in z1.
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f / rate);
  return std::abs((k.b0 + k.b1 * z1 + k.b2 * z1 * z1) / (1.0 + k.a1 * z1 + k.a2 * z1 * z1));
}

// The result is the true impulse response only if the filter holds no earlier signal, so callers
// pass one that has just been prepared.
std::vector<float> Impulse(Qor::Core::Processor& p, std::size_t n) {
  Block b = {TestKit::Impulse(n)};
  p.Process(&b);
  return b[0];
}

// Amplitude of a unit sine after the filter, measured past the transient.
double MeasuredGain(Qor::Core::Processor& p, double f, double rate) {
  const std::size_t n = 48000;
  Block b = {TestKit::Sine(f, rate, n)};
  p.Process(&b);
  // Only the second half is measured. At 48000 Hz that is half a second, so the frequencies used
  // here fit a whole number of cycles, for example 50 at 100 Hz.
  return TestKit::SineAmplitude(b[0].data() + n / 2, n / 2, rate, f);
}

}  // namespace

TEST(Static2PoleFilters, CoefficientsMatchAnOfflineTable) {
  // Computed offline with python3 (math module) from the cookbook formulas.
  Qor::Static2PoleLowPass lp;
  // The first list gives rate, channel count and block length, the second the filter's settings:
  // cutoff for the low-pass, cutoff and Q for the high-pass.
  lp.Prepare({48000.0, 1, 64}, {1000.0});
  const auto& l = lp.Coefficients();
  EXPECT_NEAR(l.b0, 0.003916126660547383, 1e-15);
  EXPECT_NEAR(l.b1, 0.007832253321094766, 1e-15);
  EXPECT_NEAR(l.a1, -1.815341082704568, 1e-14);
  EXPECT_NEAR(l.a2, 0.8310055893467576, 1e-14);
  Qor::Static2PoleHighPass hp;
  hp.Prepare({44100.0, 1, 64}, {200.0, 3.0});
  const auto& h = hp.Coefficients();
  EXPECT_NEAR(h.b0, 0.9950718689601091, 1e-14);
  EXPECT_NEAR(h.b1, -1.9901437379202183, 1e-14);
  EXPECT_NEAR(h.a1, -1.989739696603567, 1e-14);
  EXPECT_NEAR(h.a2, 0.9905477792368694, 1e-14);
}

TEST(Static2PoleFilters, ImpulseResponsesFollowTheClosedForm) {
  struct Case {
    const char* what;
    bool highPass;
    // The low-pass rows leave q at 0 because neither the filter nor its reference takes a Q.
    double fc, rate, q;
  };
  const Case cases[] = {
      {"low-pass 1 kHz", false, 1000, 48000, 0},   {"low-pass 30 Hz", false, 30, 48000, 0},
      {"low-pass 10 kHz", false, 10000, 44100, 0}, {"high-pass 1 kHz", true, 1000, 48000, 1 / std::sqrt(2.0)},
      {"high-pass Q 3", true, 200, 44100, 3.0},    {"high-pass 8 kHz", true, 8000, 96000, 1 / std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    Qor::Static2PoleLowPass lp;
    Qor::Static2PoleHighPass hp;
    // The cast gives both branches the common base type, so p refers to the chosen filter itself
    // and not to a copy.
    Qor::Core::Processor& p = c.highPass ? static_cast<Qor::Core::Processor&>(hp) : lp;
    if (c.highPass) {
      hp.Prepare({c.rate, 1, 4096}, {c.fc, c.q});
    } else {
      lp.Prepare({c.rate, 1, 4096}, {c.fc});
    }
    const Coeffs k = c.highPass ? CookbookHighPass(c.fc, c.rate, c.q) : CookbookLowPass(c.fc, c.rate);
    const std::vector<float> h = Impulse(p, 4096);
    double worst = 0.0;
    // The reference is in double and the output in float, so the limit of 2e-7 leaves room for
    // little more than float rounding near 1.
    for (int n = 0; n < 4096; ++n) worst = std::max(worst, std::fabs(h[n] - ClosedFormImpulse(k, n)));
    EXPECT_LT(worst, 2e-7) << c.what;
  }
}

TEST(Static2PoleFilters, MagnitudeResponsesMeasuredWithSines) {
  const double rate = 48000;
  Qor::Static2PoleLowPass lp;
  Qor::Static2PoleHighPass hp;
  for (double f : {100.0, 300.0, 1000.0, 3000.0, 12000.0}) {
    lp.Prepare({rate, 1, 48000}, {1000.0});
    hp.Prepare({rate, 1, 48000}, {1000.0, 1 / std::sqrt(2.0)});
    const double gl = MeasuredGain(lp, f, rate);
    const double gh = MeasuredGain(hp, f, rate);
    EXPECT_NEAR(gl, MagnitudeAt(CookbookLowPass(1000, rate), f, rate), 1e-5) << f;
    EXPECT_NEAR(gh, MagnitudeAt(CookbookHighPass(1000, rate, 1 / std::sqrt(2.0)), f, rate), 1e-5) << f;
    // The two Butterworth halves are power complementary.
    EXPECT_NEAR(gl * gl + gh * gh, 1.0, 1e-4) << f;
  }
  lp.Prepare({rate, 1, 48000}, {1000.0});
  // At the cutoff the magnitude equals Q, and 20 log10(1/sqrt(2)) is -3.0103 dB.
  EXPECT_NEAR(TestKit::ToDb(MeasuredGain(lp, 1000, rate)), -3.0103, 1e-3);
}

TEST(Static2PoleFilters, CutoffAtOrAboveNyquistBecomesAQuarterOfTheRate) {
  Qor::Static2PoleLowPass lp;
  lp.Prepare({48000.0, 1, 48000}, {30000.0});
  // 30000 Hz is above the Nyquist limit of 24000, so the stored setting itself becomes 48000 / 4 =
  // 12000. The measurement that follows shows that the filter runs with this value too.
  EXPECT_EQ(lp.GetSettings(), (std::vector<double>{12000.0}));
  EXPECT_NEAR(TestKit::ToDb(MeasuredGain(lp, 12000, 48000)), -3.0103, 1e-3);
  Qor::Static2PoleHighPass hp;
  // Exactly half the rate already counts as too high: 22050 becomes 11025, while the Q of 0.7
  // stays.
  hp.Prepare({44100.0, 1, 64}, {22050.0, 0.7});
  EXPECT_EQ(hp.GetSettings(), (std::vector<double>{11025.0, 0.7}));
}

TEST(Static2PoleFilters, NonFiniteInputDoesNotPoisonTheState) {
  Qor::Static2PoleLowPass lp;
  Qor::Static2PoleLowPass reference;
  lp.Prepare({48000.0, 2, 256}, {500.0});
  reference.Prepare({48000.0, 2, 256}, {500.0});
  Block sig = {TestKit::Sine(200, 48000, 256), TestKit::Sine(300, 48000, 256)};
  Block bad = sig;
  bad[0][10] = NAN;
  bad[1][20] = INFINITY;
  Block clean = sig;
  // The reference gets zeros at the two bad positions, which states the rule: a non-finite sample
  // is filtered as 0.
  clean[0][10] = 0.0f;
  clean[1][20] = 0.0f;
  lp.Process(&bad);
  reference.Process(&clean);
  // NaN never equals NaN, so this exact comparison also fails if any output sample is NaN.
  EXPECT_EQ(bad, clean);
}

TEST(Static2PoleFilters, ConstantInputGivesTheSameBitsInAnyBlockLength) {
  // A constant block lets a settled filter copy its output instead of stepping; one-sample
  // blocks always step. Steps between constants, a NaN stretch and negative zeros included.
  std::vector<float> input(60000);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::size_t part = i / 6000;
    // Ten runs of 6000 samples: run 0 is -0.3, run 1 is -0.05, run 2 is 0.2, run 3 is NaN and run
    // 5 is negative zero.
    input[i] = part == 3 ? NAN : (part == 5 ? -0.0f : 0.25f * static_cast<float>(part % 4) - 0.3f);
  }
  for (int kind = 0; kind < 2; ++kind) {
    // The return type is spelled out because the two returns have different pointer types, from
    // which none could be deduced.
    auto make = [kind]() -> std::unique_ptr<Qor::Core::Processor> {
      if (kind == 0) return std::make_unique<Qor::Static2PoleLowPass>();
      return std::make_unique<Qor::Static2PoleHighPass>();
    };
    auto whole = make();
    auto single = make();
    whole->Prepare({48000, 1, 256}, {60.0});
    single->Prepare({48000, 1, 1}, {60.0});
    // 6000 is a multiple of 250, so every block lies inside one run and is constant throughout.
    for (std::size_t at = 0; at < input.size(); at += 250) {
      Block b{std::vector<float>(input.begin() + at, input.begin() + at + 250)};
      whole->Process(&b);
      for (std::size_t i = 0; i < 250; ++i) {
        Block s{{input[at + i]}};
        single->Process(&s);
        // Comparing bit patterns tells 0.0 from -0.0, which an ordinary float comparison treats as
        // equal.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(s[0][0]), std::bit_cast<std::uint32_t>(b[0][i]))
            << kind << " at " << at + i;
      }
    }
  }
}

TEST(Static2PoleFilters, StereoBlocksGiveTheBitsOfEachChannelAlone) {
  // Two channels run side by side; each must match a one-channel filter fed the same signal,
  // non-finite samples and a constant stretch in one channel included.
  std::vector<float> left = TestKit::WhiteNoise(4000, 3), right = TestKit::WhiteNoise(4000, 4);
  left[10] = NAN;
  right[11] = INFINITY;
  left[12] = -INFINITY;
  // With blocks of 200 this makes three whole blocks constant on the right while the left still
  // carries noise, so the channels need different treatment within one call.
  for (std::size_t i = 2000; i < 2600; ++i) right[i] = 0.5f;
  for (int kind = 0; kind < 2; ++kind) {
    auto make = [kind]() -> std::unique_ptr<Qor::Core::Processor> {
      if (kind == 0) return std::make_unique<Qor::Static2PoleLowPass>();
      return std::make_unique<Qor::Static2PoleHighPass>();
    };
    auto pair = make();
    auto l = make();
    auto r = make();
    pair->Prepare({48000, 2, 300}, {500.0});
    l->Prepare({48000, 1, 300}, {500.0});
    r->Prepare({48000, 1, 300}, {500.0});
    for (std::size_t at = 0; at < left.size(); at += 200) {
      Block both{std::vector<float>(left.begin() + at, left.begin() + at + 200),
                 std::vector<float>(right.begin() + at, right.begin() + at + 200)};
      // The single-channel inputs are copied before the pair runs, since Process replaces the
      // samples in both.
      Block a{both[0]}, b{both[1]};
      pair->Process(&both);
      l->Process(&a);
      r->Process(&b);
      for (std::size_t i = 0; i < 200; ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(both[0][i]), std::bit_cast<std::uint32_t>(a[0][i])) << at + i;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(both[1][i]), std::bit_cast<std::uint32_t>(b[0][i])) << at + i;
      }
    }
  }
}

TEST(Gain, AppliesTheBlockValueOrTheSampleValues) {
  Qor::Gain g;
  g.Prepare({48000.0, 2, 4}, {});
  const auto& d = g.GetParameterDescriptors();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].name, "Gain");
  EXPECT_EQ(d[0].maximum, 1.0f);
  Block b = QorTest::MakeBlock(2, 4, 2.0f);
  g.SetParameterValues({{0.5f, 1.0f, 0.0f, -1.0f}});
  g.Process(&b);
  // Checking the second channel shows that the same gains serve every channel from the start of
  // the block. A gain of -1 turns 2 into -2, so negative values are applied as they are.
  EXPECT_EQ(b[1], (std::vector<float>{1.0f, 2.0f, 0.0f, -2.0f}));
}

// Blocks of whole vectors and with a tail, a gain per sample or one for the block, give each
// sample times its gain.
TEST(Gain, EverySampleOfALongBlockTakesItsGain) {
  // 21 leaves a remainder for vectors of 4, 8 or 16 floats, while 8 divides evenly by 4 and 8.
  for (std::size_t n : {8u, 21u}) {
    for (bool perSample : {true, false}) {
      Qor::Gain g;
      g.Prepare({48000.0, 2, n}, {});
      std::vector<float> gains(perSample ? n : 1), x(n);
      for (std::size_t i = 0; i < n; ++i) x[i] = 0.37f * float(i) - 2.0f;
      // The gains turn negative from index 9 on, and with one value for the block only 0.9 is
      // used.
      for (std::size_t i = 0; i < gains.size(); ++i) gains[i] = 0.9f - 0.11f * float(i);
      Block b = {x, x};
      g.SetParameterValues({gains});
      g.Process(&b);
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(b[1][i], x[i] * gains[perSample ? i : 0]) << n << " " << perSample << " " << i;
    }
  }
}

TEST(SmoothedGain, DecibelGainFadesInAndPassesNinetyPercentAt677Samples) {
  Qor::SmoothedGainDB g;
  g.Prepare({48000.0, 2, 512}, {});
  g.SetParameterValues({{0.0f}});
  const std::size_t n = 48000;
  // The input is all ones, so the output is the smoothed gain itself; 0 dB settles at 1.
  Block out = QorTest::RunBlocks(g, QorTest::MakeBlock(2, n, 1.0f), 512);
  // 30 Hz Butterworth step response: first sample at or above 0.9 is index 676 (python3).
  std::size_t first = 0;
  while (first < n && out[0][first] < 0.9f) ++first;
  EXPECT_EQ(first, 676u);
  EXPECT_NEAR(out[0][n - 1], 1.0f, 1e-6f);
  EXPECT_EQ(out[0], out[1]);
}

TEST(SmoothedGain, JumpsGlideInsteadOfStepping) {
  Qor::SmoothedGain g;
  g.Prepare({48000.0, 1, 256}, {});
  g.SetParameterValues({{1.0f}});
  QorTest::RunBlocks(g, QorTest::MakeBlock(1, 24000, 1.0f), 256);  // settle at 1
  g.SetParameterValues({{0.0f}});
  // The same processor continues from its settled gain of 1, so this output traces the way down to
  // 0.
  Block out = QorTest::RunBlocks(g, QorTest::MakeBlock(1, 24000, 1.0f), 256);
  float largestStep = 0.0f;
  for (std::size_t i = 1; i < out[0].size(); ++i)
    largestStep = std::max(largestStep, std::fabs(out[0][i] - out[0][i - 1]));
  EXPECT_LT(largestStep, 0.01f);  // 120 Hz smoothing: no step
  EXPECT_NEAR(out[0].back(), 0.0f, 1e-4f);
}

TEST(SmoothedGain, ProcessDoesNotAllocate) {
  Qor::SmoothedGainDB g;
  g.Prepare({48000.0, 2, 256}, {});
  Block b = QorTest::MakeBlock(2, 256, 1.0f);
  // Both parameter sets are built before the counting scope opens, so their own allocations are
  // not counted.
  const Qor::Core::ParameterBuffers perSample = {std::vector<float>(256, -6.0f)};
  const Qor::Core::ParameterBuffers perBlock = {{3.0f}};
  g.SetParameterValues(perBlock);
  g.Process(&b);
  TestKit::AllocationScope scope;
  for (int i = 0; i < 10; ++i) {
    // The first counted pass goes from one value to 256, so the parameter buffer must already have
    // room for a full block.
    g.SetParameterValues(i % 2 == 0 ? perSample : perBlock);
    g.Process(&b);
  }
  EXPECT_EQ(scope.Count(), 0u);
}
