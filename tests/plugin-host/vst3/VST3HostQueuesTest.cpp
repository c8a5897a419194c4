/*
 * Checks that the parameter change and event lists handed to a plug-in stay within the capacities
 * given at construction: what does not fit is left out, and filling them allocates nothing.
 */
#include <gtest/gtest.h>

#include "plugin-host/vst3/VST3HostQueues.h"
#include "testing/AllocCounter.h"

using namespace Wexel::Audio::VST3Host;

TEST(VST3HostQueuesTest, ParameterChangesKeepOneQueuePerIdWithinTheirCapacity) {
  // Counted objects: the last release deletes them.
  auto& changes = *new CParameterChanges(2, 2);
  EXPECT_TRUE(changes.Add(7, 0, 0.25));
  EXPECT_TRUE(changes.Add(7, 10, 0.5));
  EXPECT_FALSE(changes.Add(7, 20, 0.75));  // the queue is full
  EXPECT_TRUE(changes.Add(9, 5, 1.0));
  EXPECT_FALSE(changes.Add(11, 0, 0.0));  // the list is full
  EXPECT_EQ(changes.getParameterCount(), 2);
  // The refused 0.75 leaves no trace, so the last accepted point, 0.5, is reported; an identifier
  // without a queue gives -1.
  EXPECT_EQ(changes.Last(7), 0.5);
  EXPECT_EQ(changes.Last(11), -1);
  EXPECT_EQ(changes.getParameterData(2), nullptr);
  Steinberg::int32 offset = 0;
  ParamValue value = 0;
  ASSERT_EQ(changes.getParameterData(0)->getPoint(1, offset, value), Steinberg::kResultOk);
  EXPECT_EQ(offset, 10);
  EXPECT_EQ(value, 0.5);
  // A cleared list reuses its queues for other identifiers, with no points of before.
  changes.Clear();
  EXPECT_TRUE(changes.Add(11, 3, 0.125));
  EXPECT_EQ(changes.getParameterData(0)->getParameterId(), 11u);
  EXPECT_EQ(changes.getParameterData(0)->getPointCount(), 1);
  changes.release();
}

TEST(VST3HostQueuesTest, FillingReservedListsAllocatesNothing) {
  auto& changes = *new CParameterChanges(8, 16);
  auto& events = *new CEventList(32);
  // Counting begins after both lists are built, so their reserved memory is not included. Per
  // block, 16 points spread over 8 identifiers, two each, and 8 of the 40 notes find no room in
  // the event list, which must not grow for them.
  TestKit::AllocationScope allocations;
  for (int block = 0; block < 100; ++block) {
    changes.Clear();
    events.Clear();
    for (int i = 0; i < 16; ++i) changes.Add(ParamID(i % 8), i, 0.5);
    for (int i = 0; i < 40; ++i) events.NoteOn(i, 0, 60, 0.5f);
  }
  EXPECT_EQ(allocations.Count(), 0u);
  EXPECT_EQ(events.getEventCount(), 32);
  changes.release();
  events.release();
}
