// Checks the measuring tools themselves, so a DSP test failure points at the DSP.
#include "testing/AllocCounter.h"
#include "testing/Bench.h"
#include "testing/DspTestKit.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace TestKit;

TEST(DspTestKit, DftMatchesOfflineTable) {
  // Computed offline with Python's cmath, straight from the definition.
  const std::vector<double> x = {1, 2, 0, -1, 3, 0.5, -2, 1};
  // Bin 0 is the plain sum 4.5. The input is real, so bins k and 8-k are complex conjugates, as 1
  // and 7 show.
  const std::complex<double> expected[] = {
      {4.5, 0},  {0.474873734152916, -1.64644660940673}, {6, -2.5}, {-4.47487373415292, 2.35355339059327},
      {-0.5, 0}, {-4.47487373415291, -2.35355339059328}, {6, 2.5},  {0.474873734152921, 1.64644660940673}};
  const auto X = Dft(x);
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(X[k].real(), expected[k].real(), 1e-12) << k;
    EXPECT_NEAR(X[k].imag(), expected[k].imag(), 1e-12) << k;
  }
  // The +1 sign is the unscaled inverse.
  const auto back = Dft(X, +1);
  for (int t = 0; t < 8; ++t) EXPECT_NEAR(back[t].real() / 8.0, x[t], 1e-12);
}

TEST(DspTestKit, LevelsOfKnownSines) {
  const double rate = 48000.0;
  const auto s = Sine(1000.0, rate, 48000, 0.5);
  // The RMS of a sine is its amplitude over the square root of 2, here about 0.3536. One second at
  // 1000 Hz holds whole periods, so no partial one shifts it.
  EXPECT_NEAR(Rms(s.data(), s.size()), 0.5 / std::sqrt(2.0), 1e-4);
  EXPECT_NEAR(SineAmplitude(s.data(), s.size(), rate, 1000.0), 0.5, 1e-6);
  EXPECT_NEAR(SineAmplitude(s.data(), s.size(), rate, 3000.0), 0.0, 1e-6);
  EXPECT_NEAR(BandLevelDb(s.data(), s.size(), rate, 900.0, 1100.0), ToDb(0.5), 0.05);
  EXPECT_LT(BandLevelDb(s.data(), s.size(), rate, 2000.0, 4000.0), -100.0);
  // Bins of a 4096-point transform lie 11.7 Hz apart and the nearest to 1000 Hz is at 996.1, so
  // taking the strongest bin would miss this tolerance.
  EXPECT_NEAR(PeakFrequency(s.data(), 4096, rate, 100.0, 10000.0), 1000.0, 1.0);
}

TEST(DspTestKit, FundamentalOfHarmonicSignals) {
  const double rate = 44100.0;
  for (double f0 : {82.0, 220.0, 440.0, 1000.0}) {
    const auto saw = Sawtooth(f0, rate, 8192);
    EXPECT_NEAR(EstimateF0(saw.data(), saw.size(), rate, 50.0, 2000.0), f0, f0 * 0.005) << f0;
  }
  const auto noise = WhiteNoise(8192, 7);
  // Exactly 0 is the answer for a signal without a fundamental, not a small estimate.
  EXPECT_EQ(EstimateF0(noise.data(), noise.size(), rate, 50.0, 2000.0), 0.0);
}

TEST(DspTestKit, LatencyAndSpectralDistance) {
  const auto ref = WhiteNoise(4096, 3);
  std::vector<float> delayed(4096, 0.0f);
  // The copy is also halved, so the delay must be found whatever the level. Its first 37 samples
  // stay zero.
  for (std::size_t i = 37; i < delayed.size(); ++i) delayed[i] = 0.5f * ref[i - 37];
  EXPECT_EQ(LatencyByXcorr(ref.data(), delayed.data(), ref.size(), 200), 37);

  const auto a = WhiteNoise(8192, 1);
  const auto b = WhiteNoise(8192, 2);
  EXPECT_NEAR(LogSpectralDistance(a.data(), a.data(), a.size(), 48000.0), 0.0, 1e-9);
  // Two seeds give different samples with the same flat spectrum on average, so the distance stays
  // small though not zero.
  EXPECT_LT(LogSpectralDistance(a.data(), b.data(), a.size(), 48000.0), 6.0);
  const auto s = Sine(1000.0, 48000.0, 8192);
  EXPECT_GT(LogSpectralDistance(a.data(), s.data(), a.size(), 48000.0), 20.0);
}

TEST(DspTestKit, AllocationScopeCountsThisThread) {
  AllocationScope scope;
  // This check must not allocate when it passes, or the final count would exceed 2.
  EXPECT_EQ(scope.Count(), 0u);
  auto p = std::make_unique<int>(3);
  auto v = std::make_unique<double[]>(16);
  Bench::Keep(p.get());  // clang may drop allocations nobody reads
  Bench::Keep(v.get());
  EXPECT_EQ(scope.Count(), 2u);
}

TEST(DspTestKit, WavFileLayout) {
  char path[] = "/tmp/testkit_wav_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(WriteWav(path, {{0.5f, -0.5f}, {0.25f, 1.0f}}, 48000));
  FILE* f = std::fopen(path, "rb");
  ASSERT_NE(f, nullptr);
  // Larger than the expected 74 bytes, so extra bytes would show in the length read.
  unsigned char h[80] = {};
  const std::size_t got = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  std::remove(path);
  // 58 bytes of header, then 2 channels of 2 frames at 4 bytes each.
  ASSERT_EQ(got, 58u + 16u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 4), "RIFF");
  EXPECT_EQ(h[4], 58 + 16 - 8);  // RIFF size
  EXPECT_EQ(h[16], 18);          // float format chunk with its extension size
  EXPECT_EQ(h[20], 3);           // IEEE float
  EXPECT_EQ(h[22], 2);           // channels
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h + 38), 4), "fact");
  EXPECT_EQ(h[46], 2);  // frames
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h + 50), 4), "data");
  // Data starts at 58, so offset 62 holds the second sample: 0.25, the second channel's first.
  // Channels stored one after the other would give -0.5. The bytes are copied because 62 is not a
  // multiple of 4.
  float second;
  std::memcpy(&second, h + 62, 4);
  EXPECT_EQ(second, 0.25f);  // interleaved
}

TEST(DspTestKit, FlushToZeroGuardRestores) {
  // Normal floats end near 1.18e-38. The volatile makes the multiplication happen at run time,
  // under the mode then in force.
  volatile float tiny = 1e-39f;  // subnormal
  {
    FlushToZeroGuard guard;
    volatile float r = tiny * 1.0f;
    EXPECT_EQ(r, 0.0f);
  }
  // The guard has been destroyed by now, so a nonzero product shows that subnormals are kept
  // again.
  volatile float r = tiny * 1.0f;
  EXPECT_NE(r, 0.0f);
}
