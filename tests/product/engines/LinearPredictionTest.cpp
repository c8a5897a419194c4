// Linear prediction: coefficients against an offline Levinson-Durbin solve (lpc_reference.py),
// closed forms, the period estimate and the residual/synthesis round trip.
#include "product/engines/vocoder/LinearPrediction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "product/engines/common/Random15.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace Qor::Engines {
namespace {

// The AR(4) frame of lpc_reference.py: built in double, rounded to single precision.
std::vector<float> ArFrame(int n) {
  Random15 random(12345);
  double x1 = 0, x2 = 0, x3 = 0, x4 = 0;
  std::vector<float> out;
  for (int i = 0; i < n; ++i) {
    const double w = (random.Next() - 16384) / 16384.0;
    const double x = w + 1.6 * x1 - 1.2 * x2 + 0.5 * x3 - 0.1 * x4;
    x4 = x3;
    x3 = x2;
    x2 = x1;
    x1 = x;
    out.push_back(static_cast<float>(0.25 * x));
  }
  return out;
}

// Noise, an AR process and a sawtooth at the rate given: the frames the predictor tests start from.
std::vector<std::vector<float>> FirstFrames(int n, double sampleRate) {
  return {TestKit::WhiteNoise(static_cast<std::size_t>(n), 7, 0.3), ArFrame(n),
          TestKit::Sawtooth(110.0, sampleRate, static_cast<std::size_t>(n), 0.3)};
}

// A voice-like pulse train: a decaying resonance every 343 samples over a faint sinusoid.
std::vector<float> PulseTrain(int n) {
  std::vector<float> pulses(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = (i % 343) / 343.0;
    pulses[i] = static_cast<float>(0.4 * std::exp(-12.0 * t) * std::sin(2.0 * 3.141592653589793 * 7.0 * t) +
                                   0.01 * std::sin(0.37 * i));
  }
  return pulses;
}

// A sinusoid over faint noise: poles close to the unit circle, a prediction gain near 70 dB.
std::vector<float> ToneOverFaintNoise(int n) {
  std::vector<float> tone = TestKit::WhiteNoise(static_cast<std::size_t>(n), 11, 1e-4);
  for (int i = 0; i < n; ++i) tone[i] += static_cast<float>(0.5 * std::sin(0.05 * i));
  return tone;
}

LpcScratch Prepared(int n) {
  LpcScratch scratch;
  EXPECT_TRUE(LpcScratchPrepare(scratch, n));
  return scratch;
}

TEST(LinearPrediction, CoefficientsMatchAnIndependentToeplitzSolve) {
  struct Case {
    int n;
    int order;
    std::vector<double> reference;  // from lpc_reference.py
  };
  const Case cases[] = {
      {256, 4, {1.44315645, -0.976958073, 0.404670612, -0.109454992}},
      {1024,
       12,
       {1.55262274, -1.10167665, 0.452502517, -0.121846395, 0.0519953965, -0.0573020736, 0.0612748036,
        -0.0742837115, -0.000639781327, 0.051679197, -0.0302059368, -0.0176306128}},
  };
  for (const Case& c : cases) {
    auto scratch = Prepared(1024);
    const auto frame = ArFrame(c.n);
    std::vector<float> a(static_cast<std::size_t>(c.order));
    LpcCoefficients(c.order, c.n, frame.data(), a.data(), scratch);
    for (int k = 0; k < c.order; ++k) EXPECT_NEAR(a[k], c.reference[k], 5e-5) << "n=" << c.n << " k=" << k;
  }
}

// The Levinson-Durbin recursion against the general matrix inversion of the same tapered
// normal equations, on noise, an AR process, a sawtooth and a voice-like pulse train, at the
// engine's orders. Both prediction-error filters leave the same residual energy.
TEST(LinearPrediction, LevinsonAgreesWithTheMatrixInversion) {
  constexpr int n = 1024;
  auto frames = FirstFrames(n, 48000.0);
  frames.push_back(PulseTrain(n));
  auto scratch = Prepared(n);
  std::vector<float> r(n), m(kLpcMatrixStride * kLpcMatrixStride), work(kLpcMatrixStride * kLpcMatrixStride);
  std::vector<float> e(n);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (int order : {4, 12, 34, 79, 96}) {
      std::vector<float> a(static_cast<std::size_t>(order)), b(static_cast<std::size_t>(order));
      LpcCoefficients(order, n, frames[f].data(), a.data(), scratch);
      AutocorrelateFrame(n, frames[f].data(), r.data(), scratch);
      for (int i = 0; i < order; ++i)
        for (int j = 0; j < order; ++j) m[i * kLpcMatrixStride + j] = r[std::abs(i - j)];
      InvertMatrix(order, m.data(), work.data());
      double largest = 0.0, difference = 0.0;
      for (int i = 0; i < order; ++i) {
        double sum = 0.0;
        for (int j = 0; j < order; ++j) sum += static_cast<double>(m[i * kLpcMatrixStride + j]) * r[j + 1];
        b[i] = static_cast<float>(sum);
        largest = std::max(largest, std::fabs(sum));
        difference = std::max(difference, std::fabs(sum - a[i]));
      }
      const float levelA = LpcResidual(order, n, frames[f].data(), a.data(), e.data());
      const float levelB = LpcResidual(order, n, frames[f].data(), b.data(), e.data());
      // The float inversion carries the rounding (the pulse train's equations are the worst
      // conditioned); the double recursion predicts at least as well.
      EXPECT_LE(difference, 5e-4 * largest) << "frame " << f << " order " << order;
      EXPECT_LE(levelA, levelB * 1.00001f) << "frame " << f << " order " << order;
      EXPECT_GE(levelA, levelB * 0.999f) << "frame " << f << " order " << order;
    }
  }
}

