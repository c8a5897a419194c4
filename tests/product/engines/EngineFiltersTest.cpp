// The engine's small stages: peaking equaliser, fractional and alignment delays, gain smoother.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "product/engines/common/LatencyDelay.h"
#include "product/engines/common/RoomDelayLine.h"
#include "product/engines/common/SinCos.h"
#include "product/engines/vocoder/EqSection.h"
#include "product/engines/vocoder/GainSmoother.h"
#include "testing/DspTestKit.h"

namespace Qor::Engines {
namespace {

TEST(EqSection, ZeroDecibelsIsTransparent) {
  const auto noise = TestKit::WhiteNoise(4096, 1);
  for (float rate : {44100.0f, 192000.0f}) {
    for (float f : {32.0f, 1000.0f, 16000.0f}) {
      EqSection s;
      EqSectionSetPeaking(s, rate, f, 0.0f, 1.0f);
      // Numerator and denominator alike: b0 is a0 / a0.
      EXPECT_NEAR(s.k.b0, 1.0, 1e-15);
      EXPECT_EQ(s.k.b1, s.k.a1);
      EXPECT_EQ(s.k.b2, s.k.a2);
      auto x = noise;
      EqSectionProcess(s, x.data(), static_cast<int>(x.size()));
      for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], noise[i], 1e-6f) << f;
    }
  }
  EqSection unset;  // used before any setting: flat
  auto x = noise;
  EqSectionProcess(unset, x.data(), static_cast<int>(x.size()));
  EXPECT_TRUE(unset.coefficientsSet);
  for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], noise[i], 1e-6f);
}

TEST(EqSection, CentreGainMeasuredWithSines) {
  struct Case {
    float rate, frequency, gainDb, q;
  };
  const Case cases[] = {{48000, 1000, 6, 1}, {48000, 1000, -12, 1},  {44100, 125, 18, 1},
                        {192000, 32, 3, 1},  {96000, 16000, -18, 1}, {44100, 4000, 1.5f, 2}};
  for (const Case& c : cases) {
    EqSection s;
    EqSectionSetPeaking(s, c.rate, c.frequency, c.gainDb, c.q);
    const std::size_t n = static_cast<std::size_t>(c.rate * 2);
    auto x = TestKit::Sine(c.frequency, c.rate, n, 0.5);
    EqSectionProcess(s, x.data(), static_cast<int>(n));
    // Second half only: the transient has died away.
    const double a = TestKit::SineAmplitude(x.data() + n / 2, n / 2, c.rate, c.frequency);
    EXPECT_NEAR(TestKit::ToDb(a / 0.5), c.gainDb, 0.05) << c.frequency << " Hz at " << c.rate;
  }
}

TEST(EqSection, NonFiniteInputDoesNotPoisonTheState) {
  EqSection s;
  EqSectionSetPeaking(s, 48000, 1000, 6, 1);
  std::vector<float> x(1000, 0.1f);
  x[10] = std::numeric_limits<float>::quiet_NaN();
  x[20] = std::numeric_limits<float>::infinity();
  EqSectionProcess(s, x.data(), 1000);
  for (float v : x) ASSERT_TRUE(std::isfinite(v));
}

TEST(EqSection, PairMatchesTwoSectionsOneAfterTheOther) {
  // Different settings per side, one side unset (flat), non-finite inputs on both, over two
  // calls so that the state carries across.
  EqSection a, b, c, d;
  EqSectionSetPeaking(a, 48000, 250, 9, 0.7f);
  EqSectionSetPeaking(c, 48000, 250, 9, 0.7f);
  EqSectionSetPeaking(b, 48000, 4000, -12, 2);
  EqSectionSetPeaking(d, 48000, 4000, -12, 2);
  EqSection unsetPairLeft, unsetLeft;
  auto l = TestKit::WhiteNoise(700, 3, 0.5), r = TestKit::WhiteNoise(700, 4, 0.5);
  l[5] = std::numeric_limits<float>::quiet_NaN();
  r[9] = -std::numeric_limits<float>::infinity();
  r[11] = -0.0f;
  auto l2 = l, r2 = r, l3 = l, r3 = r;
  for (int part = 0; part < 2; ++part) {
    EqSectionProcessPair(a, b, l.data() + 350 * part, r.data() + 350 * part, 350);
    EqSectionProcess(c, l2.data() + 350 * part, 350);
    EqSectionProcess(d, r2.data() + 350 * part, 350);
  }
  EqSection b2 = b;
  EqSectionProcessPair(unsetPairLeft, b2, l3.data(), r3.data(), 700);
  EqSectionProcess(unsetLeft, l2.data(), 0);  // sets the flat coefficients only
  auto l4 = TestKit::WhiteNoise(700, 3, 0.5);
  l4[5] = std::numeric_limits<float>::quiet_NaN();
  EqSectionProcess(unsetLeft, l4.data(), 700);
  for (std::size_t i = 0; i < l.size(); ++i) {
    ASSERT_EQ(l[i], l2[i]) << i;
    ASSERT_EQ(r[i], r2[i]) << i;
    ASSERT_EQ(std::signbit(r[i]), std::signbit(r2[i])) << i;
    ASSERT_EQ(l3[i], l4[i]) << i;
  }
}

