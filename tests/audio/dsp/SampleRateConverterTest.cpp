/*
 * Checks a block-wise sample rate converter built on libsamplerate. A converter keeps its filter
 * state from block to block, so the tests feed one object a run of blocks and compare the output
 * with direct library calls or follow an impulse through it. The other tests cover the number of
 * output frames offered for a ratio, the bounds of the output stream, refused input and the
 * reported latency.
 */
#include <gtest/gtest.h>

#include <samplerate.h>

#include <cmath>
#include <vector>

#include "audio/dsp/SampleRateConverter.h"
#include "testing/AllocCounter.h"

using namespace Wexel::Audio::DSP;

namespace {

std::vector<float> Sine(int n, double frequency) {
  std::vector<float> x(static_cast<std::size_t>(n));
  // The frequency is in cycles per sample, not in hertz: 0.01 gives a period of 100 samples.
  for (int i = 0; i < n; ++i) x[i] = float(std::sin(2.0 * M_PI * frequency * i));
  return x;
}

}  // namespace

TEST(SampleRateConverter, QualityMapsToConverterType) {
  EXPECT_EQ(CSampleRateConverter::ConverterType(0), SRC_SINC_FASTEST);
  EXPECT_EQ(CSampleRateConverter::ConverterType(2), SRC_SINC_BEST_QUALITY);
  // 0 and 2 pick the fastest and the best converter; other values, even negative ones, fall back
  // to medium.
  EXPECT_EQ(CSampleRateConverter::ConverterType(1), SRC_SINC_MEDIUM_QUALITY);
  EXPECT_EQ(CSampleRateConverter::ConverterType(-5), SRC_SINC_MEDIUM_QUALITY);
}

// Block by block, the wrapper gives what direct libsamplerate calls with the same
// frame counts give.
TEST(SampleRateConverter, MatchesDirectCalls) {
  for (double ratio : {2.0, 0.5, 1.5, 44100.0 / 48000.0}) {
    // An odd block length makes the output length fractional: 101 * 1.5 = 151.5, so the number of
    // frames produced can differ between blocks.
    const int block = 101;
    const int blocks = 20;
    const auto left = Sine(block * blocks, 0.01);
    const auto right = Sine(block * blocks, 0.037);
    CSampleRateConverter converter(2, 1);
    ASSERT_TRUE(converter.IsValid());
    int error = 0;
    // The direct converter has one channel and the medium type, which is what quality 1 selects in
    // the wrapper. Both are made once per ratio because their state has to carry over the blocks.
    SRC_STATE* direct = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error);
    ASSERT_NE(direct, nullptr);
    const int capacity = int(std::ceil(block * ratio));
    std::vector<float> outLeft(capacity), outRight(capacity), outDirect(capacity);
    for (int b = 0; b < blocks; ++b) {
      // The stream type takes a pointer to writable samples, hence the cast of the constant input.
      CAudioStream in[2] = {CAudioStream(const_cast<float*>(left.data()) + b * block, block),
                            CAudioStream(const_cast<float*>(right.data()) + b * block, block)};
      CAudioStream out[2] = {CAudioStream(outLeft.data(), capacity), CAudioStream(outRight.data(), capacity)};
      CAudioStreams inputs(2, in), outputs(2, out);
      std::int32_t produced;
      {
        TestKit::AllocationScope scope;
        produced = converter.Process(inputs, outputs, block, ratio);
        EXPECT_EQ(scope.Count(), 0u);
      }
      // The zeroed structure leaves the end-of-input flag at 0, telling the library that more
      // blocks follow.
      SRC_DATA data{};
      data.data_in = right.data() + b * block;
      data.data_out = outDirect.data();
      data.input_frames = block;
      data.output_frames = capacity;
      data.src_ratio = ratio;
      ASSERT_EQ(src_process(direct, &data), 0);
      // Frame counts are compared first because they bound the sample loop. Samples must be
      // exactly equal, and the right channel shows that the second channel has a state of its own.
      ASSERT_EQ(produced, data.output_frames_gen) << ratio << " block " << b;
      for (int i = 0; i < produced; ++i)
        ASSERT_EQ(outRight[i], outDirect[i]) << ratio << " " << b << " " << i;
    }
    src_delete(direct);
  }
}

