/*
 * Checks what processors share: their settings list, the routing of events, parameter buffers of
 * either length and the mappings between normalised and plain values. Two small processors stand
 * at the ends of the event routes: Router keeps the inherited forwarding, and Recorder notes what
 * arrives and gives a fixed answer. Gain shows the parameter buffers at work, since on an input of
 * ones its output equals the gain applied.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DspTestUtil.h"
#include "product/dsp/Gain.h"
#include "product/dsp/Processor.h"

using namespace Qor::Core;

namespace {

// Records the events it receives and answers with a fixed result.
class Recorder : public Processor {
 public:
  // The two settings start at 1.0 and 2.0, the values the settings test expects to find after a
  // refused change.
  explicit Recorder(bool answer) : Processor({{"A", ""}, {"B", "Hz"}}, {1.0, 2.0}), m_answer(answer) {}
  Block* Process(Block* block) noexcept override { return block; }
  bool HandleEvent(const Qor::Event::Msg& event) override {
    // The type is stored before answering, so an event that gets the answer false still counts as
    // received.
    received.push_back(event.type);
    return m_answer;
  }
  std::vector<int> received;

 private:
  bool m_answer;
};

// Uses the base event forwarding.
class Router : public Processor {
 public:
  // With no settings and no HandleEvent of its own, this class leaves every event to the base
  // class.
  Router() : Processor({}, {}) {}
  Block* Process(Block* block) noexcept override { return block; }
};

}  // namespace

TEST(Processor, SetSettingsReplacesOnlyAListOfTheSameLength) {
  Recorder p(false);
  p.SetSettings({5.0});
  p.SetSettings({5.0, 6.0, 7.0});
  // One value and three values are both ignored as a whole; nothing is copied in part, so the
  // first setting is still 1.0 and not 5.0.
  EXPECT_EQ(p.GetSettings(), (std::vector<double>{1.0, 2.0}));
  p.SetSettings({5.0, 6.0});
  EXPECT_EQ(p.GetSettings(), (std::vector<double>{5.0, 6.0}));
  // The base Prepare takes a list whatever its length.
  p.Prepare({48000.0, 1, 16}, {9.0});
  EXPECT_EQ(p.GetSettings(), (std::vector<double>{9.0}));
  // The latency buffer takes its length from the block length given to Prepare.
  EXPECT_EQ(p.GetLatencyBuffer().size(), 16u);
  EXPECT_EQ(p.GetLatencyBuffer()[0], 0);
}

TEST(Processor, EventsFollowTheirRoutes) {
  Router source;
  Recorder yes(true);
  Recorder no(false);
  EXPECT_FALSE(source.HandleEvent(Qor::Event::Msg(0, 0.0f, 1)));  // no routes

  source.AddEventRoute(&yes, {0, 1});
  source.AddEventRoute(&no, {1, 6});
  source.AddEventRoute(&yes, {1, 7, 0, 7});  // merges: 0 and 1 are there already
  ASSERT_EQ(source.GetEventRoutes().size(), 2u);
  // A second route to the same target extends the first one. New types go at the end, and 7 is
  // stored once although the list names it twice.
  EXPECT_EQ(source.GetEventRoutes()[0].types, (std::vector<std::int32_t>{0, 1, 7}));

  EXPECT_TRUE(source.HandleEvent(Qor::Event::Msg(0, 0.0f, 1)));   // yes only
  // Both targets receive the event, and the answer of the later route replaces the earlier true
  // instead of being combined with it.
  EXPECT_FALSE(source.HandleEvent(Qor::Event::Msg(1, 0.0f, 1)));  // yes then no: the last answers
  EXPECT_FALSE(source.HandleEvent(Qor::Event::Msg(6, 0.0f, 1)));
  EXPECT_FALSE(source.HandleEvent(Qor::Event::Msg(3, 0.0f, 1)));  // nobody
  // Type 7 is routed here but never sent, and type 3 has no route, so neither shows up in the
  // records.
  EXPECT_EQ(yes.received, (std::vector<int>{0, 1}));
  EXPECT_EQ(no.received, (std::vector<int>{1, 6}));
}

TEST(Processor, ParameterBufferOfOneValueOrOnePerSample) {
  Qor::Gain gain;
  gain.Prepare({48000.0, 2, 8}, {});
  Block block = QorTest::MakeBlock(2, 8, 1.0f);
  gain.SetParameterValues({{0.5f}});
  gain.Process(&block);
  for (const auto& c : block)
    for (float v : c) EXPECT_EQ(v, 0.5f);

  // The block is filled with ones again because the previous Process left 0.5 in it.
  block = QorTest::MakeBlock(2, 8, 1.0f);
  // Gains up to 7 come through unchanged, so a value written directly is not limited to the
  // descriptor's maximum of 1.
  gain.SetParameterValues({{0, 1, 2, 3, 4, 5, 6, 7}});
  gain.Process(&block);
  for (const auto& c : block)
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(c[i], static_cast<float>(i));
}

TEST(Processor, PrepareAgainKeepsWrittenParameterValues) {
  Qor::Gain gain;
  gain.Prepare({48000.0, 1, 4}, {});
  gain.SetParameterValues({{0.1f, 0.2f, 0.3f, 0.4f}});
  gain.Prepare({48000.0, 1, 4}, {});
  // Preparing again with the same block length must not reset the four values to a default.
  EXPECT_EQ(gain.GetParameterValues()[0], (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

  // A single value keeps standing for the whole block when the buffer grows.
  gain.SetParameterValues({{0.25f}});
  gain.Prepare({48000.0, 1, 4}, {});
  Block block = QorTest::MakeBlock(1, 4, 1.0f);
  gain.Process(&block);
  // All four samples must show 0.25; keeping the value in the first place alone would not be
  // enough.
  EXPECT_EQ(block[0], (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
}

TEST(Processor, MappingPairs) {
  struct Case {
    const char* what;
    ParameterMapping from;
    ParameterMapping to;
    // The normalised range runs from -1 to 1, so 0 is the middle. For the offset row, 0.5 lies
    // three quarters of the way up, and 20 + 0.75 * 80 = 80.
    float minimum, maximum, normalised, plain;
  };
  // Expected values worked out by hand (decibel values with python3's math module).
  const Case cases[] = {
      {"linear low end", LinearFromNormalised, LinearToNormalised, 0, 10, -1, 0},
      {"linear middle", LinearFromNormalised, LinearToNormalised, 0, 10, 0, 5},
      {"linear offset", LinearFromNormalised, LinearToNormalised, 20, 100, 0.5f, 80},
      {"rounded", RoundedFromNormalised, LinearToNormalised, 0, 3, 0, 2},  // 1.5 rounds away from zero
      {"unit", UnitFromNormalised, UnitToNormalised, 0, 1, 0.5f, 0.75f},
      {"percent", PercentFromNormalised, PercentToNormalised, 0, 100, -0.5f, 25},
      {"decibel bottom", DecibelFromNormalised, DecibelToNormalised, -48, 48, -1, -48},
      {"decibel top", DecibelFromNormalised, DecibelToNormalised, -48, 48, 1, 48},
      {"decibel middle", DecibelFromNormalised, DecibelToNormalised, -48, 48, 0, 41.97954f},
      {"log2 middle", Log2FromNormalised, Log2ToNormalised, 20, 20000, 0, 632.4555f},
  };
  // In the decibel middle row the amplitudes at the ends are about 0.004 and 251.19; their mean,
  // 125.6, is 41.98 dB. The log2 middle is the geometric mean, sqrt(20 * 20000) = 632.4555.
  for (const Case& c : cases) {
    ParameterDescriptor d = MakeDescriptor("p", "", c.from, c.to, c.minimum, c.maximum);
    // The tolerance grows with the expected value but never falls below 0.002; at 632.4555 it is
    // about 1.26.
    EXPECT_NEAR(d.fromNormalised(c.normalised, d), c.plain, 2e-3f * std::max(1.0f, std::fabs(c.plain)))
        << c.what;
    // Rounding cannot be undone: 0 maps to 1.5 and then 2, and 2 maps back to about 0.333.
    if (c.from != RoundedFromNormalised) {
      EXPECT_NEAR(d.toNormalised(c.plain, d), c.normalised, 1e-4f) << c.what;
    }
  }
  // 0 dB sits near the bottom of the default decibel range: the mapping is linear in amplitude.
  ParameterDescriptor db = MakeDescriptor("g", "dB", DecibelFromNormalised, DecibelToNormalised, -48, 48);
  // Amplitude 1 lies (1 - 0.004) / 251.18 = 0.003965 of the way up the range, and twice that minus
  // 1 is -0.99207.
  EXPECT_NEAR(db.toNormalised(0.0f, db), -0.99207f, 1e-4f);
}
