/*
 * Checks the MIDI event type, the time sort for arrays of events and the functions that read and
 * write message fields. Events carry four data bytes whatever their size, and the tests watch that
 * bytes beyond the size survive copies and sorting. The sort is compared with a standard stable
 * sort of the same input, so both the order of times and the order among equal times are fixed.
 * The field functions go by the event's size: a byte beyond it is neither reported nor written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/dsp/MIDIEvent.h"
#include "audio/dsp/MIDIMessage.h"
#include "testing/AllocCounter.h"

using namespace Wexel::Audio::MIDI;

namespace {

// A foreign event that holds only its valid bytes.
class ShortEvent : public IConstMIDIEvent {
 public:
  explicit ShortEvent(std::uint8_t status) : m_byte(status) {}
  std::int32_t GetSize() const override { return 1; }
  const std::uint8_t* GetData() const override { return &m_byte; }
  double GetTime() const override { return 4.5; }

 private:
  std::uint8_t m_byte;
};

CMIDIEvent Event(double time, std::uint8_t tag, std::int32_t size = 3) {
  // All four bytes are filled whatever the size, and bytes 1 to 3 follow from the tag. A
  // comparison of the record then shows if a move lost or mixed anything, and the tag tells events
  // of equal time apart.
  CMIDIEvent e;
  e.SetTime(time);
  e.SetSize(size);
  e.GetData()[0] = 0x90;
  e.GetData()[1] = tag;
  e.GetData()[2] = std::uint8_t(tag >> 1);
  e.GetData()[3] = std::uint8_t(tag ^ 0x5A);
  return e;
}

// The reference is a plain record, so the expected result does not depend on how the event class
// copies or moves.
struct Plain {
  double time;
  std::uint8_t data[4];
  std::int32_t size;
};

// 15-bit generator of the house.
struct Random15 {
  std::uint32_t state;
  int Next() {
    // The unsigned product wraps modulo 2^32, which is well defined. Bits 16 to 30 are returned,
    // so results lie in 0 to 32767, and a fixed seed repeats the same events.
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
};

}  // namespace

TEST(MIDIEvent, DefaultsAndCopies) {
  CMIDIEvent e;
  EXPECT_EQ(e.GetSize(), 3);
  EXPECT_EQ(e.GetTime(), 0.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e.GetData()[i], 0);

  CMIDIEvent small = Event(2.0, 7, 1);
  // The cast picks the constructor that takes the interface; without it the class's own copy
  // constructor would be tested.
  CMIDIEvent copy(static_cast<const IConstMIDIEvent&>(small));
  EXPECT_EQ(std::memcmp(copy.GetData(), small.GetData(), 4), 0);  // our events: all four bytes

  // Its data pointer leads to a single byte, so a copy of four would read past the object. The
  // bytes it does not supply become zero.
  ShortEvent foreign(0xF8);
  CMIDIEvent fromForeign(foreign);  // reads only the one valid byte
  EXPECT_EQ(fromForeign.GetSize(), 1);
  EXPECT_EQ(fromForeign.GetTime(), 4.5);
  EXPECT_EQ(fromForeign.GetData()[0], 0xF8);
  EXPECT_EQ(fromForeign.GetData()[1], 0);
}

TEST(MIDIEvent, DummyTargetTakesEverything) {
  CDummyMidiTarget target;
  CMIDIEventCollection two(2);
  EXPECT_TRUE(target.SendEvent(CMIDIEvent()));
  EXPECT_TRUE(target.SendEvents(two));
  CMIDIEventCollection empty;
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST(MIDISort, NothingForNullOrShortArrays) {
  SortMIDIEvents(nullptr, 10);
  CMIDIEvent a[2] = {Event(5, 1), Event(1, 2)};
  SortMIDIEvents(a, 0);
  SortMIDIEvents(a, -3);
  // A count of 1 covers just the first event, so the pair stays out of order although the second
  // is earlier.
  SortMIDIEvents(a, 1);
  EXPECT_EQ(a[0].GetTime(), 5);
  SortMIDIEvents(a, 2);
  EXPECT_EQ(a[0].GetTime(), 1);
}

// Against std::stable_sort over plain records, with many ties, at every size that
// changes the cache and the merge path, allocating nothing.
TEST(MIDISort, MatchesStableSortWithoutAllocating) {
  std::vector<int> counts = {2,   3,   4,   7,   8,   9,   15,   16,   17,   63,   64,   65,
                             255, 256, 257, 511, 512, 513, 1000, 1024, 2047, 3001, 4096, 5000};
  for (int n = 0; n <= 130; ++n) counts.push_back(n);
  Random15 random{12345};
  for (int count : counts) {
    // This is how many different times can occur. With 1 all times are equal and stability alone
    // decides the order; with 1000 small arrays have few ties.
    for (int distinct : {1, 3, 17, 1000}) {
      // At least one element is kept so that a count of 0 is tried with a real pointer too.
      std::vector<CMIDIEvent> events(std::size_t(std::max(count, 1)));
      std::vector<Plain> reference(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        const double time = double(random.Next() % distinct) * 0.5;
        // Bytes 1 and 3 together hold the position: 300 is stored as 300 & 127 = 44 and 300 >> 7 =
        // 2, and 2 * 128 + 44 = 300. Sizes run from 1 to 4.
        events[i] = Event(time, std::uint8_t(i & 0x7F), 1 + (i % 4));
        events[i].GetData()[3] = std::uint8_t(i >> 7);  // position beyond the size
        reference[i].time = time;
        std::memcpy(reference[i].data, events[i].GetData(), 4);
        reference[i].size = events[i].GetSize();
      }
      std::stable_sort(reference.begin(), reference.end(),
                       [](const Plain& a, const Plain& b) { return a.time < b.time; });
      {
        TestKit::AllocationScope scope;
        SortMIDIEvents(events.data(), count);
        ASSERT_EQ(scope.Count(), 0u) << count;
      }
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(events[i].GetTime(), reference[i].time) << count << " " << i;
        ASSERT_EQ(std::memcmp(events[i].GetData(), reference[i].data, 4), 0) << count << " " << i;
        ASSERT_EQ(events[i].GetSize(), reference[i].size);
      }
    }
  }
}

TEST(MIDISort, ReversedAndPresortedRuns) {
  for (int count : {100, 700, 5000}) {
    std::vector<CMIDIEvent> events;
    // The first run falls steadily from count / 3 to 1 / 3. The second repeats 0 to 49, so its
    // ties lie 50 positions apart and carry different tags.
    for (int i = 0; i < count; ++i) events.push_back(Event(double(count - i) / 3.0, std::uint8_t(i & 0x7F)));
    for (int i = 0; i < count; ++i) events.push_back(Event(double(i % 50), std::uint8_t(i & 0x7F)));
    std::vector<CMIDIEvent> reference = events;
    std::stable_sort(reference.begin(), reference.end(),
                     [](const CMIDIEvent& a, const CMIDIEvent& b) { return a.GetTime() < b.GetTime(); });
    SortMIDIEvents(events.data(), std::int32_t(events.size()));
    for (std::size_t i = 0; i < events.size(); ++i) {
      ASSERT_EQ(events[i].GetTime(), reference[i].GetTime());
      ASSERT_EQ(events[i].GetData()[1], reference[i].GetData()[1]);
    }
  }
}

TEST(MIDIMessage, ReadFields) {
  CMIDIEvent e;
  // The high half 9 is the type, note on. The low half 3 is the channel counted from 0, so it
  // reads as 4.
  e.GetData()[0] = 0x93;
  e.GetData()[1] = 60;
  e.GetData()[2] = 100;
  EXPECT_EQ(GetMIDIMessageType(e), kMIDINoteOn);
  EXPECT_EQ(GetMIDIChannel(e), 4);
  EXPECT_EQ(GetMIDIData1(e), 60);
  EXPECT_EQ(GetMIDIData2(e), 100);

  struct TypeCase {
    std::uint8_t status;
    std::int32_t type;
  };
  // The high half alone decides, and the type numbers do not follow its order: 0xB is 2 but 0xA is
  // 5. A system status such as 0xF8 and a byte without the status bit, 0x45, both give 7.
  for (TypeCase c : {TypeCase{0x80, 0},
                     {0x9F, 1},
                     {0xB0, 2},
                     {0xC3, 3},
                     {0xE0, 4},
                     {0xA1, 5},
                     {0xD2, 6},
                     {0xF8, 7},
                     {0x45, 7}}) {
    e.GetData()[0] = c.status;
    EXPECT_EQ(GetMIDIMessageType(e), c.type) << int(c.status);
  }

  struct BendCase {
    std::uint8_t lsb, msb;
    std::int32_t value;
  };
  // The value has 14 bits with the centre taken off: 0x40 * 128 + 0 - 8192 = 0 and 127 * 128 + 127
  // - 8192 = 8191.
  for (BendCase c : {BendCase{0x00, 0x40, 0}, {0x7F, 0x7F, 8191}, {0x00, 0x00, -8192}}) {
    e.GetData()[1] = c.lsb;
    e.GetData()[2] = c.msb;
    EXPECT_EQ(GetMIDIPitchBend(e), c.value);
  }

  CMIDIEvent one;
  one.SetSize(1);
  // The byte exists in storage but lies beyond the size of 1, so reads give -1 and the write below
  // changes nothing.
  one.GetData()[1] = 5;
  EXPECT_EQ(GetMIDIData1(one), -1);
  EXPECT_EQ(GetMIDIData2(one), -1);
  SetMIDIData1(one, 9);
  EXPECT_EQ(one.GetData()[1], 5);
  CMIDIEvent none;
  none.SetSize(0);
  // Channels count from 1, so 0 can stand for an event with no status byte.
  EXPECT_EQ(GetMIDIChannel(none), 0);
  EXPECT_EQ(GetMIDIMessageType(none), kMIDIOther);
  EXPECT_EQ(GetMIDIPitchBend(none), 0);
}

TEST(MIDIMessage, WriteFields) {
  CMIDIEvent e;
  e.GetData()[0] = 0xB0;
  // Channel 16 is stored as 15. Outside 1 to 16 the low half becomes 0: 17 turns 0xBF into 0xB0.
  SetMIDIChannel(e, 16);
  EXPECT_EQ(e.GetData()[0], 0xBF);
  SetMIDIChannel(e, 17);
  EXPECT_EQ(e.GetData()[0], 0xB0);
  SetMIDIChannel(e, 0);
  EXPECT_EQ(e.GetData()[0], 0xB0);
  e.GetData()[0] = 0x95;
  // The type replaces just the high half, so the channel in 0x95 is kept. 9 is no type and leaves
  // the event unchanged.
  SetMIDIMessageType(e, 2);
  EXPECT_EQ(e.GetData()[0], 0xB5);
  SetMIDIMessageType(e, 9);
  EXPECT_EQ(e.GetData()[0], 0xB5);

  // A controller message as the plug-in core builds it.
  CMIDIEvent cc;
  SetMIDIMessageType(cc, kMIDIControlChange);
  SetMIDIChannel(cc, 3);
  SetMIDIData1(cc, 74);
  // A MIDI data byte must keep its top bit clear, or it would be taken for a status byte; 200 is
  // stored as 200 - 128 = 72.
  SetMIDIData2(cc, 200);
  EXPECT_EQ(cc.GetData()[0], 0xB2);
  EXPECT_EQ(cc.GetData()[1], 74);
  EXPECT_EQ(cc.GetData()[2], 200 & 0x7F);
  EXPECT_EQ(cc.GetSize(), 3);
}
