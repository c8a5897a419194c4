// The toolkit's transforms against the direct DFT of the test kit, for every variant.
#include "product/engines/common/ToolkitFft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace Qor::Engines {
namespace {

using Complex = std::complex<double>;

std::vector<float> Table(int n) {
  std::vector<float> table(static_cast<std::size_t>(FftTableSize(n)));
  FftExponent e;
  EXPECT_EQ(FftInitTable(e, n, table.data()), 0);
  return table;
}

// Interleaved complex noise of n points.
std::vector<float> ComplexNoise(int n, std::uint32_t seed) { return TestKit::WhiteNoise(2 * n, seed); }

std::vector<Complex> ToComplex(const std::vector<float>& interleaved) {
  std::vector<Complex> c(interleaved.size() / 2);
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = Complex(interleaved[2 * i], interleaved[2 * i + 1]);
  return c;
}

// 20 log10(|ref| / |got - ref|) over the whole vector.
double SnrDb(const std::vector<Complex>& got, const std::vector<Complex>& ref) {
  double signal = 0.0, noise = 0.0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    signal += std::norm(ref[i]);
    noise += std::norm(got[i] - ref[i]);
  }
  if (noise == 0.0) return 400.0;
  return 10.0 * std::log10(signal / noise);
}

// Single-precision transforms: the error grows slowly with log2 N; every variant measures
// above 125 dB from 8 to 4096 points.
constexpr double kMinSnrDb = 120.0;

TEST(ToolkitFft, InitTableAcceptsPowersOfTwoFrom8To2Pow19) {
  struct Case {
    int n;
    int result;
    int m;
  };
  const Case cases[] = {{1024, 0, 10}, {8, 0, 3},        {1 << 19, 0, 19}, {1000, 1, 10},
                        {4, 1, 2},     {1 << 20, 1, 20}, {0, 1, 0}};
  for (const Case& c : cases) {
    std::vector<float> table(static_cast<std::size_t>(c.n > 0 ? FftTableSize(c.n) : 1) + 1, -7.0f);
    FftExponent e;
    EXPECT_EQ(FftInitTable(e, c.n, table.data()), c.result) << c.n;
    EXPECT_EQ(e.m, c.m) << c.n;
    if (c.result != 0) {
      EXPECT_EQ(table[0], -7.0f) << "table touched for " << c.n;
    }
  }
  const auto table = Table(16);
  EXPECT_FLOAT_EQ(table[0], 1.0f);
  EXPECT_FLOAT_EQ(table[2], static_cast<float>(std::cos(2.0 * M_PI * 2 / 16)));
  EXPECT_NEAR(table[4], 0.0f, 1e-7f);
}

TEST(ToolkitFft, EveryVariantMatchesTheDirectDft) {
  for (int m = 3; m <= 12; ++m) {
    const int n = 1 << m;
    const auto table = Table(n);
    const auto input = ComplexNoise(n, 100 + m);
    const auto x = ToComplex(input);
    const auto forwardRef = TestKit::Dft(x, -1);
    auto backwardRef = TestKit::Dft(x, +1);

    auto data = input;
    FftForward(data.data(), m, table.data());
    EXPECT_GT(SnrDb(ToComplex(data), forwardRef), kMinSnrDb) << "FftForward n=" << n;

    data = input;
    FftInverse(data.data(), m, table.data());
    std::vector<Complex> scaled(backwardRef);
    for (auto& v : scaled) v /= n;
    EXPECT_GT(SnrDb(ToComplex(data), scaled), kMinSnrDb) << "FftInverse n=" << n;

    for (int direction : {+1, -1}) {
      data = input;
      ToolkitComplexFft(data.data(), n, direction, table.data(), n);
      EXPECT_GT(SnrDb(ToComplex(data), direction > 0 ? backwardRef : forwardRef), kMinSnrDb)
          << "ToolkitComplexFft n=" << n << " direction " << direction;
      data = input;
      BandVocoderFft(data.data(), n, -direction, table.data(), n);
      EXPECT_GT(SnrDb(ToComplex(data), direction > 0 ? forwardRef : backwardRef), kMinSnrDb)
          << "BandVocoderFft n=" << n << " sign " << -direction;
    }
  }
}

TEST(ToolkitFft, SmallerTransformsReadALargerTableWithAStride) {
  const auto table = Table(4096);
  for (int n : {2, 4, 64, 1024}) {
    const auto input = ComplexNoise(n, 7);
    auto data = input;
    ToolkitComplexFft(data.data(), n, -1, table.data(), 4096);
    EXPECT_GT(SnrDb(ToComplex(data), TestKit::Dft(ToComplex(input), -1)), kMinSnrDb) << n;
  }
}

