// Zero stuffer, sample dropper and the elliptic half-band filter.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "product/dsp/EllipticHalfbandIIR.h"
#include "product/dsp/SampleDropper.h"
#include "product/dsp/ZeroStuffer.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace {

using Qor::Core::Block;

// Wraps one channel into a one-channel block and returns a copy of channel 0 of the block that
// Process hands back. The copy is made while b is still alive, so it makes no difference whether
// the processor works in place or in a block of its own.
std::vector<float> ProcessOne(Qor::Core::Processor& p, const std::vector<float>& in) {
  Block b{in};
  return (*p.Process(&b))[0];
}

TEST(ZeroStuffer, InsertsZerosToMeetTheRate) {
  struct Case {
    float rate;
    std::vector<float> in;
    std::vector<float> out;
  };
  // The output length is the input length times the rate: at 1.5 four samples become six, so one
  // zero follows every second sample, and at 1.0 nothing is inserted.
  const Case cases[] = {
      {2.0f, {1, 2, 3}, {1, 0, 2, 0, 3, 0}},
      {1.5f, {1, 2, 3, 4}, {1, 2, 0, 3, 4, 0}},
      {1.0f, {1, 2, 3}, {1, 2, 3}},
      {3.0f, {5, 6}, {5, 0, 0, 6, 0, 0}},
  };
  for (const Case& c : cases) {
    Qor::ZeroStuffer z;
    const auto spec = z.Prepare({48000, 1, 8}, {});
    // The block size is announced before any rate is set, so it has to cover the largest rate and
    // not the current one.
    EXPECT_EQ(spec.maxBlockSize, 128u);  // 8 * "Max Rate" 16
    z.SetParameterValues({{c.rate}});
    EXPECT_EQ(ProcessOne(z, c.in), c.out) << "rate " << c.rate;
  }
}

TEST(ZeroStuffer, PhaseCarriesOverBlocks) {
  Qor::ZeroStuffer z;
  z.Prepare({48000, 1, 8}, {});
  z.SetParameterValues({{1.5f}});
  // At 1.5 each input adds half a zero. The first block leaves that half pending, and the 2 in the
  // next block completes it. If the phase were reset per block, the second call would return just
  // {2}.
  EXPECT_EQ(ProcessOne(z, {1}), (std::vector<float>{1}));
  EXPECT_EQ(ProcessOne(z, {2}), (std::vector<float>{2, 0}));
  EXPECT_EQ(ProcessOne(z, {3, 4, 5}), (std::vector<float>{3, 4, 0, 5}));
}

TEST(SampleDropper, KeepsSamplesAtTheRate) {
  Qor::SampleDropper d;
  d.Prepare({48000, 1, 64}, {});
  d.SetParameterValues({{0.5f}});
  EXPECT_EQ(ProcessOne(d, {1, 0, 2, 0, 3, 0}), (std::vector<float>{1, 2, 3}));
}

// The step is 2 plus a fraction of about 0.49999996. After samples 0 and 2 the fractions sum to
// just under 1, so both steps are 2; the third sum passes 1 and the step from 4 is 3, giving 7. A
// step of exactly 2.5 that skipped on reaching 1 would give 0, 2, 5 instead.
TEST(SampleDropper, FractionalStepNeedsThePhaseToExceedOne) {
  // 1 / 0.4f is just below 2.5 in double precision: the extra skip comes every second step.
  Qor::SampleDropper d;
  d.Prepare({48000, 1, 64}, {});
  d.SetParameterValues({{0.4f}});
  std::vector<float> ramp(21);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
  EXPECT_EQ(ProcessOne(d, ramp), (std::vector<float>{0, 2, 4, 7, 9, 12, 14, 17, 19}));
}

TEST(SampleDropper, PhaseCarriesOverBlocksAndZeroRateDoesNotHang) {
  Qor::SampleDropper d;
  d.Prepare({48000, 1, 64}, {});
  d.SetParameterValues({{0.4f}});
  std::vector<float> all;
  // One unbroken run over these 20 samples also keeps nine, so the count alone does not show where
  // each block restarts.
  for (int block = 0; block < 4; ++block) {
    std::vector<float> in(5);
    for (int i = 0; i < 5; ++i) in[i] = static_cast<float>(block * 5 + i);
    for (float s : ProcessOne(d, in)) all.push_back(s);
  }
  // Each block starts at its first sample; only the fraction carries over (3 + 2 + 2 + 2).
  EXPECT_EQ(all.size(), 9u);
  d.SetParameterValues({{0.0f}});
  // The reciprocal of a zero rate is an infinite step, so the call must keep the first sample and
  // then return.
  EXPECT_EQ(ProcessOne(d, {1, 2, 3}).size(), 1u);
}