// The bands of a chain in one pass: the bits of one pair after the other, for every band count
// and for calls shorter and longer than the pipeline (a band runs two samples behind the one
// before it; seven bands fill it from the thirteenth sample on), with non-finite inputs, unset bands and the
// state carried from call to call.
TEST(EqSection, ChainMatchesOnePairAfterTheOther) {
  constexpr int kMax = 10;
  for (int bands = 0; bands <= kMax; ++bands) {
    EqSection fused[2][kMax], plain[2][kMax];
    for (auto* set : {fused, plain})
      for (int side = 0; side < 2; ++side)
        for (int b = 0; b < bands; ++b)
          if (b != 3)
            EqSectionSetPeaking(set[side][b], 48000, 40.0f * float(b + 1) * float(b + 1),
                                3.0f * float(b - 4) + float(side), 0.5f + 0.2f * float(b));
    auto l = TestKit::WhiteNoise(600, 7, 0.5), r = TestKit::WhiteNoise(600, 8, 0.5);
    l[0] = std::numeric_limits<float>::quiet_NaN();
    r[12] = std::numeric_limits<float>::infinity();
    l[300] = -std::numeric_limits<float>::infinity();
    r[40] = -0.0f;
    auto l2 = l, r2 = r;
    EqSection* left[kMax];
    EqSection* right[kMax];
    for (int b = 0; b < kMax; ++b) {
      left[b] = &fused[0][b];
      right[b] = &fused[1][b];
    }
    int at = 0;
    for (int count : {0, 1, 12, 13, 18, 19, 20, 21, 38, 39, 166, 253}) {
      EqSectionProcessChain(left, right, bands, l.data() + at, r.data() + at, count);
      for (int b = 0; b < bands; ++b)
        EqSectionProcessPair(plain[0][b], plain[1][b], l2.data() + at, r2.data() + at, count);
      at += count;
    }
    ASSERT_EQ(at, 600);
    for (std::size_t i = 0; i < l.size(); ++i) {
      ASSERT_EQ(std::memcmp(&l[i], &l2[i], sizeof(float)), 0) << bands << " bands, sample " << i;
      ASSERT_EQ(std::memcmp(&r[i], &r2[i], sizeof(float)), 0) << bands << " bands, sample " << i;
    }
  }
}

TEST(RoomDelayLine, CapacitiesAndDelayClamp) {
  RoomDelayLine chorus;
  RoomDelayLineInitChorus(chorus);
  EXPECT_TRUE(chorus.active);
  EXPECT_EQ(chorus.capacity, 3214);
  EXPECT_EQ(chorus.currentDelay, 1.0f);
  RoomDelayLineSetDelay(chorus, 1.0f, true);
  EXPECT_EQ(chorus.targetDelay, 3213.0f);
  RoomDelayLineSetDelay(chorus, 0.25f, false);
  EXPECT_NEAR(chorus.targetDelay, 803.6, 0.05);
  EXPECT_EQ(chorus.currentDelay, 3213.0f);
  RoomDelayLineSetDelay(chorus, -1.0f, true);
  EXPECT_EQ(chorus.currentDelay, 1.0f);
  RoomDelayLineSetDelay(chorus, 7.0f, true);
  EXPECT_EQ(chorus.currentDelay, 3213.0f);

  RoomDelayLine a, b;
  RoomDelayLineInit(a, 44100.0f, 10);
  RoomDelayLineInit(b, 192000.0f, 10);
  EXPECT_EQ(a.capacity, 1286);
  EXPECT_EQ(b.capacity, 5598);
}

