// The silence test at 1e-10 and the host outputs a block leaves to the adapter.
#include <gtest/gtest.h>

#include <vector>

#include "adapters/aax/AAXBlockSignals.h"

namespace {

using namespace WexelExt::AAXPlugin;

TEST(AAXBlockSignals, SilenceIsAtMostOneTenBillionth) {
  std::vector<float> a(64, 0.0f), b(64, 0.0f), side(64, 0.0f);
  const float* inputs[] = {a.data(), b.data(), side.data()};
  EXPECT_TRUE(IsSilentAAXInput(inputs, 2, 0, 64));
  struct Case {
    std::vector<float>* channel;
    float sample;
    std::int32_t sideChainIndex;
    bool silent;
  };
  const Case cases[] = {
      {&b, 1e-10f * 0.99f, 0, true}, {&b, -2e-10f, 0, false},  {&a, 1e-9f, 0, false},
      {&side, 1e-3f, 0, true},  // the side chain counts only when its index is given
      {&side, 1e-3f, 2, false},      {&side, 5e-11f, 2, true},
  };
  for (const Case& c : cases) {
    std::fill(a.begin(), a.end(), 0.0f);
    std::fill(b.begin(), b.end(), 0.0f);
    std::fill(side.begin(), side.end(), 0.0f);
    (*c.channel)[63] = c.sample;
    EXPECT_EQ(IsSilentAAXInput(inputs, 2, c.sideChainIndex, 64), c.silent)
        << c.sample << " " << c.sideChainIndex;
  }
  // Channels beyond the first n are not looked at.
  a[10] = 1.0f;
  EXPECT_TRUE(IsSilentAAXInput(inputs + 1, 1, 0, 64));
}

TEST(AAXBlockSignals, UnwrittenOutputsAreZeroedOrTheInputsPassThrough) {
  std::vector<float> in0(8, 0.5f), in1(8, -0.25f);
  std::vector<std::vector<float>> out(3, std::vector<float>(8, 9.0f));
  const float* inputs[] = {in0.data(), in1.data()};
  float* outputs[] = {out[0].data(), out[1].data(), out[2].data()};
  // Two outputs written by the filter, three prepared: only the third is cleared.
  FillUnwrittenAAXOutputs(outputs, inputs, 2, 2, 3, 8);
  EXPECT_EQ(out[0], std::vector<float>(8, 9.0f));
  EXPECT_EQ(out[1], std::vector<float>(8, 9.0f));
  EXPECT_EQ(out[2], std::vector<float>(8, 0.0f));
  // No outputs in the configuration: inputs pass through, zeros past the host's inputs.
  for (auto& channel : out) std::fill(channel.begin(), channel.end(), 9.0f);
  FillUnwrittenAAXOutputs(outputs, inputs, 2, 0, 3, 8);
  EXPECT_EQ(out[0], in0);
  EXPECT_EQ(out[1], in1);
  EXPECT_EQ(out[2], std::vector<float>(8, 0.0f));
}

}  // namespace
