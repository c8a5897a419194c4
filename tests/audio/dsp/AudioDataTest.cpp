// Audio held in memory and saved as a WAV file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/dsp/AudioData.h"
#include "tests/platform/TempTree.h"

using Wexel::Audio::CAudioData;
using Wexel::Audio::WriteWavFile;
using Wexel::Audio::DSP::CAudioStream;

namespace {

// A file that cannot be opened gives an empty vector, which the refusal test uses to show that
// nothing was created.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian value; at + 3 must be inside the buffer. Bytes 44 AC 00 00 in hex give 68
// + 172 * 256 = 44100. The top byte is widened to unsigned first so that the shift cannot reach an
// int's sign bit.
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Skips the 44-byte header and takes the rest as floats. The input must hold at least 44 bytes, or
// the unsigned subtraction wraps.
std::vector<float> Samples(const std::vector<unsigned char>& b) {
  std::vector<float> out((b.size() - 44) / 4);
  std::memcpy(out.data(), b.data() + 44, out.size() * 4);
  return out;
}

}  // namespace

TEST(AudioData, StartsEmptyAndPresentsItsStreams) {
  CAudioData data;
  EXPECT_EQ(data.GetSampleRate(), 0.0);
  EXPECT_EQ(data.GetLength(), 0);
  EXPECT_EQ(data.GetStreams().GetCount(), 0);
  float samples[2] = {1.0f, 2.0f};
  data.SetChannelCount(2);
  data.GetStream(1) = CAudioStream(samples, 2);
  const Wexel::Audio::DSP::IAudioData& view = data;
  ASSERT_EQ(view.GetStreams().GetCount(), 2);
  EXPECT_EQ(view.GetStreams().GetAt(1).GetReadSamples()[1], 2.0f);
}

// Channels of every kind a capture may hold: plain, strided inside an interleaved
// block, shorter than the length (padded with zeros) and silent.
TEST(AudioData, WritesEveryStreamAsAChannel) {
  WexelTest::TempTree tree;
  float plain[] = {0.1f, 0.2f, 0.3f};
  float interleaved[] = {9.0f, -1.0f, 9.0f, -2.0f, 9.0f, -3.0f};
  float shorter[] = {5.0f};
  float silent[] = {7.0f, 7.0f, 7.0f};
  CAudioData data;
  // The fraction is dropped when the rate is written: 44100.7 becomes 44100 and is not rounded up.
  data.SetSampleRate(44100.7);
  data.SetLength(3);
  data.SetChannelCount(4);
  data.GetStream(0) = CAudioStream(plain, 3);
  // Offset 1 and stride 2 pick -1, -2 and -3; a 9 in the file would mean the stride was ignored.
  data.GetStream(1) = CAudioStream(interleaved, 3, 1, 2);
  data.GetStream(2) = CAudioStream(shorter, 1);
  data.GetStream(3) = CAudioStream(silent, 3);
  data.GetStream(3).SetSilent(true);
  const std::string path = tree.Path("capture.wav");
  ASSERT_TRUE(WriteWavFile(path.c_str(), data));
  const auto bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 44u + 4u * 3u * 4u);
  EXPECT_EQ(U32(bytes, 24), 44100u);
  EXPECT_EQ(U32(bytes, 40), 48u);
  // Samples are stored frame by frame, one from each channel in turn. The short channel gives 5
  // and then zeros.
  const std::vector<float> expected = {0.1f, -1.0f, 5.0f, 0.0f,  0.2f, -2.0f,
                                       0.0f, 0.0f,  0.3f, -3.0f, 0.0f, 0.0f};
  EXPECT_EQ(Samples(bytes), expected);
}

TEST(AudioData, RefusalsAndEmptyAudio) {
  WexelTest::TempTree tree;
  CAudioData data;
  data.SetSampleRate(48000);
  EXPECT_FALSE(WriteWavFile(nullptr, data));
  const std::string none = tree.Path("none.wav");
  EXPECT_FALSE(WriteWavFile(none.c_str(), data));  // no streams: nothing is created
  EXPECT_TRUE(ReadAll(none).empty());
  float samples[] = {1.0f};
  data.SetChannelCount(1);
  data.GetStream(0) = CAudioStream(samples, 1);
  const std::string empty = tree.Path("empty.wav");
  // The result is false even though the file exists with its bare header, so false does not imply
  // that no file was written.
  EXPECT_FALSE(WriteWavFile(empty.c_str(), data));  // length 0: a valid empty file
  EXPECT_EQ(ReadAll(empty).size(), 44u);
}