TEST(RoomDelayLine, DelaysAnImpulseAndGlidesToItsTarget) {
  RoomDelayLine line;
  RoomDelayLineInitChorus(line);
  // 100 samples: fraction 100 * 343 / (44100 * 25).
  RoomDelayLineSetDelay(line, 100.0f * 343.0f / (44100.0f * 25.0f), true);
  auto x = TestKit::Impulse(300, 10);
  RoomDelayLineProcess(line, x.data(), x.data(), 300);  // in place
  int peak = 0;
  for (int i = 0; i < 300; ++i)
    if (std::fabs(x[i]) > std::fabs(x[peak])) peak = i;
  EXPECT_EQ(peak, 110);
  EXPECT_GT(x[peak], 0.95f);

  RoomDelayLine glide;
  RoomDelayLineInitChorus(glide);
  RoomDelayLineSetDelay(glide, 100.0f * 343.0f / (44100.0f * 25.0f), false);
  std::vector<float> zeros(3001, 0.0f);
  RoomDelayLineProcess(glide, zeros.data(), zeros.data(), 3001);
  EXPECT_NEAR((glide.currentDelay - 1.0f) / (glide.targetDelay - 1.0f), 0.632, 0.01);
}

TEST(RoomDelayLine, ClearSilencesAndInactiveLineLeavesTheOutput) {
  RoomDelayLine line;
  RoomDelayLineInitChorus(line);
  RoomDelayLineSetDelay(line, 0.1f, true);
  auto noise = TestKit::WhiteNoise(2000, 2);
  RoomDelayLineProcess(line, noise.data(), noise.data(), 2000);
  RoomDelayLineClear(line);
  EXPECT_TRUE(line.cleared);
  std::vector<float> x(500, 0.0f);
  RoomDelayLineProcess(line, x.data(), x.data(), 500);
  for (float v : x) ASSERT_EQ(v, 0.0f);
  EXPECT_FALSE(line.cleared);

  RoomDelayLine idle;  // never prepared
  std::vector<float> y(10, 3.0f);
  RoomDelayLineProcess(idle, y.data(), y.data(), 10);
  for (float v : y) EXPECT_EQ(v, 3.0f);
}

TEST(RoomDelayLine, GlidingStretchEqualsSetDelayAndProcessPerSample) {
  // Targets sweeping past both clamps (negative, beyond the longest distance, NaN) on a chorus
  // line and a reverb modulation line, also while the line is inactive.
  const auto noise = TestKit::WhiteNoise(3000, 7);
  std::vector<float> fractions(noise.size());
  for (std::size_t i = 0; i < fractions.size(); ++i)
    fractions[i] = 0.5f + 0.7f * std::sin(static_cast<float>(i) * 0.01f);
  fractions[100] = std::numeric_limits<float>::quiet_NaN();
  for (int kind = 0; kind < 3; ++kind) {
    RoomDelayLine single, stretch;
    if (kind == 0) {
      RoomDelayLineInitChorus(single);
      RoomDelayLineInitChorus(stretch);
    } else if (kind == 1) {
      RoomDelayLineInit(single, 96000.0f, 10);
      RoomDelayLineInit(stretch, 96000.0f, 10);
    }
    auto a = noise;
    auto b = noise;
    for (std::size_t i = 0; i < a.size(); ++i) {
      RoomDelayLineSetDelay(single, fractions[i], false);
      RoomDelayLineProcess(single, &a[i], &a[i], 1);
    }
    for (std::size_t at = 0; at < b.size(); at += 77) {
      const int m = static_cast<int>(std::min<std::size_t>(77, b.size() - at));
      RoomDelayLineProcessGliding(stretch, fractions.data() + at, b.data() + at, m);
    }
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << kind << " at " << i;
    EXPECT_EQ(single.targetDelay, stretch.targetDelay);
    EXPECT_EQ(single.currentDelay, stretch.currentDelay);
    EXPECT_EQ(single.writePosition, stretch.writePosition);
  }
}

