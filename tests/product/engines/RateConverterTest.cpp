// Polyphase rate converter: design constants, output counts, latency by impulse, capacity.
#include "product/engines/common/RateConverter.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace Qor::Engines {
namespace {

// Gives a converter ready to process. Init leaves the coefficient table empty and the first usable
// ratio builds it, so the two calls have to come in this order. The ratio is the quotient of the
// last two arguments, counted in input samples per output sample.
RateConverter Designed(double ratio) {
  RateConverter c;
  RateConverterInit(c);
  RateConverterSetRatio(c, ratio, 1.0);
  return c;
}

TEST(RateConverter, DesignConstants) {
  RateConverter c;
  RateConverterInit(c);
  EXPECT_EQ(c.designLength, -1);
  EXPECT_TRUE(c.coefficients.empty());
  RateConverterSetRatio(c, 2.0, 1.0);
  EXPECT_EQ(c.phaseCount, 125);
  EXPECT_EQ(c.tapsPerPhase, 4);
  EXPECT_EQ(c.designLength, 503);
  EXPECT_EQ(c.halfLength, 250);
  EXPECT_NEAR(c.beta, 5.652158, 1e-6);
  EXPECT_DOUBLE_EQ(c.ratio, 2.0);
  // Row 0 serves outputs that fall exactly on an input sample. Its single unit tap copies that
  // sample unchanged, which is why the impulse test can ask for exactly 1.0f and 0.0f.
  const std::vector<double> row0(c.coefficients.begin(), c.coefficients.begin() + 4);
  EXPECT_EQ(row0, (std::vector<double>{0.0, 0.0, 1.0, 0.0}));
  // The prototype is symmetric about its centre: row p mirrors row L - p.
  for (int p = 1; p < 125; ++p)
    for (int j = 0; j < 4; ++j)
      ASSERT_DOUBLE_EQ(c.coefficients[p * 4 + j], c.coefficients[(125 - p) * 4 + (3 - j)]) << p << "," << j;
  EXPECT_NEAR(BesselI0(0.0), 1.0, 0.0);
  EXPECT_NEAR(BesselI0(1.0), 1.2660658777520082, 1e-7);
  // Dividing by the reference value turns the tolerance into a relative one. The argument is the
  // beta checked above.
  EXPECT_NEAR(BesselI0(5.652158) / 48.99948071004956, 1.0, 1e-7);  // full series, python3
}

TEST(RateConverter, OutputCountsFollowTheRatioAcrossBlocks) {
  struct Case {
    double ratio;
    int expected;
  };
  // 1024 inputs at ratio 2 give 1024 / 2 = 512 outputs, at 0.5 they give 2048. The capacity of
  // 4096 exceeds every case, so nothing is dropped and the call returns 0.
  for (const Case c : {Case{2.0, 512}, Case{4.0, 256}, Case{0.5, 2048}, Case{1.0, 1024}}) {
    auto conv = Designed(c.ratio);
    std::vector<float> out(4096);
    std::int32_t produced = 0;
    EXPECT_EQ(RateConverterProcess(conv, nullptr, out.data(), 1024, produced, 4096), 0);
    EXPECT_EQ(produced, c.expected) << c.ratio;
    // The same stream cut into odd blocks gives the same total.
    auto split = Designed(c.ratio);
    int total = 0;
    for (int done = 0; done < 1024;) {
      // 1024 is 13 blocks of 77 and one of 23. At ratio 2 a block of 77 is worth 38.5 outputs, so
      // the total only comes out right if the fractional position carries over from call to call.
      const int n = std::min(77, 1024 - done);
      RateConverterProcess(split, nullptr, out.data(), n, produced, 4096);
      total += produced;
      done += n;
    }
    EXPECT_EQ(total, c.expected) << c.ratio;
  }
}

TEST(RateConverter, ImpulseComesOutTwoInputSamplesLate) {
  struct Case {
    double ratio;
    int outputIndex;  // where an impulse at input 100 lands exactly
  };
  // Output k shows the input at k * ratio - 2. For input 100 that is 51 * 2 - 2 and 204 * 0.5 - 2.
  for (const Case c :
       {Case{1.0, 102}, Case{2.0, 51}, Case{4.0, 25} /* 4*25 - 2 = 98: not on the grid */, Case{0.5, 204}}) {
    auto conv = Designed(c.ratio);
    const auto in = TestKit::Impulse(1024, c.ratio == 4.0 ? 98 : 100);
    std::vector<float> out(4096, -1.0f);
    std::int32_t produced = 0;
    // Capacity 0 sets no limit, so the buffer itself must hold the whole output, here up to 2048
    // samples.
    RateConverterProcess(conv, in.data(), out.data(), 1024, produced, 0);
    ASSERT_GT(produced, c.outputIndex);
    EXPECT_EQ(out[c.outputIndex], 1.0f) << c.ratio;
    // At ratio 0.5 the output just before the peak lies halfway between two inputs, where
    // interpolation need not give zero. Two outputs back is input 99, a whole sample, so zero is
    // exact there.
    EXPECT_EQ(out[c.outputIndex - (c.ratio < 1.0 ? 2 : 1)], 0.0f) << c.ratio;
  }
}

TEST(RateConverter, FullBufferDropsLaterOutputsAndReportsThem) {
  auto limited = Designed(2.0);
  auto free = Designed(2.0);
  const auto in = TestKit::WhiteNoise(1024, 4);
  std::vector<float> a(128, 9.0f), b(1024);
  std::int32_t producedA = 0, producedB = 0;
  // The return value counts the outputs that found no room: 1024 / 2 - 100 = 412.
  EXPECT_EQ(RateConverterProcess(limited, in.data(), a.data(), 1024, producedA, 100), 412);
  RateConverterProcess(free, in.data(), b.data(), 1024, producedB, 0);
  EXPECT_EQ(producedA, 100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a[i], b[i]) << i;  // nothing overwritten
  EXPECT_EQ(a[100], 9.0f);
  // The stream stays in step: the next block matches the unlimited converter's.
  RateConverterProcess(limited, in.data(), a.data(), 200, producedA, 128);
  RateConverterProcess(free, in.data(), b.data(), 200, producedB, 0);
  // 200 inputs at ratio 2 make about 100 outputs, within the limit of 128, so this block loses
  // nothing and both streams can be compared in full.
  ASSERT_EQ(producedA, producedB);
  for (int i = 0; i < producedA; ++i) ASSERT_EQ(a[i], b[i]) << i;
}

TEST(RateConverter, NullInputAdvancesPhaseAndHistory) {
  auto conv = Designed(1.0);
  const float one = 1.0f;
  float out[4] = {};
  std::int32_t produced = 0;
  RateConverterProcess(conv, &one, out, 1, produced, 4);
  // A null block counts as two samples of silence. They push the impulse through the history, so
  // it appears at its usual delay of two samples.
  RateConverterProcess(conv, nullptr, out, 2, produced, 4);
  EXPECT_EQ(produced, 2);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 1.0f);  // the earlier impulse, two samples on
}

