// Room simulator and its building blocks: fractional delay, fold-down and spread.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "product/dsp/Delay.h"
#include "product/dsp/RoomSim.h"
#include "product/dsp/StereoSum.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace {

using Qor::Core::Block;

struct RoomParams {
  float size = 0.5f, decay = 0.5f, damp = 0.0f, mod = 0.0f, mix = 1.0f;
};

std::unique_ptr<Qor::RoomSim> MakeRoom(double rate, std::size_t channels, std::size_t block,
                                       const RoomParams& p) {
  auto room = std::make_unique<Qor::RoomSim>();
  room->Prepare({rate, channels, block}, {});
  room->SetParameterValues({{p.size}, {p.decay}, {p.damp}, {p.mod}, {p.mix}});
  return room;
}

TEST(Delay, WholeFractionalAndLongestDelays) {
  Qor::Delay delay;
  const double rate = 48000;
  const double maxTime = 0.0013119533527696794;  // 62.97 samples at 48 kHz
  delay.Prepare({rate, 1, 256}, {maxTime});
  std::vector<float> ramp(256);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1);
  struct Case {
    float seconds;
    double samples;  // expected delay
  };
  const Case cases[] = {{0.0f, 0.0},
                        {static_cast<float>(2.5 / rate), 2.5},
                        {static_cast<float>(10 / rate), 10.0},
                        {static_cast<float>(maxTime), static_cast<float>(maxTime * rate)}};
  for (const Case& c : cases) {
    delay.Prepare({rate, 1, 256}, {maxTime});
    delay.SetParameterValues({{c.seconds}});
    Block b{ramp};
    delay.Process(&b);
    // On a ramp the interpolated output is exactly the ramp shifted by the delay; the longest
    // delay's older neighbour is the sample 63 back, never the one just written.
    for (std::size_t i = 70; i < 256; ++i)
      ASSERT_NEAR(b[0][i], ramp[i] - c.samples, 2e-3) << c.samples << " at " << i;
  }
  EXPECT_GE(delay.GetBufferLength(), 64u);
}

TEST(Delay, PerSampleDelayAndBlockInvariance) {
  const double rate = 1000;
  Qor::Delay whole, split;
  whole.Prepare({rate, 2, 64}, {0.02});
  split.Prepare({rate, 2, 64}, {0.02});
  std::vector<float> times(64);
  for (std::size_t i = 0; i < 64; ++i) times[i] = 0.001f * static_cast<float>(i % 17) + 0.0003f;
  Block a(2, TestKit::WhiteNoise(64, 3));
  Block b = a;
  whole.SetParameterValues({times});
  whole.Process(&a);
  for (std::size_t start = 0; start < 64; start += 16) {
    Block part(2);
    for (int c = 0; c < 2; ++c) part[c].assign(b[c].begin() + start, b[c].begin() + start + 16);
    split.SetParameterValues({std::vector<float>(times.begin() + start, times.begin() + start + 16)});
    split.Process(&part);
    for (int c = 0; c < 2; ++c) std::copy(part[c].begin(), part[c].end(), b[c].begin() + start);
  }
  EXPECT_EQ(a, b);
}

TEST(Delay, StepEqualsProcessOnOneSample) {
  const double maxTime = 0.0013119533527696794;
  Qor::Delay a, b;
  a.Prepare({48000, 1, 1}, {maxTime});
  b.Prepare({48000, 1, 1}, {maxTime});
  const std::vector<float> x = TestKit::WhiteNoise(500, 3);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // Times sweeping past both ends of the range, and a NaN.
    const float t =
        i == 77 ? NAN : static_cast<float>(maxTime * (1.3 * std::sin(0.05 * static_cast<double>(i))));
    a.SetParameterValues({{t}});
    b.SetParameterValues({{t}});
    Block one{{x[i]}};
    const float expected = (*a.Process(&one))[0][0];
    ASSERT_EQ(std::bit_cast<std::uint32_t>(b.Step(x[i])), std::bit_cast<std::uint32_t>(expected)) << i;
  }
}