// Delays shorter than a stretch of eight read what the samples just before wrote: the output is
// the input delayed and interpolated, in calls of every length, for each line of a pair.
TEST(RoomDelayLine, ShortDelaysReadTheSamplesJustWritten) {
  const auto noise = TestKit::WhiteNoise(300, 9);
  const float delays[] = {1.0f, 1.5f, 2.0f, 3.25f, 4.0f, 5.0f, 6.0f, 6.75f, 7.0f, 7.5f, 8.0f, 9.0f, 17.5f};
  for (float delay : delays) {
    RoomDelayLine lines[2];
    for (RoomDelayLine& line : lines) RoomDelayLineInitChorus(line);
    const float fraction[2] = {delay * 343.0f / (44100.0f * 25.0f),
                               (delay + 0.5f) * 343.0f / (44100.0f * 25.0f)};
    std::vector<float> fractions[2], out[2] = {noise, noise};
    for (int k = 0; k < 2; ++k) {
      RoomDelayLineSetDelay(lines[k], fraction[k], true);
      fractions[k].assign(noise.size(), fraction[k]);
    }
    RoomDelayLine* const pair[2] = {&lines[0], &lines[1]};
    int at = 0;
    for (int count : {1, 8, 13, 7, 64, 100, 107}) {
      const float* const f[2] = {fractions[0].data() + at, fractions[1].data() + at};
      float* const samples[2] = {out[0].data() + at, out[1].data() + at};
      RoomDelayLineProcessGlidingPair(pair, f, samples, count);
      at += count;
    }
    ASSERT_EQ(at, 300);
    for (int k = 0; k < 2; ++k) {
      const double d = delay + 0.5 * k;
      const int whole = static_cast<int>(d);
      const double part = d - whole;
      auto x = [&](int n) { return n >= 0 ? double(noise[std::size_t(n)]) : 0.0; };
      for (int n = 0; n < 300; ++n)
        ASSERT_NEAR(out[k][std::size_t(n)], (1.0 - part) * x(n - whole) + part * x(n - whole - 1), 1e-5)
            << delay << " line " << k << " sample " << n;
    }
  }
}

TEST(RoomDelayLine, SilentGlideLeavesTheStateOfGlidingOverNegativeZero) {
  // After a stretch of sound, so that the ring holds more than zeros; then silence, whose
  // glide must leave every delay, the position and each ring bit as the full line would.
  const auto noise = TestKit::WhiteNoise(500, 3);
  std::vector<float> fractions(4000);
  for (std::size_t i = 0; i < fractions.size(); ++i)
    fractions[i] = 0.5f + 0.7f * std::sin(static_cast<float>(i) * 0.013f);
  fractions[1200] = std::numeric_limits<float>::quiet_NaN();
  for (int kind = 0; kind < 3; ++kind) {
    RoomDelayLine full, silent;
    if (kind == 0) {
      RoomDelayLineInit(full, 48000.0f, 10);
      RoomDelayLineInit(silent, 48000.0f, 10);
    } else if (kind == 1) {
      RoomDelayLineInitChorus(full);
      RoomDelayLineInitChorus(silent);
    }
    auto a = noise, b = noise;
    RoomDelayLineProcessGliding(full, fractions.data(), a.data(), int(a.size()));
    RoomDelayLineProcessGliding(silent, fractions.data(), b.data(), int(b.size()));
    for (std::size_t at = 500; at < fractions.size(); at += 64) {
      const int m = static_cast<int>(std::min<std::size_t>(64, fractions.size() - at));
      std::vector<float> zeros(std::size_t(m), -0.0f);
      RoomDelayLineProcessGliding(full, fractions.data() + at, zeros.data(), m);
      RoomDelayLineGlideSilent(silent, fractions.data() + at, m);
    }
    EXPECT_EQ(full.targetDelay, silent.targetDelay) << kind;
    EXPECT_EQ(full.currentDelay, silent.currentDelay) << kind;
    EXPECT_EQ(full.writePosition, silent.writePosition) << kind;
    EXPECT_EQ(full.cleared, silent.cleared) << kind;
    if (kind < 2) {
      EXPECT_EQ(0, std::memcmp(full.buffer.get(), silent.buffer.get(),
                               sizeof(float) * std::size_t(full.capacity + 128)))
          << kind;
    }
  }
}