TEST(ToolkitFft, RealTransformPacksTheHalfSpectrumAndInvertsToHalfNTimesTheInput) {
  for (int m = 3; m <= 12; ++m) {
    const int n = 1 << m;
    const auto table = Table(n);
    const auto input = TestKit::WhiteNoise(n, 300 + m);
    // Forward uses exp(+i...).
    const auto ref = TestKit::Dft(TestKit::ToDouble(input), +1);
    auto data = input;
    ToolkitRealFft(data.data(), n, +1, table.data(), n);
    std::vector<Complex> got(n / 2 + 1), want(n / 2 + 1);
    got[0] = data[0];
    got[n / 2] = data[1];
    for (int k = 1; k < n / 2; ++k) got[k] = Complex(data[2 * k], data[2 * k + 1]);
    for (int k = 0; k <= n / 2; ++k) want[k] = ref[k];
    EXPECT_GT(SnrDb(got, want), kMinSnrDb) << "forward n=" << n;

    ToolkitRealFft(data.data(), n, -1, table.data(), n);
    std::vector<Complex> back(n), expect(n);
    for (int i = 0; i < n; ++i) {
      back[i] = data[i];
      expect[i] = input[i] * (n / 2.0);
    }
    EXPECT_GT(SnrDb(back, expect), kMinSnrDb) << "inverse n=" << n;
  }
}

TEST(ToolkitFft, ForwardThenInverseRestoresTheInput) {
  for (int m = 3; m <= 12; ++m) {
    const int n = 1 << m;
    const auto table = Table(n);
    const auto input = ComplexNoise(n, 500 + m);
    auto data = input;
    FftForward(data.data(), m, table.data());
    FftInverse(data.data(), m, table.data());
    EXPECT_GT(SnrDb(ToComplex(data), ToComplex(input)), kMinSnrDb) << n;
  }
}

TEST(ToolkitFft, ImpulseAndConstantGiveTheirClosedForms) {
  const int m = 10, n = 1 << m;
  const auto table = Table(n);
  std::vector<float> data(2 * n, 0.0f);
  data[0] = 1.0f;
  FftForward(data.data(), m, table.data());
  for (int k = 0; k < n; ++k) {
    ASSERT_NEAR(data[2 * k], 1.0f, 1e-6f) << k;
    ASSERT_NEAR(data[2 * k + 1], 0.0f, 1e-6f) << k;
  }
  for (int i = 0; i < n; ++i) {
    data[2 * i] = 1.0f;
    data[2 * i + 1] = 0.0f;
  }
  FftForward(data.data(), m, table.data());
  EXPECT_NEAR(data[0], n, 1e-3f);
  EXPECT_NEAR(data[1], 0.0f, 1e-3f);
  for (int k = 1; k < n; ++k) {
    ASSERT_NEAR(data[2 * k], 0.0f, 1e-3f) << k;
    ASSERT_NEAR(data[2 * k + 1], 0.0f, 1e-3f) << k;
  }
}

// Tables of a transform's own size take their twiddles from the plan made with the table; a
// table twice as large is read at a stride with the same values, through the same plan (or
// built per transform above the planned sizes): the two must give the same bits, at every size
// a plan covers and above it. A table with other values builds its own.
TEST(ToolkitFft, PlannedTwiddlesGiveTheBitsOfBuiltOnes) {
  for (int m = 3; m <= 12; ++m) {
    const int n = 1 << m;
    const auto own = Table(n), twice = Table(2 * n);
    for (int sign : {-1, +1}) {
      auto planned = ComplexNoise(n, std::uint32_t(m));
      auto built = planned;
      FftTransform(planned.data(), m, sign, own.data(), n);
      FftTransform(built.data(), m, sign, twice.data(), 2 * n);
      ASSERT_EQ(0, std::memcmp(planned.data(), built.data(), planned.size() * sizeof(float)))
          << "n=" << n << " sign " << sign;
    }
    // A table the plan was not made from (one value changed) builds its own twiddles.
    auto changed = own;
    changed[1] = std::nextafter(changed[1], 0.0f);
    auto a = ComplexNoise(n, 7), b = a;
    FftTransform(a.data(), m, -1, own.data(), n);
    FftTransform(b.data(), m, -1, changed.data(), n);
    EXPECT_NE(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float))) << "n=" << n;
    // Over a larger table only the values its stride reads count: one the stride skips changes
    // nothing, one it reads changes the twiddles.
    for (int index : {1, 2}) {
      auto larger = twice;
      larger[std::size_t(index)] = std::nextafter(larger[std::size_t(index)], 0.0f);
      auto c = ComplexNoise(n, 7);
      FftTransform(c.data(), m, -1, larger.data(), 2 * n);
      EXPECT_EQ(index == 1, 0 == std::memcmp(a.data(), c.data(), a.size() * sizeof(float)))
          << "n=" << n << " changed " << index;
    }
  }
}

