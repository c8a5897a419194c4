// Expander traces: envelope-driven expander around the room simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "product/dsp/EnvelopeFollower.h"
#include "product/dsp/ExpanderTraces.h"
#include "product/dsp/Static2PoleFilters.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace expanderTracesTest {

namespace {

using Qor::Core::Block;

constexpr double kRate = 48000;
constexpr std::size_t kBlock = 128;

std::unique_ptr<Qor::ExpanderTraces> Make(float invert, float expand, float amount, float tone) {
  auto t = std::make_unique<Qor::ExpanderTraces>();
  t->Prepare({kRate, 2, kBlock}, {});
  t->SetParameterValues({{invert}, {expand}, {amount}, {tone}});
  return t;
}

// A burst of noise with a slow amplitude swell, so the envelope moves.
Block Input(std::size_t block) {
  Block b(2, std::vector<float>(kBlock));
  const std::vector<float> n = TestKit::WhiteNoise(kBlock, static_cast<std::uint32_t>(block + 1));
  for (std::size_t i = 0; i < kBlock; ++i) {
    const double t = static_cast<double>(block * kBlock + i) / kRate;
    const float a = static_cast<float>(0.45 * (1.0 + std::sin(2.0 * M_PI * 1.5 * t)));
    b[0][i] = a * n[i];
    b[1][i] = 0.5f * a * n[i];
  }
  return b;
}

TEST(ExpanderTraces, TracesAmountSetsRoomSizeAndMix) {
  struct Case {
    float amount, tone;
  };
  for (const Case c : {Case{0, 0.2f}, Case{1, 0.7f}, Case{0.4f, 1}}) {
    auto t = Make(0, 0, c.amount, c.tone);
    const auto& room = t->GetRoom().GetParameterValues();
    EXPECT_FLOAT_EQ(room[0][0], 0.5f * c.amount);  // size
    EXPECT_FLOAT_EQ(room[4][0], 0.5f * c.amount);  // mix
    EXPECT_FLOAT_EQ(room[2][0], c.tone);           // damp
    EXPECT_FLOAT_EQ(room[1][0], 0.7f);             // decay, fixed
    EXPECT_FLOAT_EQ(room[3][0], 0.1f);             // modulation, fixed
  }
  auto t = Make(0, 0, 0, 0);
  const auto& d = t->GetParameterDescriptors();
  const char* names[4] = {"Invert Order", "Expand", "Traces Amount", "Traces Tone"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i].name, names[i]);
}

TEST(ExpanderTraces, ExpandZeroLeavesTheRoomAlone) {
  // Once the gain smoother has settled at unity, the output is the room's processing of the
  // unchanged input.
  auto traces = Make(0, 0, 0.6f, 0.3f);
  Qor::RoomSim room;
  room.Prepare({kRate, 2, kBlock}, {});
  room.SetParameterValues({{0.3f}, {0.7f}, {0.3f}, {0.1f}, {0.3f}});
  // Half a second of silence lets the 20 Hz gain smoother settle while both rooms stay empty.
  for (std::size_t k = 0; k < 200; ++k) {
    Block a(2, std::vector<float>(kBlock, 0.0f)), b = a;
    traces->Process(&a);
    room.Process(&b);
  }
  double worst = 0;
  for (std::size_t k = 0; k < 200; ++k) {
    Block a = Input(k), b = Input(k);
    const Block out = *traces->Process(&a);
    const Block& ref = *room.Process(&b);
    for (int c = 0; c < 2; ++c) {
      for (std::size_t i = 0; i < kBlock; ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(out[c][i] - ref[c][i])));
    }
  }
  EXPECT_LT(worst, 1e-5);
}