// Flat bands pass their input instead of running: the chain stays within rounding of a
// long-double cascade that runs every band, also where a band stops being flat (its filter
// starts from the history it passed) or turns flat (it runs on until the transient of its old
// gain has died away, then passes).
TEST(EqSection, ChainWithFlatBandsFollowsALongDoubleReference) {
  constexpr int kBands = 10;
  const float frequencies[kBands] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  const float before[kBands] = {3, 2, 1, 0, 0, 0, 1.25f, 1.5f, 2, 2.5f};
  const float after[kBands] = {0, 2, 1, 6, 0, -4, 1.25f, 0, 2, 2.5f};
  struct Reference {
    long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  constexpr int kLength = 65536;
  for (float rate : {44100.0f, 48000.0f, 192000.0f}) {
    EqSection sections[2][kBands];
    Reference reference[2][kBands];
    auto set = [&](const float* gains) {
      for (auto& side : sections)
        for (int b = 0; b < kBands; ++b) EqSectionSetPeaking(side[b], rate, frequencies[b], gains[b], 1.0f);
    };
    set(before);
    const auto input = TestKit::WhiteNoise(kLength, 11, 0.5);
    std::vector<float> out[2] = {input, input};
    double error = 0, power = 0, worst = 0;
    EqSection* left[kBands];
    EqSection* right[kBands];
    for (int b = 0; b < kBands; ++b) {
      left[b] = &sections[0][b];
      right[b] = &sections[1][b];
    }
    for (int at = 0; at < kLength; at += 256) {
      if (at == 8192) set(after);
      EqSectionProcessChain(left, right, kBands, out[0].data() + at, out[1].data() + at, 256);
      for (int side = 0; side < 2; ++side) {
        for (int i = at; i < at + 256; ++i) {
          long double v = input[std::size_t(i)];
          for (int b = 0; b < kBands; ++b) {
            const BiquadCoefficients& k = sections[side][b].k;
            Reference& r = reference[side][b];
            const long double y = k.b0 * v + k.b1 * r.x1 + k.b2 * r.x2 - k.a1 * r.y1 - k.a2 * r.y2;
            r.x2 = r.x1, r.x1 = v, r.y2 = r.y1, r.y1 = y;
            v = y;
          }
          const double e = double(out[side][std::size_t(i)] - v);
          error += e * e;
          power += double(v * v);
          worst = std::max(worst, std::abs(e));
        }
      }
    }
    const double belowDb = 10.0 * std::log10(power / error);
    EXPECT_GT(belowDb, 100.0) << rate;
    EXPECT_LT(worst, 1e-5) << rate;
    // Band 4, flat throughout, and band 0, settled flat by the end, pass their input's history.
    for (int side = 0; side < 2; ++side) {
      for (int b : {0, 4}) {
        EXPECT_EQ(sections[side][b].x1, sections[side][b].y1) << b;
        EXPECT_NEAR(sections[side][b].x1, double(reference[side][b].x1), 1e-5) << b;
      }
    }
  }
}

// Two lines in one loop: the bits, delays and positions of each line alone, gliding over sound
// and over silence (long enough for the write position to go round the shorter ring) with targets
// past both clamps, also where one of the two lines never got its buffer.
TEST(RoomDelayLine, PairsMatchEachLineAlone) {
  const auto noise = TestKit::WhiteNoise(1500, 5);
  std::vector<float> fractions[2] = {std::vector<float>(1500), std::vector<float>(1500)};
  for (std::size_t i = 0; i < 1500; ++i) {
    fractions[0][i] = 0.5f + 0.7f * std::sin(static_cast<float>(i) * 0.011f);
    fractions[1][i] = 0.3f + 0.9f * std::cos(static_cast<float>(i) * 0.007f);
  }
  fractions[1][100] = std::numeric_limits<float>::quiet_NaN();
  for (bool bothActive : {true, false}) {
    RoomDelayLine paired[2], alone[2];
    RoomDelayLineInitChorus(paired[0]);
    RoomDelayLineInitChorus(alone[0]);
    if (bothActive) {
      RoomDelayLineInit(paired[1], 48000.0f, 10);
      RoomDelayLineInit(alone[1], 48000.0f, 10);
    }
    std::vector<float> a[2] = {noise, noise}, b[2] = {noise, noise};
    RoomDelayLine* const lines[2] = {&paired[0], &paired[1]};
    for (int at = 0; at < 1500; at += 150) {
      const float* const f[2] = {fractions[0].data() + at, fractions[1].data() + at};
      float* const samples[2] = {a[0].data() + at, a[1].data() + at};
      const bool silent = at >= 600;
      if (silent) {
        RoomDelayLineGlideSilentPair(lines, f, 150);
      } else {
        RoomDelayLineProcessGlidingPair(lines, f, samples, 150);
      }
      for (int k = 0; k < 2; ++k) {
        if (silent) {
          RoomDelayLineGlideSilent(alone[k], f[k], 150);
        } else {
          RoomDelayLineProcessGliding(alone[k], f[k], b[k].data() + at, 150);
        }
      }
    }
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(0, std::memcmp(a[k].data(), b[k].data(), sizeof(float) * a[k].size())) << k;
      EXPECT_EQ(paired[k].targetDelay, alone[k].targetDelay) << k;
      EXPECT_EQ(paired[k].currentDelay, alone[k].currentDelay) << k;
      EXPECT_EQ(paired[k].writePosition, alone[k].writePosition) << k;
      EXPECT_EQ(paired[k].cleared, alone[k].cleared) << k;
      if (paired[k].buffer) {
        EXPECT_EQ(0, std::memcmp(paired[k].buffer.get(), alone[k].buffer.get(),
                                 sizeof(float) * std::size_t(paired[k].capacity + 128)))
            << k;
      }
    }
  }
}

