// The configuration an instance runs for the host's channel counts, and its set-up channels.
#include <gtest/gtest.h>

#include <vector>

#include "adapters/aax/AAXConfiguration.h"

namespace {

using namespace WexelExt::AAXPlugin;
using namespace Wexel::Audio::DSP;

TEST(AAXConfiguration, TheFirstConfigurationMatchingTheHostsCountsWins) {
  const CBusInfo sideInputs[] = {CBusInfo("Main", 2), CBusInfo("Side", 1)};
  std::vector<CIOConfiguration> list;
  list.emplace_back(1, 2, "MISO");
  list.emplace_back(2, 2, "SISO");
  list.emplace_back(3, 2, "SC", nullptr, nullptr, 2, 0, sideInputs, nullptr);
  list.emplace_back(4, 2, "QISO");
  const CProcessInfo info(std::int32_t(list.size()), list.data(), 1);
  struct Case {
    std::int32_t inputs, outputs, index;
  };
  // The side-chain configuration's main bus has two channels: it shares the pair (2, 2) with
  // SISO, and the distinct list prefers the side chain.
  const Case cases[] = {{1, 2, 0}, {2, 2, 2}, {4, 2, 3}, {3, 2, -1}, {2, 1, -1}, {0, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(ChooseAAXConfiguration(info, c.inputs, c.outputs), c.index) << c.inputs << "x" << c.outputs;
  // Without configurations there is nothing to choose, whatever the host's counts.
  const CProcessInfo none(2, 2);
  EXPECT_EQ(ChooseAAXConfiguration(none, 2, 2), -1);
}

TEST(AAXConfiguration, SetupChannelsCountOutputBusesAndTheFirstTwoInputBuses) {
  const CBusInfo inputs[] = {CBusInfo("Main", 2), CBusInfo("Side", 1), CBusInfo("Extra", 4)};
  const CBusInfo outputs[] = {CBusInfo("Out", 2), CBusInfo("Aux", 2)};
  const CIOConfiguration buses(7, 4, "buses", nullptr, nullptr, 3, 2, inputs, outputs);
  const CAAXSetupChannels withBuses = GetAAXSetupChannels(buses, 9);
  EXPECT_EQ(withBuses.inputs, 3);
  EXPECT_EQ(withBuses.outputs, 4);
  CIOConfiguration plain(1, 2, "plain");
  plain.GetInputBusList().SetCount(0);
  plain.GetOutputBusList().SetCount(0);
  const CAAXSetupChannels withoutBuses = GetAAXSetupChannels(plain, 5);
  EXPECT_EQ(withoutBuses.inputs, 5);
  EXPECT_EQ(withoutBuses.outputs, 2);
}

}  // namespace