TEST(RateConverter, UnusableRatioProducesNothingAndLeavesTheStream) {
  auto conv = Designed(1.0);
  std::vector<float> in(64, 0.25f), out(256);
  // Starting at -1 shows that a refused call still writes 0 to the count.
  std::int32_t produced = -1;
  for (double b : {0.0, -1.0}) {
    RateConverterSetRatio(conv, 1.0, b);  // infinite, negative
    RateConverterProcess(conv, in.data(), out.data(), 64, produced, 256);
    EXPECT_EQ(produced, 0);
  }
  RateConverterSetRatio(conv, 1.0, 1.0);
  RateConverterProcess(conv, in.data(), out.data(), 64, produced, 256);
  EXPECT_EQ(produced, 64);
}

TEST(RateConverter, LaterRatiosDoNotRedesignOrAllocate) {
  auto conv = Designed(2.0);
  const double* table = conv.coefficients.data();
  std::vector<float> in(512, 0.5f), out(2048);
  std::int32_t produced = 0;
  // Counting starts once the table and both buffers exist, so only the calls below can add to it.
  TestKit::AllocationScope scope;
  RateConverterSetRatio(conv, 96000.0, 48000.0);
  RateConverterProcess(conv, in.data(), out.data(), 512, produced, 2048);
  RateConverterSetRatio(conv, 256.0, 512.0);
  RateConverterProcess(conv, in.data(), out.data(), 512, produced, 2048);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(conv.coefficients.data(), table);
  EXPECT_EQ(produced, 1024);
  RateConverterRelease(conv);
  EXPECT_TRUE(conv.coefficients.empty());
}

}  // namespace
}  // namespace Qor::Engines