// The plain transform, one radix-2 stage at a time over the bit-reversed input, each butterfly
// t = w * b (real part wr*br - wi*bi, imaginary part wr*bi + wi*br), then a + t and a - t, with
// the twiddles read from the table as the transforms read them.
std::vector<float> OneStageAtATime(std::vector<float> x, int m, int sign, const std::vector<float>& table,
                                   int tableSize) {
  const int n = 1 << m;
  for (int i = 0; i < n; ++i) {
    int j = 0;
    for (int b = 0; b < m; ++b) j |= ((i >> b) & 1) << (m - 1 - b);
    if (j > i) {
      std::swap(x[std::size_t(2 * i)], x[std::size_t(2 * j)]);
      std::swap(x[std::size_t(2 * i + 1)], x[std::size_t(2 * j + 1)]);
    }
  }
  const int quarter = tableSize / 4;
  for (int span = 2; span <= n; span *= 2) {
    const int half = span / 2;
    for (int k = 0; k < half; ++k) {
      const int index = k * (tableSize / span);
      const bool low = index <= quarter;
      const float wr = low ? table[std::size_t(index)] : -table[std::size_t(2 * quarter - index)];
      const float wi = (low ? table[std::size_t(quarter - index)] : table[std::size_t(index - quarter)]) *
                       (sign < 0 ? -1.0f : 1.0f);
      for (int a = k; a < n; a += span) {
        float* lo = &x[std::size_t(2 * a)];
        float* hi = &x[std::size_t(2 * (a + half))];
        const float tr = wr * hi[0] - wi * hi[1], ti = wr * hi[1] + wi * hi[0];
        const float ar = lo[0], ai = lo[1];
        hi[0] = ar - tr;
        hi[1] = ai - ti;
        lo[0] = ar + tr;
        lo[1] = ai + ti;
      }
    }
  }
  return x;
}

// However the transform groups its stages and whatever the vector width, its values are the
// bits of the plain one, over a table of its own size and over a larger one, in place and into a
// buffer apart.
TEST(ToolkitFft, EveryTransformGivesTheBitsOfOneStageAtATime) {
  for (int m = 1; m <= 11; ++m) {
    const int n = 1 << m;
    for (int tableSize : {std::max(n, 8), 2 * std::max(n, 8)}) {
      const auto table = Table(tableSize);
      for (int sign : {-1, +1}) {
        const auto input = ComplexNoise(n, std::uint32_t(31 * m + tableSize));
        auto data = input;
        FftTransform(data.data(), m, sign, table.data(), tableSize);
        const auto expected = OneStageAtATime(input, m, sign, table, tableSize);
        ASSERT_EQ(0, std::memcmp(data.data(), expected.data(), data.size() * sizeof(float)))
            << "n=" << n << " table " << tableSize << " sign " << sign;
        // Into a buffer apart, the input kept.
        auto kept = input;
        std::vector<float> apart(input.size());
        BandVocoderFft(kept.data(), apart.data(), n, sign, table.data(), tableSize);
        ASSERT_EQ(0, std::memcmp(apart.data(), expected.data(), apart.size() * sizeof(float)))
            << "apart n=" << n << " table " << tableSize << " sign " << sign;
        ASSERT_EQ(kept, input) << "n=" << n;
      }
    }
  }
}

TEST(ToolkitFft, TransformsDoNotAllocate) {
  const int m = 10, n = 1 << m;
  const auto table = Table(2 * n);
  auto data = ComplexNoise(2 * n, 1);
  TestKit::AllocationScope scope;
  FftForward(data.data(), m + 1, table.data());
  FftInverse(data.data(), m + 1, table.data());
  ToolkitRealFft(data.data(), 2 * n, +1, table.data(), 2 * n);
  ToolkitRealFft(data.data(), 2 * n, -1, table.data(), 2 * n);
  BandVocoderFft(data.data(), n, -1, table.data(), 2 * n);
  EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
}  // namespace Qor::Engines