// Magnitude of the cascade at f (fraction of the sample rate), from the coefficients.
double CascadeMagnitude(double f) {
  // This z is the unit delay at frequency f, that is z to the power -1, so b1 and a1 multiply it
  // directly and b2 and a2 multiply its square.
  const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * f);
  std::complex<double> h = 1.0;
  for (const auto& s : Qor::EllipticHalfbandIIR::Coefficients()) {
    h *= (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
  }
  return std::abs(h);
}

TEST(EllipticHalfbandIIR, ResponseFromCoefficientsMatchesTheDesign) {
  // Reference magnitudes evaluated offline (python, complex arithmetic on the same table).
  struct Point {
    double f;
    double magnitude;
  };
  const Point table[] = {
      {0.0, 0.9885530946569395},     {0.05, 0.9901054048627131},  {0.1, 0.9902323477642904},
      {0.15, 0.9927741893747516},    {0.2, 0.9885815626722015},   {0.2097, 0.6796425690312926},
      {0.23, 0.0001369942223468516}, {0.3, 8.46940692023291e-10}, {0.5, 9.999999999999926e-10}};
  // The tolerance is relative because the magnitudes run from about 1 down to 1e-9; a fixed one
  // would accept almost anything in the stop band.
  for (const Point& p : table) EXPECT_NEAR(CascadeMagnitude(p.f), p.magnitude, p.magnitude * 1e-6) << p.f;
  // Pass band 0..0.2 within 0.1 dB; stop band from 0.256 at least 179 dB down.
  double lo = 1e9, hi = 0;
  for (int i = 0; i <= 400; ++i) {
    const double m = CascadeMagnitude(0.2 * i / 400);
    lo = std::min(lo, m);
    hi = std::max(hi, m);
  }
  // Ripple is the ratio of the largest to the smallest gain, so the overall pass band level of
  // about 0.99 does not count against it.
  EXPECT_LT(20 * std::log10(hi / lo), 0.1001);
  for (int i = 0; i <= 400; ++i)
    EXPECT_LT(20 * std::log10(CascadeMagnitude(0.256 + 0.244 * i / 400)), -179.0);
}

TEST(EllipticHalfbandIIR, MeasuredResponseAndStep) {
  const double rate = 96000;
  // Each call builds a fresh filter, so no state leaks between frequencies. The first 12000
  // samples are left out to let the start-up transient die away, and the last 8000 hold whole
  // cycles: 800 at f = 0.1 and 2400 at 0.3.
  auto measure = [&](double f) {
    Qor::EllipticHalfbandIIR filter;
    filter.Prepare({rate, 1, 20000}, {});
    Block b{TestKit::Sine(f * rate, rate, 20000)};
    filter.Process(&b);
    return TestKit::SineAmplitude(b[0].data() + 12000, 8000, rate, f * rate);
  };
  EXPECT_NEAR(TestKit::ToDb(measure(0.1)), TestKit::ToDb(CascadeMagnitude(0.1)), 0.01);
  EXPECT_LT(TestKit::ToDb(measure(0.1)), 0.0);
  EXPECT_GT(TestKit::ToDb(measure(0.1)), -0.1);
  EXPECT_LT(TestKit::ToDb(measure(0.3)), -170.0);

  Qor::EllipticHalfbandIIR filter;
  filter.Prepare({rate, 2, 8000}, {});
  EXPECT_EQ(filter.GetLatencyBuffer(), (std::vector<std::int32_t>{7}));
  Block step(2, std::vector<float>(8000, 1.0f));
  filter.Process(&step);
  EXPECT_NEAR(step[0].back(), 0.98855309, 1e-6);
  // Exact equality shows that the channels keep separate state; with shared state the second
  // channel would start from the first one's settled values.
  EXPECT_EQ(step[0], step[1]);
}

TEST(EllipticHalfbandIIR, NonFiniteInputDoesNotPoisonTheState) {
  Qor::EllipticHalfbandIIR filter;
  filter.Prepare({48000, 1, 4}, {});
  // The two zeros after the bad samples expose the feedback: a NaN kept in a recursive filter
  // would come out again in every later sample.
  Block b{{NAN, INFINITY, 0, 0}};
  filter.Process(&b);
  for (float s : b[0]) EXPECT_TRUE(std::isfinite(s));
}

TEST(Resampling, ProcessingAllocatesNothing) {
  Qor::ZeroStuffer z;
  Qor::SampleDropper d;
  Qor::EllipticHalfbandIIR f;
  // The stuffer turns 256 samples into 512 at rate 2, so the filter and the dropper are prepared
  // for 512 at the doubled sample rate.
  z.Prepare({48000, 2, 256}, {});
  f.Prepare({96000, 2, 512}, {});
  d.Prepare({96000, 2, 512}, {});
  z.SetParameterValues({{2.0f}});
  d.SetParameterValues({{0.5f}});
  Block in(2, TestKit::Sine(1000, 48000, 256));
  TestKit::AllocationScope scope;
  for (int i = 0; i < 10; ++i) {
    Block* up = z.Process(&in);
    up = f.Process(up);
    Block* down = d.Process(up);
    ASSERT_EQ((*down)[0].size(), 256u);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
