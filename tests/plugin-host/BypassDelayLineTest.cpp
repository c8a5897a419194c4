// The bypass delay line against hand-worked sequences: delays across blocks, the history kept
// while the plug-in processes, ring sizes, and outputs without an input.
#include <gtest/gtest.h>

#include <vector>

#include "audio/dsp/AudioStream.h"
#include "plugin-host/BypassDelayLine.h"
#include "tests/plugin-host/HostBlock.h"

namespace {

using Wexel::Audio::CBypassDelayLine;
using Wexel::Audio::DSP::CAudioStream;
using Wexel::Audio::DSP::CAudioStreams;

using HostTest::Block;

// Small whole-number sequences go through a delay line, so the expected outputs can be counted by
// hand. Each call of Pass is one block as long as its input, and the line carries its history from
// call to call. Setup comes first, then SetDelay, then blocks. Outputs start at -1, which no
// expected result contains.
std::vector<float> Pass(CBypassDelayLine& line, std::vector<float> input, bool write = false) {
  std::vector<std::vector<float>> in{input}, out{std::vector<float>(input.size(), -1.0f)};
  Block block(in, out, int(input.size()));
  if (write)
    line.Write(block.data);
  else
    line.Process(block.data);
  return out[0];
}

TEST(BypassDelayLine, DelaysAcrossBlocks) {
  struct Case {
    int delay;
    std::vector<float> first, second;
  };
  // With delay 3 the first block ends in 1, 2, and the second begins with the 3, 4, 5 still held.
  // Delay 8 is longer than a block: five zeros, then three more, then 1, 2.
  const Case cases[] = {{0, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
                        {3, {0, 0, 0, 1, 2}, {3, 4, 5, 1, 2}},
                        {1, {0, 1, 2, 3, 4}, {5, 1, 2, 3, 4}},
                        {8, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 2}}};
  for (const Case& c : cases) {
    CBypassDelayLine line(1);
    line.Setup(c.delay, 1);
    line.SetDelay(c.delay);
    EXPECT_EQ(Pass(line, {1, 2, 3, 4, 5}), c.first) << "delay " << c.delay;
    EXPECT_EQ(Pass(line, {1, 2, 3, 4, 5}), c.second) << "delay " << c.delay;
  }
}

TEST(BypassDelayLine, HistoryWrittenWhileProcessingIsUsedWithoutAGap) {
  CBypassDelayLine line(1);
  line.Setup(4, 1);
  line.SetDelay(4);
  Pass(line, {1, 2, 3}, true);
  Pass(line, {4, 5, 6}, true);
  // Six samples are already stored, so four places before 7 is 3; a line that started empty here
  // would give zeros.
  EXPECT_EQ(Pass(line, {7, 8, 9}), (std::vector<float>{3, 4, 5}));
}

TEST(BypassDelayLine, RingsArePowersOfTwo) {
  // The smallest power of two that holds the delay, and at least 2: 4 stays 4, while 5 goes up to
  // 8.
  const std::pair<int, int> cases[] = {{1, 2}, {4, 4}, {5, 8}, {1000, 1024}};
  for (const auto& [delay, capacity] : cases) {
    CBypassDelayLine line(2);
    line.Setup(delay, -1);
    EXPECT_EQ(line.GetCapacity(0), capacity) << delay;
    EXPECT_EQ(line.GetCapacity(1), capacity) << delay;
  }
}

TEST(BypassDelayLine, OutputsWithoutInputAreSilentAndOthersUntouched) {
  CBypassDelayLine line(2);
  line.Setup(2, 2);
  line.SetDelay(2);
  std::vector<std::vector<float>> in{{1, 2, 3}}, out{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
  Block block(in, out, 3);
  line.Process(block.data);
  EXPECT_EQ(out[0], (std::vector<float>{0, 0, 1}));
  // The silent flag of the stream is checked here, not its samples.
  EXPECT_TRUE(block.outs[1].IsSilent()) << "a channel without input";
  EXPECT_FALSE(block.outs[2].IsSilent()) << "beyond the channels: not touched";
  EXPECT_EQ(out[2], (std::vector<float>{9, 9, 9}));
}

TEST(BypassDelayLine, WithoutInputsTheDelayedSamplesStillComeOut) {
  CBypassDelayLine line(1);
  line.Setup(2, 1);
  line.SetDelay(2);
  Pass(line, {1, 2, 3});
  std::vector<std::vector<float>> out{{9, 9, 9}};
  std::vector<std::vector<float>> none;
  Block block(none, out, 3);
  block.data.inputs = nullptr;
  line.Process(block.data);
  // The held 2 and 3 come out first; the third value is this block's own first input, which counts
  // as zero when there are no inputs.
  EXPECT_EQ(out[0], (std::vector<float>{2, 3, 0}));
}

}  // namespace