TEST(LinearPrediction, LevinsonLeavesEquationsThatAreNotPositiveDefinite) {
  // Lags no autocorrelation can have (|r1| > r0): the recursion declines.
  const float r[3] = {1.0f, 2.0f, 0.5f};
  float a[2] = {7.0f, 7.0f};
  double work[2 * kLpcMaxOrder];
  EXPECT_FALSE(LevinsonDurbin(2, r, a, work));
  EXPECT_EQ(a[0], 7.0f);
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  EXPECT_TRUE(LevinsonDurbin(2, zero, a, work));
  EXPECT_EQ(a[0], 0.0f);
  EXPECT_EQ(a[1], 0.0f);
  // r = 0.9^k: the AR(1) process, a_1 = 0.9 and nothing further.
  const float ar[4] = {1.0f, 0.9f, 0.81f, 0.729f};
  float b[3];
  EXPECT_TRUE(LevinsonDurbin(3, ar, b, work));
  EXPECT_NEAR(b[0], 0.9f, 1e-6f);
  EXPECT_NEAR(b[1], 0.0f, 1e-6f);
  EXPECT_NEAR(b[2], 0.0f, 1e-6f);
}

TEST(LinearPrediction, OrderOneIsTheTaperedLagRatio) {
  const int n = 256;
  const auto frame = TestKit::WhiteNoise(n, 3);
  double r0 = 0, r1 = 0;
  for (int i = 0; i < n; ++i) r0 += double(frame[i]) * frame[i];
  for (int i = 0; i + 1 < n; ++i) r1 += double(frame[i]) * frame[i + 1];
  auto scratch = Prepared(n);
  float a = 0;
  LpcCoefficients(1, n, frame.data(), &a, scratch);
  EXPECT_NEAR(a, r1 / r0 * (n / 2 - 1) / (n / 2), 1e-5);
}

TEST(LinearPrediction, SilenceGivesZeroCoefficientsAndNoPeriod) {
  auto scratch = Prepared(1024);
  std::vector<float> frame(1024, 0.0f);
  std::vector<float> a(34, 5.0f);
  EXPECT_EQ(LpcCoefficients(34, 1024, frame.data(), a.data(), scratch), 0.0f);
  for (float v : a) EXPECT_EQ(v, 0.0f);
}

TEST(LinearPrediction, PeriodOfASinusoidIsFound) {
  auto scratch = Prepared(1024);
  for (int period : {10, 20}) {
    const auto frame = TestKit::Sine(1.0, period, 64);  // frequency 1 at rate `period`
    std::vector<float> a(4);
    EXPECT_EQ(LpcCoefficients(4, 64, frame.data(), a.data(), scratch), static_cast<float>(period));
  }
}

TEST(LinearPrediction, AutocorrelationIsLinearAndTapered) {
  const int n = 100;  // not a power of two: the transform is zero-padded further
  auto scratch = Prepared(128);
  const auto frame = TestKit::WhiteNoise(n, 9);
  std::vector<float> r(n);
  AutocorrelateFrame(n, frame.data(), r.data(), scratch);
  for (int j = 0; j < n; ++j) {
    double direct = 0;
    for (int k = 0; k + j < n; ++k) direct += double(frame[k]) * frame[k + j];
    if (j < n / 2) direct *= double(n / 2 - j) / n;
    ASSERT_NEAR(r[j], direct, 1e-5) << j;
  }
}