// Against the double-precision functions over the whole range, through each quadrant's edges,
// and the same values whatever the count (the vector lanes and the single tail alike).
TEST(SinCos, WithinOneAndAHalfTenMillionthsOverTheRange) {
  std::vector<float> angles;
  const double edge = 2.0 * std::numbers::pi + 0.7;
  for (int i = 0; i <= 200000; ++i) angles.push_back(static_cast<float>(-edge + 2.0 * edge * i / 200000.0));
  for (int q = -4; q <= 4; ++q) {
    const float at = static_cast<float>(q * std::numbers::pi / 4.0);
    for (float a = std::nextafter(at, -10.0f), k = 0; k < 5; ++k, a = std::nextafter(a, 10.0f))
      angles.push_back(a);
  }
  const int n = static_cast<int>(angles.size());
  std::vector<float> sines(angles.size()), cosines(angles.size());
  SinCosRun(angles.data(), n, sines.data(), cosines.data());
  double worst = 0.0;
  for (int i = 0; i < n; ++i) {
    const double a = angles[std::size_t(i)];
    worst = std::max({worst, std::fabs(sines[std::size_t(i)] - std::sin(a)),
                      std::fabs(cosines[std::size_t(i)] - std::cos(a))});
    float s1, c1;
    SinCosRun(&angles[std::size_t(i)], 1, &s1, &c1);
    ASSERT_EQ(s1, sines[std::size_t(i)]) << a;
    ASSERT_EQ(c1, cosines[std::size_t(i)]) << a;
  }
  EXPECT_LT(worst, 1.5e-7);
}

TEST(LatencyDelay, DelaysByWholeSamplesAndRefusesOutOfRange) {
  LatencyDelay d;
  ASSERT_TRUE(LatencyDelayCreate(d, 48000.0));
  EXPECT_EQ(d.length, 48000);
  EXPECT_EQ(LatencyDelayStep(d, 0.5f), 0.5f);  // delay 0 passes through
  LatencyDelaySet(d, 256);
  for (int i = 0; i < 1000; ++i) {
    const float y = LatencyDelayStep(d, static_cast<float>(i + 1));
    ASSERT_EQ(y, i < 256 ? 0.0f : static_cast<float>(i + 1 - 256)) << i;
  }
  LatencyDelaySet(d, 48001);
  LatencyDelaySet(d, -1);
  EXPECT_EQ(d.delay, 256);
  LatencyDelaySet(d, 48000);
  EXPECT_EQ(d.delay, 48000);
}

