/*
 * Checks that a buffer of timed MIDI events takes no more than its reserved count, keeps a stable
 * time order and can be read in slices. Events may be sent out of order; LimitToBefore then sets
 * how many GetEvents shows, and ConsumeBefore drops the earlier ones and moves the rest back in
 * time.
 */
#include <gtest/gtest.h>

#include "audio/dsp/BufferMIDITarget.h"
#include "testing/AllocCounter.h"

using namespace Wexel::Audio::MIDI;

namespace {

CMIDIEvent At(double time, std::uint8_t tag = 0) {
  CMIDIEvent e;
  e.SetTime(time);
  e.GetData()[1] = tag;
  return e;
}

// A failed ASSERT_TRUE returns from this helper only, so the calling test would still run on.
void Fill(CBufferMIDITarget& target, std::initializer_list<double> times) {
  for (double t : times) ASSERT_TRUE(target.SendEvent(At(t)));
}

}  // namespace

TEST(BufferMIDITarget, ReservedEventsBoundTheBuffer) {
  CBufferMIDITarget none(0);
  EXPECT_FALSE(none.SendEvent(At(0)));
  EXPECT_EQ(none.GetEvents().GetCount(), 0);

  CBufferMIDITarget target(2048);
  {
    // Opened after the constructor, so the count covers just the 2048 accepted sends and the
    // refused one.
    TestKit::AllocationScope scope;
    for (int i = 0; i < 2048; ++i) ASSERT_TRUE(target.SendEvent(At(i, std::uint8_t(i & 0x7F))));
    EXPECT_FALSE(target.SendEvent(At(5000)));
    EXPECT_EQ(scope.Count(), 0u);
  }
  EXPECT_EQ(target.GetEvents().GetCount(), 2048);
  EXPECT_EQ(target.GetEvents().GetAt(2047).GetTime(), 2047);

  CBufferMIDITarget small(3);
  CMIDIEventCollection five(5);
  // False here means a partial send: three of the five events fit and stay.
  EXPECT_FALSE(small.SendEvents(five));
  EXPECT_EQ(small.GetEvents().GetCount(), 3);
  small.Clear();
  CMIDIEventCollection two(2);
  EXPECT_TRUE(small.SendEvents(two));

  small.Resize(10);  // reserves more, which raises the bound
  EXPECT_EQ(small.GetEvents().GetCount(), 10);
  EXPECT_GE(small.GetReserved(), 10);
}

TEST(BufferMIDITarget, EqualTimesKeepTheirOrder) {
  CBufferMIDITarget target(8);
  target.SendEvent(At(5, 1));
  target.SendEvent(At(2, 2));
  target.SendEvent(At(5, 3));
  target.LimitToBefore(100);
  const auto& events = target.GetEvents();
  ASSERT_EQ(events.GetCount(), 3);
  EXPECT_EQ(events.GetAt(0).GetData()[1], 2);
  EXPECT_EQ(events.GetAt(1).GetData()[1], 1);
  EXPECT_EQ(events.GetAt(2).GetData()[1], 3);
}

TEST(BufferMIDITarget, TimeSlices) {
  CBufferMIDITarget target(8);
  Fill(target, {7, 3, 0, 2});
  EXPECT_EQ(target.LimitToBefore(3), 3.0);
  EXPECT_EQ(target.GetEvents().GetCount(), 2);
  EXPECT_EQ(target.LimitToBefore(10), 7.0);
  EXPECT_EQ(target.GetEvents().GetCount(), 4);
  EXPECT_EQ(target.LimitToBefore(-1), 0.0);
  EXPECT_EQ(target.GetEvents().GetCount(), 4);

  // The events at 0 and 2 go, while 3 and 7 become 0 and 4, counted from the new start.
  target.ConsumeBefore(3);
  ASSERT_EQ(target.GetEvents().GetCount(), 2);
  EXPECT_EQ(target.GetEvents().GetAt(0).GetTime(), 0.0);
  EXPECT_EQ(target.GetEvents().GetAt(1).GetTime(), 4.0);
  target.ConsumeBefore(10);
  EXPECT_EQ(target.GetEvents().GetCount(), 0);
  EXPECT_EQ(target.LimitToBefore(1), 0.0);
}