TEST(LinearPrediction, ResidualThenSynthesisRestoresTheFrame) {
  const int n = 1024, order = 34;
  auto scratch = Prepared(n);
  const auto frame = ArFrame(n);
  std::vector<float> a(order), e(n);
  LpcCoefficients(order, n, frame.data(), a.data(), scratch);
  LpcResidual(order, n, frame.data(), a.data(), e.data());
  LpcSynthesise(order, n, e.data(), a.data());
  double signal = 0, noise = 0;
  for (int i = 0; i < n; ++i) {
    signal += double(frame[i]) * frame[i];
    noise += (double(e[i]) - frame[i]) * (double(e[i]) - frame[i]);
  }
  EXPECT_GT(10 * std::log10(signal / noise), 100.0);
}

TEST(LinearPrediction, ResidualWithZeroCoefficientsCopiesTheFrame) {
  const int n = 64;
  const auto frame = TestKit::WhiteNoise(n, 5);
  std::vector<float> a(8, 0.0f), e(n);
  const float level = LpcResidual(8, n, frame.data(), a.data(), e.data());
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(e[i], frame[i]);
    sum += double(frame[i]) * frame[i];
  }
  EXPECT_NEAR(level, std::sqrt(sum) / n, 1e-6);  // sqrt of the sum over N, not the RMS
}

TEST(LinearPrediction, InvertMatrixRepairsAZeroPivot) {
  const double m[3][3] = {{0, 1, 2}, {1, 0, 3}, {4, -3, 8}};
  std::vector<float> a(kLpcMatrixStride * kLpcMatrixStride), work(a.size());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r * kLpcMatrixStride + c] = float(m[r][c]);
  InvertMatrix(3, a.data(), work.data());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += m[r][k] * a[k * kLpcMatrixStride + c];
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-5) << r << "," << c;
    }
}

TEST(LinearPrediction, BadSizesGiveZeroCoefficients) {
  auto scratch = Prepared(64);
  const auto frame = ArFrame(128);
  std::vector<float> a(100, 3.0f);
  EXPECT_EQ(LpcCoefficients(8, 128, frame.data(), a.data(), scratch), 0.0f);  // longer than prepared
  EXPECT_EQ(a[0], 0.0f);
  EXPECT_EQ(LpcCoefficients(97, 64, frame.data(), a.data(), scratch), 0.0f);  // order above 96
  EXPECT_EQ(LpcCoefficients(64, 64, frame.data(), a.data(), scratch), 0.0f);  // N not above the order
  EXPECT_FALSE(LpcScratchPrepare(scratch, 0));
}

TEST(LinearPrediction, AnalysisDoesNotAllocate) {
  auto scratch = Prepared(1024);
  const auto frame = ArFrame(1024);
  std::vector<float> a(34), e(1024);
  TestKit::AllocationScope scope;
  LpcCoefficients(34, 1024, frame.data(), a.data(), scratch);
  LpcResidual(34, 1024, frame.data(), a.data(), e.data());
  LpcSynthesise(34, 1024, e.data(), a.data());
  EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
}  // namespace Qor::Engines

