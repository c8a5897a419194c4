/*
 * Checks audio streams, the functions that copy, mix, clear and compare them, and the counter that
 * decides when output data is due. A stream is a view of float memory with an offset, a stride and
 * a silent flag, and the flag goes together with zeroed samples. Asking for write access ends
 * silence, so tests that look at the flag read through GetReadSamples first. The functions work on
 * a given number of samples, and whether that number covers the whole stream decides if they may
 * set the flag or have to write zeros. One test also requires the block functions to run without
 * allocating.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/OutputDataSync.h"
#include "testing/AllocCounter.h"

using namespace Wexel::Audio::DSP;

namespace {

// Collection of dynamic streams of one length, filled with a ramp per channel.
CDynamicAudioStreams MakeStreams(int channels, int length, float base) {
  CDynamicAudioStreams streams;
  streams.SetCount(channels);
  for (int c = 0; c < channels; ++c) {
    auto& s = streams.GetStorage()[c];
    s.SetLength(length);
    float* d = s.GetWriteSamples();
    // Channels get different values: with base 100, channel 2 holds 303 at index 3.
    for (int i = 0; i < length; ++i) d[i] = base * float(c + 1) + float(i);
  }
  return streams;
}

}  // namespace

TEST(AudioStream, StrideZeroReadsAndWritesOneValue) {
  float value = 3.0f;
  // The arguments after the memory are length, offset and stride. With stride 0 the 16 samples
  // share one float, so a single variable is enough memory.
  CAudioStream s(&value, 16, 0, 0);
  EXPECT_EQ(s.GetReadSamples()[0], 3.0f);
  s.GetWriteSamples()[0] = 5.0f;
  EXPECT_EQ(value, 5.0f);
  ClearAudioStream(s, 4);  // not the whole stream: zeroes the one value
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(s.IsSilent());
}

TEST(AudioStream, SetSilentZeroesOnceAndWriteEndsSilence) {
  std::vector<float> buffer = {1, 2, 3, 4, 5, 6};
  CAudioStream s(buffer.data(), 3, 0, 2);  // every other sample
  s.SetSilent(true);
  EXPECT_EQ(buffer, (std::vector<float>{0, 2, 0, 4, 0, 6}));
  buffer[0] = 9;  // already silent: a second SetSilent must not write
  s.SetSilent(true);
  EXPECT_EQ(buffer[0], 9);
  // Asking for the write pointer is what clears the flag, even if nothing is written through it.
  EXPECT_EQ(s.GetWriteSamples(), buffer.data());
  EXPECT_FALSE(s.IsSilent());
}

TEST(AudioStream, CopyOfOwnedStreamAllocatesWhatItReads) {
  // Offset 2, length 3, stride 0: one value at index 2; the old size rule
  // (length * stride + offset) would allocate only 2 floats.
  float* owned = new float[3]{0, 0, 7};
  // The last argument hands the array over to the stream, so it has to come from new[].
  CAudioStream a(owned, 3, 2, 0, true);
  CAudioStream b(a);
  ASSERT_NE(b.GetReadSamples(), a.GetReadSamples());
  EXPECT_EQ(b.GetReadSamples()[0], 7.0f);
  // The size is the offset, plus stride times length less one, plus one: 2 + 0 + 1 = 3, and 1 + 3
  // * 2 + 1 = 8. Length 0 still reserves one sample, as 5 + 1 = 6 shows.
  EXPECT_EQ(CAudioStream::RequiredBufferSize(2, 3, 0), 3);
  EXPECT_EQ(CAudioStream::RequiredBufferSize(1, 4, 2), 8);
  EXPECT_EQ(CAudioStream::RequiredBufferSize(5, 0, 1), 6);

  float* interleaved = new float[8]{1, 2, 3, 4, 5, 6, 7, 8};
  CAudioStream c(interleaved, 4, 1, 2, true);
  CAudioStream d(c);
  // GetReadSamples already points past the offset, so the index is a multiple of the stride alone.
  // Samples 0 to 3 read 2, 4, 6 and 8, the last one at the end of the buffer.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.GetReadSamples()[2 * i], float(2 * i + 2));
}

TEST(AudioStream, DynamicStreamGrowsWithZerosAndStaysSilent) {
  CDynamicAudioStream s;
  s.SetLength(4);
  s.SetSilent(true);
  s.SetLength(64);
  EXPECT_TRUE(s.IsSilent());
  for (int i = 0; i < 64; ++i) ASSERT_EQ(s.GetReadSamples()[i], 0.0f);
  // Leaves a nonzero sample in memory that shrinking to 2 hides and growing to 8 exposes again, so
  // growth has to zero it.
  s.GetWriteSamples()[3] = 1.0f;
  s.SetLength(2);
  s.SetLength(8);  // within capacity: the reused samples are zeroed again
  EXPECT_EQ(s.GetReadSamples()[3], 0.0f);
}

TEST(AudioStream, EmptyStream) {
  CEmptyStream e(32);
  EXPECT_TRUE(e.IsSilent());
  EXPECT_EQ(e.GetStride(), 0);
  // With stride 0 the 32 samples are one value, so this write sets them all.
  e.GetWriteSamples()[0] = 0.5f;
  EXPECT_FALSE(e.IsSilent());
  // Clearing the flag leaves the stored 0.5 alone; setting it is what zeroes samples.
  e.SetSilent(false);
  EXPECT_EQ(e.GetReadSamples()[0], 0.5f);
  e.SetSilent(true);
  EXPECT_TRUE(e.IsSilent());

  CEmptyStreams streams(3, 10);
  // The collection hands out the same stream for different indexes, so a write through one index
  // shows in the others.
  EXPECT_EQ(&streams.GetAt(0), &streams.GetAt(2));
  EXPECT_EQ(streams.GetAt(1).GetLength(), 10);
  // A null array gives a count of 0 whatever count is asked for.
  CAudioStreams none(4, nullptr);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(AudioStreamFunctions, CopyFromSilentSourceOnlyMarksDestination) {
  CDynamicAudioStream source;
  source.SetLength(8);
  source.SetSilent(true);
  std::vector<float> buffer(8, 1.0f);
  CAudioStream destination(buffer.data(), 8);
  // The count covers the whole destination, so the silent flag can be carried over.
  CopyAudioStream(source, destination, 8);
  EXPECT_TRUE(destination.IsSilent());
  // SetSilent zeroes the destination: silent means all zeros.
  EXPECT_EQ(buffer, std::vector<float>(8, 0.0f));

  // A partial copy from the silent source writes zeros and leaves the flag alone.
  std::vector<float> other(8, 1.0f);
  CAudioStream partial(other.data(), 8);
  CopyAudioStream(source, partial, 4);
  // Four of the eight samples still hold 1, so marking the stream silent would be untrue.
  EXPECT_FALSE(partial.IsSilent());
  EXPECT_EQ(other, (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(AudioStreamFunctions, CopyWithStrides) {
  std::vector<float> interleaved = {1, 10, 2, 20, 3, 30};
  CAudioStream right(interleaved.data(), 3, 1, 2);
  std::vector<float> out(3, 0.0f);
  CAudioStream plain(out.data(), 3);
  CopyAudioStream(right, plain, 3);
  EXPECT_EQ(out, (std::vector<float>{10, 20, 30}));

  float single = 0.0f;
  CAudioStream one(&single, 3, 0, 0);
  // The one value ends up as the last source sample, 30, and not the first.
  CopyAudioStream(plain, one, 3);  // a stride-0 destination takes one sample
  EXPECT_EQ(single, 30.0f);

  CAudioStream noMemory(nullptr, 3);
  CopyAudioStream(noMemory, plain, 3);  // reads as zeros
  EXPECT_EQ(out, (std::vector<float>{0, 0, 0}));

  // More samples than the destination holds: writes stop at its length.
  std::vector<float> big(8, 5.0f);
  CAudioStream source(big.data(), 8);
  std::vector<float> small(4, 0.0f);
  small.push_back(-1.0f);  // guard past the stream
  CAudioStream shortDestination(small.data(), 4);
  CopyAudioStream(source, shortDestination, 8);
  EXPECT_EQ(small[4], -1.0f);
}

TEST(AudioStreamFunctions, ThreeChannelsIntoFive) {
  auto source = MakeStreams(3, 4, 100.0f);
  auto repeat = MakeStreams(5, 4, -1.0f);
  // Source channels 0 to 2 go to their own places, and the last one is repeated into 3 and 4.
  CopyAudioStreams(source, repeat, 4);
  for (int c = 3; c < 5; ++c) EXPECT_TRUE(AreAudioStreamsEqual(repeat.GetAt(c), source.GetAt(2), -1)) << c;
  auto cleared = MakeStreams(5, 4, -1.0f);
  CopyAudioStreamsClearRest(source, cleared, 4);
  EXPECT_TRUE(AreAudioStreamsEqual(cleared.GetAt(1), source.GetAt(1), 4));
  // Here the channels beyond the source become silent instead of repeating its last one.
  for (int c = 3; c < 5; ++c) EXPECT_TRUE(cleared.GetAt(c).IsSilent()) << c;
  CopyAudioStreamsClearRest(source, cleared, 2);  // partial: zeroes instead of marking
}

TEST(AudioStreamFunctions, MixSkipsSilenceAndAddsOtherwise) {
  auto destination = MakeStreams(2, 4, 0.0f);  // samples 0..3
  auto source = MakeStreams(1, 4, 10.0f);      // 10..13
  MixAudioStreams(source, destination, 4);
  EXPECT_EQ(destination.GetAt(1).GetReadSamples()[3], 3.0f + 13.0f);  // last source channel repeats
  source.GetStorage()[0].SetSilent(true);
  destination.GetStorage()[0].SetSilent(true);
  MixAudioStreams(source, destination, 4);
  EXPECT_TRUE(destination.GetAt(0).IsSilent());  // mixing silence keeps silence
  auto loud = MakeStreams(1, 4, 1.0f);
  // Marking the destination silent has zeroed it, so the sum at index 2 is 0 + 3. Without the
  // zeroing it would still hold 2 + 12 and give 17.
  MixAudioStream(loud.GetAt(0), destination.GetAt(0), 4);
  EXPECT_FALSE(destination.GetAt(0).IsSilent());
  EXPECT_EQ(destination.GetAt(0).GetReadSamples()[2], 3.0f);
}

TEST(AudioStreamFunctions, SilenceAndTail) {
  CDynamicAudioStreams streams;
  streams.SetCount(2);
  for (int c = 0; c < 2; ++c) streams.GetStorage()[c].SetLength(200);
  EXPECT_TRUE(AreAudioStreamsSilent(streams, 1e-10f));  // all-zero buffers, not flagged
  streams.GetStorage()[0].SetSilent(true);
  EXPECT_TRUE(AreAudioStreamsSilent(streams, 1e-10f));
  streams.GetStorage()[1].GetWriteSamples()[99] = 2e-10f;
  EXPECT_FALSE(AreAudioStreamsSilent(streams, 1e-10f));
  // The tail length is the index of the last sample above the threshold plus one: 99 + 1 = 100.
  // Against 1e-9 the same sample counts as silence, which leaves 0.
  EXPECT_EQ(GetAudioStreamsTailLength(streams, 1e-10f), 100);
  EXPECT_EQ(GetAudioStreamsTailLength(streams, 1e-9f), 0);
  CDynamicAudioStreams none;
  EXPECT_TRUE(AreAudioStreamsSilent(none, 0.0f));
  SilenceAudioStreams(streams);
  EXPECT_TRUE(streams.GetAt(1).IsSilent());
  EXPECT_EQ(streams.GetAt(1).GetReadSamples()[99], 0.0f);
}

TEST(AudioStreamFunctions, Equality) {
  std::vector<float> a = {1, 2, 3, 4};
  std::vector<float> b = {1, 2, 3, 5};
  CAudioStream sa(a.data(), 4), sb(b.data(), 4), shortA(a.data(), 2);
  EXPECT_TRUE(AreAudioStreamsEqual(sa, sb, 3));
  // The arrays differ at index 3 alone, so comparing three samples finds them equal and comparing
  // four does not.
  EXPECT_FALSE(AreAudioStreamsEqual(sa, sb, 4));
  EXPECT_FALSE(AreAudioStreamsEqual(sa, shortA, 3));  // only one is longer than 3
  EXPECT_FALSE(AreAudioStreamsEqual(sa, shortA, 2));  // sa is longer than 2, shortA is not
  EXPECT_TRUE(AreAudioStreamsEqual(sa, shortA, -1));  // n = 4: neither is longer; 2 samples compared
  CAudioStream shortB(b.data(), 2);
  EXPECT_TRUE(AreAudioStreamsEqual(shortA, shortB, -1));
}

TEST(AudioStreamFunctions, NoAllocation) {
  auto a = MakeStreams(2, 256, 1.0f);
  auto b = MakeStreams(3, 256, 2.0f);
  // The scope starts after the streams are built, so their own allocations are not counted. Two
  // channels into three also takes the path for the extra channel.
  TestKit::AllocationScope scope;
  CopyAudioStreams(a, b, 256);
  MixAudioStreams(a, b, 256);
  ClearAudioStreams(b, 128);
  CopyAudioStreamsClearRest(a, b, 256);
  EXPECT_EQ(scope.Count(), 0u);
}

TEST(OutputDataSync, PeriodFromRates) {
  COutputDataSync sync;
  sync.SetRefreshRate(25);
  sync.SetSampleRate(48000);
  // The period is 48000 / 25 = 1920 samples. The counter is due from the start, and Reset begins a
  // full period, so 1919 samples are one too few.
  EXPECT_EQ(sync.GetPeriod(), 1920);
  EXPECT_TRUE(sync.IsDue());
  sync.Reset();
  sync.Advance(1919);
  EXPECT_FALSE(sync.IsDue());
  sync.Advance(1);
  EXPECT_TRUE(sync.IsDue());
  sync.SetRefreshRate(0);
  sync.Reset();
  // With a refresh rate of 0 there is no period to wait for, and it is due straight after Reset.
  EXPECT_TRUE(sync.IsDue());
}