TEST(SampleRateConverter, OfferedOutputFrames) {
  EXPECT_EQ(CSampleRateConverter::OutputFramesFor(100, 2.0), 200);
  // The offer is rounded up, 151.5 to 152, so that a fractional frame still has room.
  EXPECT_EQ(CSampleRateConverter::OutputFramesFor(101, 1.5), 152);
  EXPECT_EQ(CSampleRateConverter::OutputFramesFor(100, 0.5), 50);
  // 2^30 * 256 = 2^38 does not fit 32 bits, so the result stops at the largest value instead of
  // wrapping to a negative or small one.
  EXPECT_EQ(CSampleRateConverter::OutputFramesFor(1 << 30, 256.0), 2147483647);
}

TEST(SampleRateConverter, OutputLimitedToStreamAndStrideChecked) {
  CSampleRateConverter converter(1, 0);
  auto input = Sine(1000, 0.01);
  // The extra element is a guard: it keeps its -7 as long as no write passes the 64 frames of the
  // stream.
  std::vector<float> output(64 + 1, -7.0f);
  CAudioStream in(input.data(), 1000);
  CAudioStream out(output.data(), 64);
  CAudioStreams inputs(1, &in), outputs(1, &out);
  // Ratio 2 would offer 2000 frames; the stream holds 64.
  for (int i = 0; i < 10; ++i) EXPECT_LE(converter.Process(inputs, outputs, 1000, 2.0), 64);
  EXPECT_EQ(output[64], -7.0f);

  std::vector<float> interleaved(200);
  // A stride of 2 spreads 100 frames over 200 floats. Such a stream is refused with 0 frames
  // produced.
  CAudioStream strided(interleaved.data(), 100, 0, 2);
  CAudioStreams stridedOutputs(1, &strided);
  EXPECT_EQ(converter.Process(inputs, stridedOutputs, 50, 1.0), 0);
  EXPECT_EQ(converter.Process(inputs, outputs, 50, 0.0), 0);  // not a ratio
  // NaN compares false with every number, so a plain test for ratios of 0 or less would let it
  // pass.
  EXPECT_EQ(converter.Process(inputs, outputs, 50, NAN), 0);
}

// The measured latency is the delay a fixed-rate output stream shows: the
// converter holds back that many output frames, so a host that pads the missing
// frames at the front hears an impulse that many samples late.
TEST(SampleRateConverter, LatencyMatchesImpulse) {
  for (double ratio : {2.0, 0.5, 1.0, 1.5}) {
    // A separate object is measured, so the measurement cannot disturb the state of the converter
    // that gets the impulse.
    CSampleRateConverter probe(1, 1);
    const double latency = probe.GetLatency(ratio);
    ASSERT_GT(latency, 0.0) << ratio;

    CSampleRateConverter converter(1, 1);
    const int block = 64;
    const int blocks = 64;
    std::vector<float> input(block, 0.0f);
    input[0] = 1.0f;
    const int capacity = int(std::ceil(block * ratio));
    std::vector<float> output(capacity);
    std::vector<float> collected;
    for (int b = 0; b < blocks; ++b) {
      CAudioStream in(input.data(), block);
      CAudioStream out(output.data(), capacity);
      CAudioStreams inputs(1, &in), outputs(1, &out);
      const int produced = converter.Process(inputs, outputs, block, ratio);
      collected.insert(collected.end(), output.begin(), output.begin() + produced);
      // The impulse belongs to the first block alone; left in place, it would repeat every 64
      // samples.
      input[0] = 0.0f;
    }
    int peak = 0;
    for (int i = 1; i < int(collected.size()); ++i)
      if (std::fabs(collected[i]) > std::fabs(collected[peak])) peak = i;
    // Frames due minus frames delivered: at ratio 2, 64 * 64 input samples should give 8192, and
    // the shortfall is what the converter still holds.
    const double heldBack = double(block * blocks) * ratio - double(collected.size());
    // The peak is found at whole samples while the latency may be fractional, so a margin of 1.5
    // frames is allowed.
    EXPECT_NEAR(double(peak) + heldBack, latency, 1.5) << ratio;
  }
  CSampleRateConverter none(0, 1);
  EXPECT_EQ(none.GetLatency(2.0), 0.0);
  CSampleRateConverter one(1, 1);
  // An unusable ratio gives -1, which stays distinct from the true latency of 0 reported without
  // channels.
  EXPECT_EQ(one.GetLatency(-1.0), -1.0);
}
