// The shared envelope-tracking measure on signals whose answer is known.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "testing/DspTestKit.h"
#include "testing/EnvelopeTracking.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace envelopeTrackingTest {

namespace {

constexpr double kRate = 48000;

// Noise through a slowly moving resonance with a syllable-like level envelope.
std::vector<float> ShapedNoise(std::size_t n, std::uint32_t seed) {
  std::vector<float> x = TestKit::WhiteNoise(n, seed);
  double y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 700 + 500 * std::sin(2 * M_PI * 0.7 * t);
    const double r = 0.995, w = 2 * M_PI * f / kRate;
    const double y = x[i] + 2 * r * std::cos(w) * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    const double level = 0.5 + 0.5 * std::sin(2 * M_PI * 2.5 * t);
    x[i] = static_cast<float>(0.02 * y * level);
  }
  return x;
}

TEST(EnvelopeTracking, KnownDistances) {
  const std::size_t n = static_cast<std::size_t>(3 * kRate);
  const std::vector<float> a = ShapedNoise(n, 1);
  // A signal against itself: 0 dB at lag 0; a level change does not matter.
  std::vector<float> louder = a;
  for (float& s : louder) s *= 3.0f;
  auto d = TestKit::SpectralShapeDistance(a.data(), n, louder.data(), n, kRate);
  EXPECT_NEAR(d.lsdDb, 0.0, 1e-4);  // float rounding of the scaled copy
  EXPECT_EQ(d.lagSeconds, 0.0);
  EXPECT_GT(d.frames, 100u);
  // A copy 50 ms late is found at that lag and matches.
  std::vector<float> late(n, 0.0f);
  std::copy(a.begin(), a.end() - 2400, late.begin() + 2400);
  d = TestKit::SpectralShapeDistance(a.data(), n, late.data(), n, kRate);
  EXPECT_NEAR(d.lagSeconds, 0.05, 1e-9);
  EXPECT_LT(d.lsdDb, 0.5);
  // Two white noises differ only by the estimation spread of 20 ms frames.
  const std::vector<float> w1 = TestKit::WhiteNoise(n, 5), w2 = TestKit::WhiteNoise(n, 6);
  d = TestKit::SpectralShapeDistance(w1.data(), n, w2.data(), n, kRate);
  EXPECT_GT(d.lsdDb, 3.5);
  EXPECT_LT(d.lsdDb, 6.0);
  // The score: output equal to the modulator recovers the whole carrier distance.
  const double score = TestKit::EnvelopeTrackingScore(a, w1, a, kRate);
  EXPECT_NEAR(score, TestKit::SpectralShapeDistance(a.data(), n, w1.data(), n, kRate).lsdDb, 1e-9);
  EXPECT_GT(score, 5.0);
}

// A sine's bands away from its own lie at the floor, where a fixed floor would let the level
// decide the distance: neither signal's level may move it.
TEST(EnvelopeTracking, DistanceDoesNotMoveWithLevel) {
  const std::size_t n = static_cast<std::size_t>(2 * kRate);
  std::vector<float> sine = TestKit::Sine(1000.0, kRate, n, 0.5);
  for (std::size_t i = 0; i < n; ++i) sine[i] *= static_cast<float>(0.5 + 0.5 * std::sin(i * 6e-4));
  const std::vector<float> shaped = ShapedNoise(n, 3);
  const double base = TestKit::SpectralShapeDistance(sine.data(), n, shaped.data(), n, kRate).lsdDb;
  EXPECT_GT(base, 10.0);
  for (const float gain : {1e-4f, 0.1f, 3.16f, 100.0f}) {
    std::vector<float> a = sine, b = shaped;
    for (float& x : a) x *= gain;
    for (float& x : b) x *= gain;
    EXPECT_NEAR(TestKit::SpectralShapeDistance(sine.data(), n, b.data(), n, kRate).lsdDb, base, 1e-3) << gain;
    EXPECT_NEAR(TestKit::SpectralShapeDistance(a.data(), n, shaped.data(), n, kRate).lsdDb, base, 1e-3)
        << gain;
  }
}

