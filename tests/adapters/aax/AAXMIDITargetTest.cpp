// The filter's MIDI events as packets on the host's output node.
#include <gtest/gtest.h>

#include "adapters/aax/AAXMIDITarget.h"
#include "testing/aax/AAXTestMIDINode.h"

namespace {

using Wexel::Audio::MIDI::CMIDIEvent;
using Wexel::Audio::MIDI::CMIDIEventCollection;
using Wexel::Testing::CAAXTestMIDINode;
using WexelExt::AAXPlugin::CAAXMIDITarget;

// Sends events through a CAAXMIDITarget into a recording node and compares what was posted. The
// helper fills all four data bytes whatever size is asked for, so the size alone decides which of
// them may reach a packet. One test checks the packet fields against a table, the other counts
// posts when there is no node or the node refuses.
CMIDIEvent Event(std::int32_t size, double time) {
  CMIDIEvent event;
  const std::uint8_t bytes[4] = {0x90, 60, 99, 7};
  std::copy(bytes, bytes + 4, event.GetData());
  event.SetSize(size);
  event.SetTime(time);
  return event;
}

TEST(AAXMIDITarget, PacketsCarryTruncatedTimeAndAtMostFourBytes) {
  CAAXTestMIDINode node;
  CAAXMIDITarget target(&node);
  struct Case {
    std::int32_t size;
    double time;
    std::uint32_t length, timestamp;
  };
  // Sizes are limited to 0..4, so 7 becomes 4 and -2 becomes 0. Times lose their fraction, 12.7
  // becoming 12, and a negative time becomes 0.
  const Case cases[] = {{3, 12.7, 3, 12}, {7, 0.0, 4, 0}, {1, -3.0, 1, 0}, {-2, 5.0, 0, 5}};
  for (const Case& c : cases) EXPECT_TRUE(target.SendEvent(Event(c.size, c.time)));
  ASSERT_EQ(node.posted.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const AAX_CMidiPacket& p = node.posted[i];
    EXPECT_EQ(p.mLength, cases[i].length) << i;
    EXPECT_EQ(p.mTimestamp, cases[i].timestamp) << i;
    EXPECT_FALSE(p.mIsImmediate);
    // Bytes past the length must be zero: at size 1 just 0x90 stays, although the event also holds
    // 60, 99 and 7.
    for (std::uint32_t b = 0; b < 4; ++b)
      EXPECT_EQ(p.mData[b], b < p.mLength ? Event(4, 0).GetData()[b] : 0) << i;
  }
}

TEST(AAXMIDITarget, WithoutNodeOrOnARefusalNothingMoreIsSent) {
  CAAXMIDITarget none(nullptr);
  EXPECT_FALSE(none.SendEvent(Event(3, 0)));
  CAAXTestMIDINode node;
  node.acceptedPosts = 2;
  CAAXMIDITarget target(&node);
  CMIDIEvent list[4] = {Event(3, 0), Event(3, 1), Event(3, 2), Event(3, 3)};
  const CMIDIEventCollection four(4, list);
  EXPECT_FALSE(target.SendEvents(four));
  EXPECT_EQ(node.posted.size(), 2u);
  node.acceptedPosts = 100;
  EXPECT_TRUE(target.SendEvents(four));
  // The second call starts again at the first event: 2 posts from before plus 4 new ones.
  EXPECT_EQ(node.posted.size(), 6u);
}

}  // namespace