TEST(StereoFoldDownAndSpread, ChannelCounts) {
  const std::vector<float> l{1, 2}, r{10, 20};
  {
    Qor::StereoSum sum;
    EXPECT_EQ(sum.Prepare({48000, 2, 4}, {}).numChannels, 2u);
    Block b{l, r};
    EXPECT_EQ(*sum.Process(&b), (Block{l, r}));
  }
  {
    Qor::StereoSum sum;
    sum.Prepare({48000, 1, 4}, {});
    Block b{l};
    EXPECT_EQ(*sum.Process(&b), (Block{{1, 2}, {0.5f, 1}}));
  }
  {
    // 5 channels, centre 2, LFE 3: L = ((C/2 + LFE)/2 + in0) then the odd last one shared.
    Qor::StereoSum sum;
    sum.Prepare({48000, 5, 1}, {});
    Block b{{1}, {2}, {4}, {8}, {16}};
    const float both = (4.0f * 0.5f + 8.0f) * 0.5f;  // 5
    EXPECT_EQ(*sum.Process(&b), (Block{{(both + 1 + 16 + 16) * 0.5f}, {(both + 2 + 16) * 0.5f}}));
  }
  {
    Qor::StereoToN spread;
    EXPECT_EQ(spread.Prepare({48000, 2, 4}, {2, 2, 3}).numChannels, 2u);
    Block b{l, r};
    EXPECT_EQ(*spread.Process(&b), (Block{l, r}));
  }
  {
    Qor::StereoToN spread;
    EXPECT_EQ(spread.Prepare({48000, 2, 4}, {}).numChannels, 1u);
    Block b{l, r};
    EXPECT_EQ(*spread.Process(&b), (Block{{6, 12}}));  // left + right / 2
  }
  {
    Qor::StereoToN spread;
    spread.Prepare({48000, 2, 1}, {4, 2, 3});
    Block b{{2}, {4}};
    EXPECT_EQ(*spread.Process(&b), (Block{{2}, {4}, {3}, {3}}));
  }
}

TEST(RoomSim, DelayLengthsPerRate) {
  // Circular length N and read positions 23 and 0, computed offline in single precision.
  struct Case {
    double rate;
    float size;
    std::uint32_t n, p23, p0;
  };
  const Case cases[] = {
      {44100, 0.00f, 421, 390, 3},        {44100, 0.25f, 5921, 5487, 53},
      {44100, 0.50f, 11421, 10584, 102},  {44100, 1.00f, 22421, 20779, 200},
      {48000, 0.00f, 458, 424, 4},        {48000, 0.50f, 12431, 11520, 111},
      {48000, 1.00f, 24403, 22616, 218},  {96000, 0.50f, 24863, 23042, 222},
      {96000, 1.00f, 48808, 45234, 437},  {192000, 0.00f, 1836, 1701, 16},
      {192000, 1.00f, 97618, 90471, 874},
  };
  for (const Case& c : cases) {
    RoomParams p;
    p.size = c.size;
    auto room = std::make_unique<Qor::RoomSim>();
    // Values written before Prepare stay: the layout follows them at Prepare.
    room->SetParameterValues({{c.size}, {0.5f}, {0.0f}, {0.0f}, {1.0f}});
    room->Prepare({c.rate, 2, 64}, {});
    EXPECT_EQ(room->GetCircularLength(), c.n) << c.rate << " " << c.size;
    EXPECT_EQ(room->GetReadPositions()[23], c.p23);
    EXPECT_EQ(room->GetReadPositions()[0], c.p0);

    // The first echo of a left impulse reaches the left output through the tap with the
    // largest read position: N - P23 samples later (write position 0 after construction).
    auto fresh = MakeRoom(c.rate, 2, 1, p);
    std::size_t first = 0;
    for (std::size_t i = 0; i < c.n + 2 && first == 0; ++i) {
      Block one{{i == 0 ? 1.0f : 0.0f}, {0.0f}};
      const Block& out = *fresh->Process(&one);
      if (i > 0 && out[0][0] != 0.0f) first = i;
    }
    EXPECT_EQ(first, c.n - c.p23) << c.rate << " " << c.size;
  }
}

// Energy envelope of a room's left impulse response in 10 ms frames (dB).
std::vector<double> DecayCurve(float decay, double seconds) {
  const double rate = 48000;
  RoomParams p;
  p.size = 0.5f;
  p.decay = decay;
  p.mod = 0.1f;
  auto room = MakeRoom(rate, 2, 480, p);
  // Let the mix smoothing settle (fully wet) before the impulse.
  for (int i = 0; i < 20; ++i) {
    Block silent(2, std::vector<float>(480, 0.0f));
    room->Process(&silent);
  }
  std::vector<double> curve;
  for (int frame = 0; frame < static_cast<int>(seconds * 100); ++frame) {
    Block b(2, std::vector<float>(480, 0.0f));
    if (frame == 0) b[0][0] = b[1][0] = 1.0f;
    const Block& out = *room->Process(&b);
    curve.push_back(TestKit::ToDb(TestKit::Rms(out[0].data(), 480)));
  }
  return curve;
}