// Every band holds bins of its own at every rate the plug-in runs at, the bands follow each
// other without a gap, and a tone counts in the band that holds it.
TEST(EnvelopeTracking, EveryBandHoldsBins) {
  for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
    std::size_t fftSize = 0;
    const auto bands = TestKit::SpectralShapeBands(rate, fftSize);
    ASSERT_EQ(bands.size(), 24u);
    const double binHz = rate / static_cast<double>(fftSize);
    EXPECT_NEAR(static_cast<double>(bands.front().first) * binHz, 100.0, binHz) << rate;
    EXPECT_NEAR(static_cast<double>(bands.back().second) * binHz, 8000.0, binHz) << rate;
    for (std::size_t b = 0; b < bands.size(); ++b) {
      EXPECT_GE(bands[b].second, bands[b].first + 3) << rate << " band " << b;
      if (b > 0) {
        EXPECT_EQ(bands[b].first, bands[b - 1].second) << rate << " band " << b;
      }
    }
  }
  // Tones in the two lowest bands (100-120 and 120-144 Hz) are told apart.
  const std::size_t n = static_cast<std::size_t>(kRate);
  const std::vector<float> low = TestKit::Sine(110.0, kRate, n, 0.5),
                           next = TestKit::Sine(132.0, kRate, n, 0.5);
  EXPECT_LT(TestKit::SpectralShapeDistance(low.data(), n, low.data(), n, kRate).lsdDb, 1e-9);
  EXPECT_GT(TestKit::SpectralShapeDistance(low.data(), n, next.data(), n, kRate).lsdDb, 3.0);
}

struct WavFormat {
  int tag;  // 1 PCM, 3 float, 0xFFFE extensible holding PCM
  int bits;
};

// A two-channel file whose first channel holds `values` and the second their negation.
std::string WriteTestWav(const WavFormat& f, const std::vector<double>& values) {
  auto put = [](std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string data;
  for (const double v : values) {
    for (const double x : {v, -v}) {
      const int bytes = f.bits / 8;
      if (f.tag == 3 && f.bits == 32) {
        std::uint32_t u = 0;
        const float y = static_cast<float>(x);
        std::memcpy(&u, &y, 4);
        put(data, u, 4);
      } else if (f.tag == 3) {
        std::uint64_t u = 0;
        std::memcpy(&u, &x, 8);
        put(data, u, 8);
      } else if (f.bits == 8) {
        put(data, static_cast<std::uint64_t>(std::lround(std::min(x * 128.0 + 128.0, 255.0))), 1);
      } else {
        const double full = std::ldexp(1.0, f.bits - 1);
        const auto q = static_cast<std::int64_t>(std::llround(std::min(x * full, full - 1)));
        put(data, static_cast<std::uint64_t>(q), bytes);
      }
    }
  }
  const int bytes = f.bits / 8;
  const bool extensible = f.tag == 0xFFFE;
  std::string fmt;
  put(fmt, static_cast<std::uint64_t>(f.tag), 2);
  put(fmt, 2, 2);
  put(fmt, 48000, 4);
  put(fmt, static_cast<std::uint64_t>(48000 * 2 * bytes), 4);
  put(fmt, static_cast<std::uint64_t>(2 * bytes), 2);
  put(fmt, static_cast<std::uint64_t>(f.bits), 2);
  if (extensible) {
    put(fmt, 22, 2);
    put(fmt, static_cast<std::uint64_t>(f.bits), 2);
    put(fmt, 3, 4);
    put(fmt, 1, 2);  // the sub-format GUID's first field: PCM
    fmt.append(14, '\0');
  }
  std::string file = "RIFF";
  put(file, 4 + 8 + fmt.size() + 8 + data.size(), 4);
  file += "WAVEfmt ";
  put(file, fmt.size(), 4);
  file += fmt + "data";
  put(file, data.size(), 4);
  file += data;
  // The process id keeps the runs of each vector level, which ctest starts side by side, apart.
  const std::string path = ::testing::TempDir() + "wav_" + std::to_string(getpid()) + "_" +
                           std::to_string(f.tag) + "_" + std::to_string(f.bits) + ".wav";
  std::ofstream(path, std::ios::binary) << file;
  return path;
}

TEST(EnvelopeTracking, ReadsEverySampleFormatAtItsScale) {
  const std::vector<double> values = {0.0, 0.5, -0.5, 0.25, -1.0, 0.999};
  const struct {
    WavFormat format;
    double step;  // one quantisation step
  } cases[] = {{{1, 8}, 1.0 / 128}, {{1, 16}, 1.0 / 32768}, {{1, 24}, 1.0 / 8388608},     {{1, 32}, 1e-7},
               {{3, 32}, 1e-7},     {{3, 64}, 1e-7},        {{0xFFFE, 24}, 1.0 / 8388608}};
  for (const auto& c : cases) {
    const std::string path = WriteTestWav(c.format, values);
    std::vector<float> samples;
    int rate = 0;
    ASSERT_TRUE(TestKit::ReadWav(path, samples, rate)) << c.format.tag << "/" << c.format.bits;
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(samples.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_NEAR(samples[i], values[i], c.step) << c.format.tag << "/" << c.format.bits << " #" << i;
    std::remove(path.c_str());
  }
  // A format that is not read is refused, not read at another scale.
  const std::string path = WriteTestWav({1, 16}, values);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes[20] = 2;  // ADPCM
  std::ofstream(path, std::ios::binary) << bytes;
  std::vector<float> samples;
  int rate = 0;
  EXPECT_FALSE(TestKit::ReadWav(path, samples, rate));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace envelopeTrackingTest
