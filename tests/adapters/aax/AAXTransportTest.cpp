// The host's transport as the filter reads it through one block's transport object.
#include <gtest/gtest.h>

#include "adapters/aax/AAXTransport.h"
#include "testing/aax/AAXTestTransport.h"

namespace {

using Wexel::Testing::CAAXTestTransport;
using WexelExt::AAXPlugin::CAAXTransportInfo;

// Reads the host's transport through a CAAXTransportInfo made for one block and a test host whose
// fields and failures the test sets. Positions come in ticks and are turned into quarter notes,
// samples and seconds with the tempo and the sample rate. What a transport object has fetched it
// keeps, so a test that changes the host makes a new object to see the change, or keeps the old
// one to show that the values stay.
TEST(AAXTransport, WithoutTransportEverythingIsZero) {
  const CAAXTransportInfo info(nullptr, 48000.0);
  EXPECT_EQ(info.GetTicksPerQuarter(), 960000.0);
  EXPECT_EQ(info.GetTempo(), 0.0);
  EXPECT_EQ(info.GetTimeSigNumerator(), 0);
  EXPECT_EQ(info.GetTimeSigDenominator(), 0);
  EXPECT_FALSE(info.IsPlaying() || info.IsLooping() || info.IsRecording());
  EXPECT_EQ(info.GetPositionInSamples(), 0);
  EXPECT_EQ(info.GetPositionInSeconds(), 0.0);
  EXPECT_EQ(info.GetPositionInQuarterNotes(), 0.0);
  EXPECT_EQ(info.GetBarStartPosition(), 0.0);
  EXPECT_EQ(info.GetLoopStart(), 0.0);
  EXPECT_EQ(info.GetLoopEnd(), 0.0);
  EXPECT_EQ(info.GetFrameRate(), 0);
  EXPECT_EQ(info.GetSMPTEOffset(), 0.0);
}

TEST(AAXTransport, PositionPlayingFromTheSampleLocationStoppedFromQuarterNotes) {
  CAAXTestTransport host;
  host.ticksPerBeat = 1000;
  host.tempo = 90.0;
  host.ticks = 6500;  // 6.5 quarter notes
  host.sampleLocation = 777;
  {
    const CAAXTransportInfo stopped(&host, 44100.0);
    EXPECT_EQ(stopped.GetTicksPerQuarter(), 1000.0);
    EXPECT_DOUBLE_EQ(stopped.GetPositionInQuarterNotes(), 6.5);
    // 6.5 quarters at 90 bpm = 4.333... s = 191100 samples.
    EXPECT_EQ(stopped.GetPositionInSamples(), 191100);
    EXPECT_NEAR(stopped.GetPositionInSeconds(), 191100.0 / 44100.0, 1e-12);
  }
  host.playing = true;
  EXPECT_EQ(CAAXTransportInfo(&host, 44100.0).GetPositionInSamples(), 777);
  // A playing transport without a sample location falls back to the musical position; a tempo
  // of 0 counts as 1 beat per minute.
  host.failing = {"location"};
  host.tempo = 0.0;
  // 6.5 quarters at 1 beat per minute last 390 seconds, which at a sample rate of 100 makes 39000
  // samples.
  EXPECT_EQ(CAAXTransportInfo(&host, 100.0).GetPositionInSamples(), 39000);
  // A sample rate of 0 gives 0 seconds instead of a division by zero.
  EXPECT_EQ(CAAXTransportInfo(&host, 0.0).GetPositionInSeconds(), 0.0);
  // The default ticks per quarter when the host does not say.
  host.failing = {"ticksPerBeat"};
  EXPECT_EQ(CAAXTransportInfo(&host, 48000.0).GetTicksPerQuarter(), 960000.0);
}

TEST(AAXTransport, LoopBarAndTimeCodeGroupsAreFetchedOnce) {
  CAAXTestTransport host;
  host.ticksPerBeat = 480;
  host.looping = true;
  host.loopStart = 960;
  host.loopEnd = 4800;
  // The position is 4420 ticks. Without the 100 display ticks that is quarter 9, and being on beat
  // 2 the bar began one quarter earlier, at 8.
  host.ticks = 480 * 9 + 100;  // bar 3 of 4/4 begins at quarter 8
  host.beats = 2;
  host.displayTicks = 100;
  host.frameRate = 5;
  host.offset = 1234;
  const CAAXTransportInfo info(&host, 48000.0);
  EXPECT_TRUE(info.IsLooping());
  // 960 and 4800 ticks at 480 to the quarter are quarters 2 and 10.
  EXPECT_DOUBLE_EQ(info.GetLoopStart(), 2.0);
  EXPECT_DOUBLE_EQ(info.GetLoopEnd(), 10.0);
  EXPECT_DOUBLE_EQ(info.GetBarStartPosition(), 8.0);
  EXPECT_EQ(host.askedLocation, info.GetPositionInSamples());
  EXPECT_EQ(info.GetFrameRate(), 5);
  EXPECT_EQ(info.GetSMPTEOffset(), 1234.0);
  // Everything needed has been read by now, so the changed host values must stay unseen and the
  // call count must not move.
  const int calls = host.calls;
  host.loopStart = 0;
  host.frameRate = 1;
  EXPECT_DOUBLE_EQ(info.GetLoopStart(), 2.0);
  EXPECT_DOUBLE_EQ(info.GetBarStartPosition(), 8.0);
  EXPECT_EQ(info.GetFrameRate(), 5);
  EXPECT_EQ(host.calls, calls);
}

TEST(AAXTransport, FailedOrUnknownGroupsStayInvalid) {
  CAAXTestTransport host;
  host.frameRate = 8;
  host.offset = 99;
  host.failing = {"loop", "barBeat", "meter"};
  host.looping = true;
  host.loopEnd = 960000;
  const CAAXTransportInfo info(&host, 48000.0);
  EXPECT_EQ(info.GetFrameRate(), 0);
  // The offset belongs with the frame rate: when the rate is not a known one, the host's 99 is
  // dropped too.
  EXPECT_EQ(info.GetSMPTEOffset(), 0.0);
  EXPECT_FALSE(info.IsLooping());
  EXPECT_EQ(info.GetLoopEnd(), 0.0);
  EXPECT_EQ(info.GetBarStartPosition(), 0.0);
  EXPECT_EQ(info.GetTimeSigNumerator(), 0);
  EXPECT_EQ(info.GetTimeSigDenominator(), 0);
  // A failed group is not asked again within the block.
  host.failing.clear();
  EXPECT_FALSE(info.IsLooping());
  // The meter, unlike the loop, is asked again: it answered 0 while failing and now gives the
  // host's 4.
  EXPECT_EQ(info.GetTimeSigNumerator(), 4);
}

}  // namespace