// Seconds until the response stays 40 dB below its loudest frame.
double DecayTime(const std::vector<double>& curve) {
  const double peak = *std::max_element(curve.begin(), curve.end());
  std::size_t last = 0;
  for (std::size_t i = 0; i < curve.size(); ++i) {
    if (curve[i] > peak - 40) last = i;
  }
  return (last + 1) * 0.01;
}

TEST(RoomSim, ImpulseResponseDecaysFasterWithLowerDecay) {
  const double t2 = DecayTime(DecayCurve(0.2f, 4));
  const double t5 = DecayTime(DecayCurve(0.5f, 4));
  const double t9 = DecayTime(DecayCurve(0.9f, 4));
  EXPECT_LT(t2, t5);
  EXPECT_LT(t5, t9);
  EXPECT_LT(t9, 3.9);  // still decays within the measured span
  EXPECT_GT(t9, 2 * t2);
}

TEST(RoomSim, StableAfterSixtySecondsAtMaximumSettings) {
  const double rate = 48000;
  for (float damp : {1.0f, 0.0f}) {
    RoomParams p{1.0f, 1.0f, damp, 1.0f, 1.0f};
    auto room = MakeRoom(rate, 2, 1024, p);
    double inputRms = 0, lastRms = 0;
    std::uint32_t seed = 1;
    const int blocks = static_cast<int>(60 * rate / 1024);
    for (int i = 0; i < blocks; ++i) {
      Block b{TestKit::WhiteNoise(1024, seed++, 0.5), TestKit::WhiteNoise(1024, seed++, 0.5)};
      inputRms = TestKit::Rms(b[0].data(), 1024);
      const Block& out = *room->Process(&b);
      for (const auto& ch : out) {
        for (float s : ch) ASSERT_TRUE(std::isfinite(s)) << "block " << i;
      }
      lastRms = TestKit::Rms(out[0].data(), 1024);
      ASSERT_LT(lastRms, 20 * inputRms) << "block " << i << " damp " << damp;
    }
    EXPECT_GT(lastRms, 0.01 * inputRms);
    // After the input stops the tail dies away.
    double firstTailRms = 0;
    for (int i = 0; i < static_cast<int>(20 * rate / 1024); ++i) {
      Block b(2, std::vector<float>(1024, 0.0f));
      lastRms = TestKit::Rms((*room->Process(&b))[0].data(), 1024);
      if (i == 0) firstTailRms = lastRms;
    }
    EXPECT_LT(lastRms, 0.03 * firstTailRms) << "damp " << damp;
  }
}

TEST(RoomSim, ModulationIsContinuousAcrossTheLfoPeriod) {
  // The LFO's components h, h/2, 2h and 3h repeat together only every 4*pi (10 s): the delay
  // time must not jump when h passes 2*pi (after 5 s).
  const double rate = 4000;
  RoomParams p{1.0f, 0.5f, 0.0f, 1.0f, 1.0f};
  auto room = MakeRoom(rate, 2, 1, p);
  const double maxTime = 0.45 / 343;
  float prevL = -1, prevR = -1, maxStep = 0;
  for (int i = 0; i < static_cast<int>(12 * rate); ++i) {
    Block b{{0.0f}, {0.0f}};
    room->Process(&b);
    const float l = room->GetModulationDelayTime(false), r = room->GetModulationDelayTime(true);
    if (i > 0) maxStep = std::max({maxStep, std::fabs(l - prevL), std::fabs(r - prevR)});
    prevL = l;
    prevR = r;
    ASSERT_GE(l, -1e-9f);
    ASSERT_LE(l, maxTime * 1.0001);
  }
  // Largest slope: 0.25 * (1 + 1/2 + 3 + 2) * 0.4 pi rad/s over half the range, per sample.
  const double bound = maxTime * 0.5 * 0.25 * 6.5 * 0.4 * M_PI / rate * 1.01;
  EXPECT_LT(maxStep, bound);
  EXPECT_GT(maxStep, bound * 0.2);
}