namespace Qor::Engines {
namespace {

// The frame algorithm asks only for the coefficients. The predictor alone sums its lags directly in double,
// the full analysis through the single-precision transform: their coefficients agree to the transform's
// rounding.
TEST(LinearPrediction, PredictorAloneGivesTheCoefficientsOfTheFullAnalysis) {
  for (int n : {64, 100, 1024}) {
    auto scratch = Prepared(1024);
    const auto noise = TestKit::WhiteNoise(static_cast<std::size_t>(n), 9, 0.5);
    std::vector<float> frame = ArFrame(n);
    for (int i = 0; i < n; ++i) frame[static_cast<std::size_t>(i)] += noise[static_cast<std::size_t>(i)];
    for (int order : {1, 4, 34, 63}) {
      if (order >= n) continue;
      std::vector<float> full(static_cast<std::size_t>(order)), alone(static_cast<std::size_t>(order), 7.0f);
      LpcCoefficients(order, n, frame.data(), full.data(), scratch);
      LpcPredictor(order, n, frame.data(), alone.data(), scratch);
      double worst = 0.0;
      for (int k = 0; k < order; ++k) worst = std::max(worst, double(std::fabs(full[k] - alone[k])));
      EXPECT_LT(worst, 1e-4) << "n " << n << " order " << order;
    }
  }
}

// The level without the error signal against the prediction error of the same coefficients in
// double precision, on frames whose prediction gains run from none (noise) to about 70 dB (a
// sinusoid over faint noise, where the quadratic form cancels most), at orders 1 to 96.
TEST(LinearPrediction, LevelWithoutTheErrorMatchesADoublePrecisionResidual) {
  constexpr int kMax = 1024;
  auto frames = FirstFrames(kMax, 44100.0);
  frames.push_back(ToneOverFaintNoise(kMax));
  auto scratch = Prepared(kMax);
  double worst = 0.0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (int n : {100, kMax}) {
      for (int order : {1, 4, 34, 96}) {
        if (order >= n) continue;
        const float* x = frames[f].data();
        std::vector<float> a(static_cast<std::size_t>(order)), b(a.size());
        const float level = LpcPredictorAndLevel(order, n, x, a.data(), scratch);
        LpcPredictor(order, n, x, b.data(), scratch);
        ASSERT_EQ(a, b) << "frame " << f << " order " << order;
        double energy = 0.0;
        for (int i = 0; i < n; ++i) {
          double e = x[i];
          for (int k = 1; k <= std::min(order, i); ++k) e -= static_cast<double>(a[k - 1]) * x[i - k];
          energy += e * e;
        }
        const double reference = std::sqrt(energy) / n;
        const double error = std::fabs(level - reference) / reference;
        worst = std::max(worst, error);
        EXPECT_LT(error, 1e-5) << "frame " << f << " n " << n << " order " << order;
      }
    }
  }
  std::printf("worst relative error of the level %.3g\n", worst);
  std::vector<float> silence(kMax, 0.0f), a(34, 1.0f);
  EXPECT_EQ(LpcPredictorAndLevel(34, kMax, silence.data(), a.data(), scratch), 0.0f);
  EXPECT_EQ(LpcPredictorAndLevel(34, 34, silence.data(), a.data(), scratch), 0.0f);  // frame too short
}

// The synthesis against the direct form y[i] = x[i] + sum a_k y[i-k] in double precision, through
// the predictors of noise, an AR process, a sawtooth, a voice-like pulse train and a sinusoid over
// faint noise (poles close to the unit circle), at orders up to 96 and lengths that are not whole
// steps. Limit: the difference 100 dB below the output.
TEST(LinearPrediction, SynthesisMatchesADoublePrecisionDirectForm) {
  constexpr int kMax = 1024;
  auto frames = FirstFrames(kMax, 44100.0);
  frames.push_back(PulseTrain(kMax));
  frames.push_back(ToneOverFaintNoise(kMax));
  const auto input = TestKit::WhiteNoise(kMax, 3, 0.01);
  auto scratch = Prepared(kMax);
  double worst = -1e9;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (int order : {1, 4, 7, 34, 79, 96}) {
      std::vector<float> a(static_cast<std::size_t>(order));
      LpcCoefficients(order, kMax, frames[f].data(), a.data(), scratch);
      for (int n : {5, 100, 1021, kMax}) {
        std::vector<float> y(input.begin(), input.begin() + n);
        LpcSynthesise(order, n, y.data(), a.data());
        std::vector<double> reference(static_cast<std::size_t>(n));
        double signal = 0.0, noise = 0.0;
        for (int i = 0; i < n; ++i) {
          double sum = input[i];
          for (int k = 1; k <= std::min(order, i); ++k)
            sum += static_cast<double>(a[k - 1]) * reference[i - k];
          reference[i] = sum;
          signal += sum * sum;
          noise += (y[i] - sum) * (y[i] - sum);
        }
        const double db = 10.0 * std::log10(std::max(noise, 1e-300) / signal);
        worst = std::max(worst, db);
        EXPECT_LT(db, -100.0) << "frame " << f << " order " << order << " n " << n;
      }
    }
  }
  std::printf("worst difference %.1f dB below the output\n", -worst);
}

// Each prediction error is its one-at-a-time value in double (terms k = 1..order in turn) rounded
// once, across stretches of the frame and the outputs that are not whole steps.
TEST(LinearPrediction, ResidualIsTheDoublePrecisionErrorRoundedOnce) {
  constexpr int kMax = 1500;
  const auto input = TestKit::WhiteNoise(kMax, 5, 0.4);
  auto scratch = Prepared(1024);
  for (int order : {1, 4, 34, 96}) {
    std::vector<float> a(static_cast<std::size_t>(order));
    LpcCoefficients(order, 1024, ArFrame(1024).data(), a.data(), scratch);
    for (int n : {5, 100, 1021, kMax}) {
      std::vector<float> e(static_cast<std::size_t>(n));
      const float level = LpcResidual(order, n, input.data(), a.data(), e.data());
      double energy = 0.0;
      for (int i = 0; i < n; ++i) {
        double sum = input[i];
        for (int k = 1; k <= std::min(order, i); ++k) sum -= static_cast<double>(a[k - 1]) * input[i - k];
        ASSERT_EQ(e[i], static_cast<float>(sum)) << "order " << order << " n " << n << " i " << i;
        energy += sum * sum;
      }
      EXPECT_NEAR(level, std::sqrt(energy) / n, 1e-6 * level) << "order " << order << " n " << n;
    }
  }
}

}  // namespace
}  // namespace Qor::Engines