// The expected gain curve: envelope (10 ms / 100 ms), the expansion law, 20 Hz smoothing.
class ReferenceGain {
 public:
  ReferenceGain() {
    m_follower.Prepare({kRate, 2, kBlock}, {});
    m_follower.SetParameterValues({{10.0f}, {100.0f}});
    m_smoother.Prepare({kRate, 2, kBlock}, {20.0});
  }
  Block Gains(const Block& in, float expand) {
    Block g = in;
    m_follower.Process(&g);
    for (auto& c : g) {
      for (float& e : c) e = std::sqrt(std::max(e, 1.0f - expand) * (1.0f + expand));
    }
    m_smoother.Process(&g);
    return g;
  }

 private:
  Qor::EnvelopeFollower m_follower;
  Qor::Static2PoleLowPass m_smoother;
};

TEST(ExpanderTraces, ExpanderBeforeOrAfterADryRoom) {
  // With "Traces Amount" 0 the room passes its input (mix 0 from the start), so both orders
  // give the input times the gain of its own envelope.
  for (float invert : {0.0f, 1.0f}) {
    auto traces = Make(invert, 1.0f, 0.0f, 0.0f);
    ReferenceGain reference;
    for (std::size_t k = 0; k < 100; ++k) {
      Block a = Input(k);
      const Block in = a;
      const Block out = *traces->Process(&a);
      const Block g = reference.Gains(in, 1.0f);
      for (int c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < kBlock; ++i) ASSERT_NEAR(out[c][i], in[c][i] * g[c][i], 1e-6) << invert;
      }
    }
  }
}

TEST(ExpanderTraces, InvertOrderSwitchesAtTheNextBlockAndSilenceStaysSilent) {
  auto a = Make(0, 1.0f, 1.0f, 0.5f);
  auto b = Make(0, 1.0f, 1.0f, 0.5f);
  for (std::size_t k = 0; k < 50; ++k) {
    Block x = Input(k), y = Input(k);
    if (k == 25) b->SetParameterValues({{1.0f}, {1.0f}, {1.0f}, {0.5f}});
    const Block oa = *a->Process(&x);
    const Block ob = *b->Process(&y);
    if (k < 25) {
      EXPECT_EQ(oa, ob);
    } else if (k == 25) {
      EXPECT_NE(oa, ob);
    }
  }
  // Expand 1: silence has gain 0; once the tail is gone the output is silent.
  auto t = Make(0, 1.0f, 1.0f, 0.0f);
  for (std::size_t k = 0; k < 20; ++k) {
    Block x = Input(k);
    t->Process(&x);
  }
  double last = 1;
  for (std::size_t k = 0; k < 3000; ++k) {
    Block x(2, std::vector<float>(kBlock, 0.0f));
    last = TestKit::Rms((*t->Process(&x))[0].data(), kBlock);
  }
  EXPECT_LT(last, 1e-4);
}

TEST(ExpanderTraces, ProcessAllocatesNothing) {
  auto t = Make(1, 0.5f, 0.8f, 0.5f);
  Block x = Input(0);
  t->Process(&x);
  TestKit::AllocationScope scope;
  for (std::size_t k = 1; k < 20; ++k) {
    for (int c = 0; c < 2; ++c) {
      for (float& s : x[c]) s = 0.1f * static_cast<float>(k);
    }
    t->Process(&x);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace

namespace {

TEST(ExpanderTraces, NonFiniteInputDoesNotPoisonEitherOrder) {
  for (float invert : {0.0f, 1.0f}) {
    auto t = Make(invert, 0.7f, 0.5f, 0.5f);
    for (std::size_t k = 0; k < 200; ++k) {
      Block x = Input(k);
      if (k == 3) {
        x[0][7] = NAN;
        x[1][9] = INFINITY;
      }
      const Block& out = *t->Process(&x);
      if (k < 20) continue;
      for (const auto& c : out) {
        for (float s : c) ASSERT_TRUE(std::isfinite(s)) << "block " << k << " invert " << invert;
      }
    }
  }
}

}  // namespace
}  // namespace expanderTracesTest