TEST(LatencyDelay, ChangingTheDelayReleasesNoStaleAudio) {
  LatencyDelay d;
  ASSERT_TRUE(LatencyDelayCreate(d, 44100.0));
  LatencyDelaySet(d, 1024);
  for (int i = 0; i < 3000; ++i) LatencyDelayStep(d, 1.0f);  // line full of old signal
  LatencyDelaySet(d, 300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(LatencyDelayStep(d, 0.25f), 0.0f) << i;
  EXPECT_EQ(LatencyDelayStep(d, 0.25f), 0.25f);
}

// A stretch through the line gives what sample-by-sample steps give, for stretches shorter and
// longer than the delay and ones that end on the wrap, over a delay change, and for no delay.
TEST(LatencyDelay, RunsOfSamplesMatchSingleSteps) {
  for (int delay : {0, 1, 3, 64, 100}) {
    SCOPED_TRACE(delay);
    LatencyDelay run, step;
    ASSERT_TRUE(LatencyDelayCreate(run, 1000.0));
    ASSERT_TRUE(LatencyDelayCreate(step, 1000.0));
    LatencyDelaySet(run, delay);
    LatencyDelaySet(step, delay);
    const auto input = TestKit::WhiteNoise(2000, std::uint32_t(delay + 1), 0.5);
    std::vector<float> out(input.size(), -1.0f), expected(input.size());
    std::size_t at = 0;
    for (int count : {0, 1, 2, 3, 61, 64, 100, 7, 300, 462, 1000}) {
      if (at == 1000) {
        LatencyDelaySet(run, delay + 5);
        LatencyDelaySet(step, delay + 5);
      }
      LatencyDelayRun(run, input.data() + at, out.data() + at, count);
      for (int i = 0; i < count; ++i)
        expected[at + std::size_t(i)] = LatencyDelayStep(step, input[at + std::size_t(i)]);
      at += std::size_t(count);
    }
    ASSERT_EQ(at, input.size());
    EXPECT_EQ(out, expected);
    EXPECT_EQ(run.writeIndex, step.writeIndex);
  }
}

TEST(GainSmoother, ButterworthStepAt30Hz) {
  GainSmoother s;
  GainSmootherInit(s, 44100.0, 30.0);
  const BiquadCoefficients& k = s.k;
  EXPECT_NEAR(k.b0, 4.5536e-6, 1e-9);
  EXPECT_NEAR(k.a1, -1.993955, 1e-6);
  EXPECT_NEAR(k.a2, 0.993973, 1e-6);
  EXPECT_NEAR((k.b0 + k.b1 + k.b2) / (1 + k.a1 + k.a2), 1.0, 1e-9);
  std::vector<float> y(44100);
  for (auto& v : y) v = GainSmootherNext(s, 1.0f);
  EXPECT_NEAR(y[0], 4.5536e-6, 1e-9);
  EXPECT_LT(y[334], 0.5f);
  EXPECT_GE(y[335], 0.5f);  // the 336th output
  const float peak = *std::max_element(y.begin(), y.end());
  EXPECT_NEAR(peak, 1.043, 0.002);
  EXPECT_NEAR(y.back(), 1.0f, 1e-5f);
}

// Runs of outputs: the bits of one step at a time, through a step, long rests (where a run
// writes without stepping once the state holds still), a signed zero and a non-finite target.
TEST(GainSmoother, RunsMatchOneStepAtATime) {
  GainSmoother run, step;
  GainSmootherInit(run, 48000.0, 30.0);
  step = run;
  struct Piece {
    float target;
    int count;
  };
  const Piece pieces[] = {
      {1.0f, 64},    {1.0f, 40000}, {1.0f, 64}, {0.25f, 1}, {0.25f, 30000},
      {0.0f, 20000}, {-0.0f, 64},   {0.0f, 64}, {2.0f, 7},  {std::numeric_limits<float>::quiet_NaN(), 3},
      {1.0f, 100}};
  int rests = 0;
  for (const Piece& piece : pieces) {
    std::vector<float> got(static_cast<std::size_t>(piece.count));
    GainSmoother before = run;
    GainSmootherRun(run, piece.target, got.data(), piece.count);
    for (int i = 0; i < piece.count; ++i) {
      const float want = GainSmootherNext(step, piece.target);
      ASSERT_EQ(std::memcmp(&got[std::size_t(i)], &want, sizeof want), 0) << piece.target << " at " << i;
    }
    ASSERT_EQ(std::memcmp(&run.s1, &step.s1, sizeof run.s1), 0);
    ASSERT_EQ(std::memcmp(&run.s2, &step.s2, sizeof run.s2), 0);
    GainSmootherNext(before, piece.target);
    if (std::memcmp(&before, &run, sizeof run) == 0 && piece.count > 1) ++rests;
  }
  EXPECT_GT(rests, 0);  // the rests were reached, so the run without steps was tried
}

}  // namespace
}  // namespace Qor::Engines
