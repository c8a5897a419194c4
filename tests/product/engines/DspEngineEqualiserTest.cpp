// The engine's output equaliser measured through the engine: sines run through one vocoder
// twice, once with every band set to cancel its built-in offset (a flat equaliser) and once with
// the gains under test, so that the ratio of the two outputs at the sine's frequency is the
// equaliser's response (measured within 0.01 dB; the test allows 0.02 dB). The reference is the
// cascade of ten peaking biquads (Q 1 at 32 Hz ... 16 kHz, gain = band gain + built-in offset),
// computed offline in double precision:
//
//   import math, cmath
//   F = [32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000]
//   OFF = [3.0, 2.0, 1.0, 0.0, 0.0, 0.0, 1.25, 1.5, 2.0, 2.5]
//   def peaking(f0, g, rate=48000.0):
//       A = 10 ** (g / 40); w = 2 * math.pi * f0 / rate; al = math.sin(w) / 2; c = math.cos(w)
//       return (1 + al * A, -2 * c, 1 - al * A), (1 + al / A, -2 * c, 1 - al / A)
//   def response_db(f, gains, rate=48000.0):
//       z = cmath.exp(-2j * math.pi * f / rate); h = 1
//       for f0, g, o in zip(F, gains, OFF):
//           (b0, b1, b2), (a0, a1, a2) = peaking(f0, g + o)
//           h *= (b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z)
//       return 20 * math.log10(abs(h))
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "DspEngineTestSupport.h"
#include "testing/DspTestKit.h"

namespace {

using namespace DspEngineTest;

constexpr float kRate = 48000.0f;
constexpr std::array<float, 10> kBuiltInOffsetsDb = {3.0f, 2.0f,  1.0f, 0.0f, 0.0f,
                                                     0.0f, 1.25f, 1.5f, 2.0f, 2.5f};

constexpr std::array<double, 21> kFrequencies = {20,   32,   45,   64,   90,    125,   180,
                                                 250,  355,  500,  710,  1000,  1400,  2000,
                                                 2800, 4000, 5600, 8000, 11000, 16000, 20000};

struct EqualiserCase {
  const char* name;
  std::array<float, 10> gainsDb;
  std::array<double, 21> responseDb;  // from the script above
};

const EqualiserCase kCases[] = {
    {"built-in offsets only",
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {1.7796, 3.6872, 3.4823, 3.2548, 2.4728, 1.8708, 1.0419, 0.5265, 0.2873, 0.2251, 0.2919,
      0.5339, 1.0822, 1.8256, 2.0576, 2.4535, 2.4421, 2.7694, 2.1255, 2.7923, 0.7100}},
    {"gains around the offsets",
     {6, -6, 4, -4, 9, -9, 3, -3, 6, -12},
     {4.2904,  8.0876,  4.0119, 0.3865, 1.8387, 3.7007, 1.3435, -0.2744, 2.7033,  5.4865, 0.1139,
      -4.9950, -1.9096, 1.9967, 1.6688, 1.1596, 3.4312, 6.4219, 1.3138,  -8.4459, -2.4069}},
};

// The engine's output for a sine on voice and carrier through "LPC MEDIUM" (whose output for
// equal voice and carrier is close to the windowed input), with the given equaliser gains.
std::vector<float> Output(double frequency, const std::array<float, 10>& gainsDb, int n) {
  Streams s(static_cast<std::size_t>(n));
  const auto sine = TestKit::Sine(frequency, kRate, static_cast<std::size_t>(n), 0.5);
  for (int i = 0; i < 4; ++i) s.in[static_cast<std::size_t>(i)] = sine;
  Args a;
  a.algorithmCode = kLpcMedium;
  a.drive = 1.0f;  // the frame limiter stays out of the way
  a.eqGainsDb = gainsDb;
  EngineHolder engine(kRate, 256);
  RunStreams(engine.engine, a, s, 256);
  return s.out[0];
}

TEST(DspEngineEqualiser, ResponseMatchesThePeakingCascade) {
  const int n = static_cast<int>(kRate * 0.7f);
  const int settle = static_cast<int>(kRate * 0.3f);  // latency, smoothers and filters settled
  std::array<float, 10> flat{};
  for (int b = 0; b < 10; ++b)
    flat[static_cast<std::size_t>(b)] = -kBuiltInOffsetsDb[static_cast<std::size_t>(b)];
  for (std::size_t f = 0; f < kFrequencies.size(); ++f) {
    const double frequency = kFrequencies[f];
    const auto reference = Output(frequency, flat, n);
    const double referenceLevel = TestKit::SineAmplitude(
        reference.data() + settle, static_cast<std::size_t>(n - settle), kRate, frequency);
    ASSERT_GT(referenceLevel, 0.05) << frequency << " Hz: the vocoder passes the sine";
    for (const EqualiserCase& c : kCases) {
      const auto out = Output(frequency, c.gainsDb, n);
      const double level =
          TestKit::SineAmplitude(out.data() + settle, static_cast<std::size_t>(n - settle), kRate, frequency);
      const double measuredDb = 20.0 * std::log10(level / referenceLevel);
      EXPECT_NEAR(measuredDb, c.responseDb[f], 0.02) << c.name << " at " << frequency << " Hz";
    }
  }
}

}  // namespace