TEST(RoomSim, MixGainsAndLayoutUpdates) {
  const double rate = 44100;
  // Mix 0 from the start: the smoothed mix stays 0, wet gain 0: the input passes untouched.
  RoomParams dry{0.3f, 0.9f, 0.0f, 0.1f, 0.0f};
  auto room = MakeRoom(rate, 2, 256, dry);
  for (int i = 0; i < 50; ++i) {
    Block in{TestKit::WhiteNoise(256, 2 * i), TestKit::WhiteNoise(256, 2 * i + 1)};
    Block copy = in;
    EXPECT_EQ(*room->Process(&in), copy);
  }
  // A size change recomputes the layout once, at the next block; repeating it does not.
  Block b(2, std::vector<float>(256, 0.0f));
  room->Process(&b);
  const std::uint32_t writeBefore = room->GetWritePosition();
  room->SetParameterValues({{0.0f}});
  room->Process(&b);
  EXPECT_EQ(room->GetCircularLength(), 421u);
  EXPECT_LT(room->GetWritePosition(), 421u);  // positions stay inside the shorter line
  const auto positions = room->GetReadPositions();
  room->Process(&b);
  for (std::size_t j = 0; j < Qor::RoomSim::kNumTaps; ++j) {
    EXPECT_EQ(room->GetReadPositions()[j], (positions[j] + 256) % 421);
  }
  (void)writeBefore;
  // NaN size: one update to the limited value, then the layout stays.
  room->SetParameterValues({{NAN}});
  room->Process(&b);
  const auto afterNaN = room->GetReadPositions();
  room->Process(&b);
  EXPECT_EQ(room->GetReadPositions()[0], (afterNaN[0] + 256) % room->GetCircularLength());
}

TEST(RoomSim, SilentRoomGivesTheSameBitsInAnyBlockLength) {
  // A room at mix 0 with nothing in its lines passes blocks by a shortcut; one-sample blocks
  // run every step in full. Both must agree bit for bit, through negative zeros and non-finite
  // input, when the mix opens later (the modulation's position and delays carry over) and
  // once the mix closes again over a ringing room.
  const double rate = 48000;
  const std::size_t total = 48000;
  std::vector<float> left = TestKit::WhiteNoise(total, 4, 0.5), right = TestKit::WhiteNoise(total, 5, 0.5);
  for (std::size_t i = 2000; i < 3000; ++i) left[i] = right[i] = (i % 2 == 0) ? -0.0f : 0.0f;
  left[4001] = NAN;
  right[4002] = INFINITY;
  auto mixAt = [](std::size_t i) { return i < 20000 ? 0.0f : (i < 30000 ? 0.4f : 0.0f); };
  RoomParams p{0.3f, 0.7f, 0.4f, 0.1f, 0.0f};
  for (std::size_t block : {2u, 64u, 500u}) {
    auto whole = MakeRoom(rate, 2, block, p);
    auto single = MakeRoom(rate, 2, 1, p);
    for (std::size_t at = 0; at + block <= total; at += block) {
      const float mix = mixAt(at);
      whole->GetParameterValues()[4].assign(1, mix);
      single->GetParameterValues()[4].assign(1, mix);
      Block b{std::vector<float>(left.begin() + at, left.begin() + at + block),
              std::vector<float>(right.begin() + at, right.begin() + at + block)};
      const Block out = *whole->Process(&b);
      for (std::size_t i = 0; i < block; ++i) {
        Block s{{left[at + i]}, {right[at + i]}};
        const Block& o = *single->Process(&s);
        for (std::size_t c = 0; c < 2; ++c) {
          ASSERT_EQ(std::bit_cast<std::uint32_t>(out[c][i]), std::bit_cast<std::uint32_t>(o[c][0]))
              << "block " << block << " sample " << at + i << " channel " << c;
        }
      }
      ASSERT_EQ(whole->GetModulationDelayTime(false), single->GetModulationDelayTime(false));
    }
  }
}

TEST(RoomSim, MonoInOutAndNonFiniteInput) {
  RoomParams p{0.2f, 0.8f, 0.2f, 0.3f, 0.5f};
  auto room = MakeRoom(48000, 1, 128, p);
  Block b{TestKit::Sine(440, 48000, 128)};
  b[0][5] = NAN;
  b[0][6] = INFINITY;
  for (int i = 0; i < 200; ++i) {
    Block* out = room->Process(&b);
    ASSERT_EQ(out->size(), 1u);
    for (float s : (*out)[0]) ASSERT_TRUE(std::isfinite(s));
    b = Block{TestKit::Sine(440, 48000, 128)};
  }
}

TEST(RoomSim, ProcessAllocatesNothing) {
  RoomParams p{0.7f, 0.8f, 0.3f, 0.5f, 0.7f};
  auto room = MakeRoom(48000, 2, 512, p);
  Block b(2, TestKit::Sine(300, 48000, 512));
  room->Process(&b);
  TestKit::AllocationScope scope;
  for (int i = 0; i < 20; ++i) {
    b[0].resize(512 - i);
    b[1].resize(512 - i);
    room->Process(&b);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
