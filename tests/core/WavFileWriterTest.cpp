/*
 * Checks the WAV writer by writing float samples to a path in a temporary tree, reading the file
 * back as raw bytes and comparing header fields and samples at fixed offsets. The samples are
 * expected as 32-bit floats right after a 44-byte header, interleaved frame by frame in the order
 * of the channel array. Other tests cover refused arguments, audio without frames and a device
 * that rejects writes. The last one cross-checks a three-channel file with an external tool, and
 * skips itself where that tool can't be started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/WavFileWriter.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "tests/platform/TempTree.h"

using Wexel::Audio::CWavChannel;
using Wexel::Audio::WriteWavFile;
using WexelTest::TempTree;

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian value. The top byte is cast first because a byte of 128 or more, promoted
// to int, would overflow when shifted by 24. There is no bounds check, so callers assert the size
// before they read.
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint32_t U16(const std::vector<unsigned char>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

}  // namespace

TEST(WavFileWriter, TwoChannelsOfThreeSamples) {
  TempTree tree;
  const float left[] = {0.1f, 0.2f, 0.3f};
  const float right[] = {-1.0f, 0.0f, 1.0f};
  const CWavChannel channels[] = {{left, 0, 1}, {right, 0, 1}};
  const std::string path = tree.Path("two.wav");
  ASSERT_TRUE(WriteWavFile(path.c_str(), 48000.0, channels, 2, 3));
  const auto bytes = ReadAll(path);
  // 2 channels * 3 frames * 4 bytes give 24 bytes of audio after the header.
  ASSERT_EQ(bytes.size(), 44u + 24u);
  EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  // The RIFF size leaves out its own 8-byte chunk header: 68 - 8 = 60.
  EXPECT_EQ(U32(bytes, 4), 60u);
  EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(U32(bytes, 16), 16u);
  // Format tag 3 is IEEE float; integer PCM would be 1.
  EXPECT_EQ(U16(bytes, 20), 3u);
  EXPECT_EQ(U16(bytes, 22), 2u);
  EXPECT_EQ(U32(bytes, 24), 48000u);
  // Bytes per second are the rate times the frame size: 48000 * 8 = 384000.
  EXPECT_EQ(U32(bytes, 28), 384000u);
  EXPECT_EQ(U16(bytes, 32), 8u);
  EXPECT_EQ(U16(bytes, 34), 32u);
  EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
  EXPECT_EQ(U32(bytes, 40), 24u);
  float samples[6];
  std::memcpy(samples, bytes.data() + 44, sizeof(samples));
  const float expected[] = {0.1f, -1.0f, 0.2f, 0.0f, 0.3f, 1.0f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(samples[i], expected[i]) << i;
}

TEST(WavFileWriter, StridedChannelsAndFractionalRate) {
  TempTree tree;
  // One interleaved block read as two channels with stride 2.
  const float block[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Each channel is a pointer, a start offset and a stride. Starting at 1 and 0 swaps the pair in
  // each frame: frame 0 takes block[1] and block[0], so the file begins 2, 1.
  const CWavChannel channels[] = {{block, 1, 2}, {block, 0, 2}};
  const std::string path = tree.Path("Pr\xC3\xA9sets \xE2\x82\xAC.wav");
  ASSERT_TRUE(WriteWavFile(path.c_str(), 44100.7, channels, 2, 4));
  const auto bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 44u + 32u);
  // The header holds a whole rate, and the fraction is cut off: rounding 44100.7 would give 44101.
  EXPECT_EQ(U32(bytes, 24), 44100u);
  float samples[8];
  std::memcpy(samples, bytes.data() + 44, sizeof(samples));
  const float expected[] = {2, 1, 4, 3, 6, 5, 8, 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(samples[i], expected[i]) << i;
}

TEST(WavFileWriter, RefusalsAndEmptyAudio) {
  TempTree tree;
  const float one[] = {0.5f};
  const CWavChannel mono[] = {{one, 0, 1}};
  EXPECT_FALSE(WriteWavFile(nullptr, 48000, mono, 1, 1));
  const std::string none = tree.Path("none.wav");
  // No channels: refused before anything is created (the header would divide by 0).
  EXPECT_FALSE(WriteWavFile(none.c_str(), 48000, mono, 0, 1));
  EXPECT_FALSE(Wexel::Platform::PathExists(none.c_str()));
  // NaN compares false with everything, so a plain "rate <= 0" test would let it through; 1e300
  // doesn't fit the 32-bit rate field.
  for (double rate : {0.0, -1.0, std::nan(""), 1e300}) {
    EXPECT_FALSE(WriteWavFile(none.c_str(), rate, mono, 1, 1)) << rate;
    EXPECT_FALSE(Wexel::Platform::PathExists(none.c_str()));
  }
  const CWavChannel missing[] = {{nullptr, 0, 1}};
  EXPECT_FALSE(WriteWavFile(none.c_str(), 48000, missing, 1, 1));
  EXPECT_FALSE(WriteWavFile(tree.Path("no/such/folder.wav").c_str(), 48000, mono, 1, 1));

  const std::string empty = tree.Path("empty.wav");
  // Zero frames also return false, but unlike the refusals above they leave a file: a bare header
  // with RIFF size 44 - 8 = 36 and a data size of 0.
  EXPECT_FALSE(WriteWavFile(empty.c_str(), 48000, mono, 1, 0));
  const auto bytes = ReadAll(empty);
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(U32(bytes, 4), 36u);
  EXPECT_EQ(U32(bytes, 40), 0u);
}

TEST(WavFileWriter, FullDiskIsReported) {
  if (!Wexel::Platform::PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::vector<float> samples(10000, 0.25f);
  const CWavChannel mono[] = {{samples.data(), 0, 1}};
  // The device opens normally and fails on writing, so the false result has to come from a checked
  // write, flush or close. The 10000 samples make 40000 bytes of audio.
  EXPECT_FALSE(WriteWavFile("/dev/full", 48000, mono, 1, static_cast<std::int64_t>(samples.size())));
}

TEST(WavFileWriter, SoxReadsTheFileBack) {
  std::string ignored;
  int exitCode = -1;
  // Only a failure to run the program skips the test; the exit code of this probe is not looked
  // at.
  if (!Wexel::Platform::RunProgram({"soxi", "-V0", "/dev/null"}, &ignored, &exitCode))
    GTEST_SKIP() << "soxi is not installed";
  TempTree tree;
  constexpr int kFrames = 4801;
  std::vector<float> left(kFrames), right(kFrames), third(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    left[i] = static_cast<float>(i % 100) / 100.0f;
    right[i] = -left[i];
    third[i] = 0.5f;
  }
  const CWavChannel channels[] = {{left.data(), 0, 1}, {right.data(), 0, 1}, {third.data(), 0, 1}};
  const std::string path = tree.Path("capture.wav");
  ASSERT_TRUE(WriteWavFile(path.c_str(), 96000.0, channels, 3, kFrames));
  struct Query {
    const char* option;
    std::string expected;
  };
  const Query queries[] = {
      {"-r", "96000\n"}, {"-c", "3\n"}, {"-s", "4801\n"}, {"-b", "32\n"}, {"-e", "Floating Point PCM\n"},
      {"-t", "wav\n"}};
  for (const Query& q : queries) {
    std::string output;
    ASSERT_TRUE(Wexel::Platform::RunProgram({"soxi", "-V1", q.option, path}, &output, &exitCode));
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_EQ(output, q.expected) << q.option;
  }
}
