/*
 * Checks how an I/O configuration lays its channels out in buses, and how a process info chooses
 * among several such configurations. Buses are either given by the caller or added to cover all
 * channels of a side, and the bus layout then decides side-chain detection, validity and matching.
 * A process info built from a list takes its channel counts from the list but has no input buses
 * until it adopts the widest ones. The selection tests work with indices into that list, where -1
 * means that nothing fits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/dsp/IOConfiguration.h"

using namespace Wexel::Audio::DSP;

namespace {

// A configuration without buses (constructor 3 with no buses still adds the
// covering ones, so remove them).
CIOConfiguration NoBuses(int inputs, int outputs) {
  CIOConfiguration c(inputs, outputs, "x");
  // Dropping the buses leaves the channel counts as they were, so the validity check has the bare
  // channels to judge.
  c.GetInputBusList().SetCount(0);
  c.GetOutputBusList().SetCount(0);
  return c;
}

CIOConfiguration WithSideChain(int main, int side, int outputs) {
  CBusInfo buses[2] = {CBusInfo("Main", main), CBusInfo("Side Chain", side)};
  // The input count is the sum of both buses, so they cover the inputs exactly. No output bus is
  // given, which makes the constructor add a covering one.
  return CIOConfiguration(main + side, outputs, "sc", nullptr, nullptr, 2, 0, buses, nullptr);
}

}  // namespace

TEST(IOConfiguration, CoveringBuses) {
  CIOConfiguration c(1, 2, "MISO");
  EXPECT_STREQ(c.GetName(), "MISO");
  ASSERT_EQ(c.GetInputBuses().GetCount(), 1);
  EXPECT_STREQ(c.GetInputBuses().GetAt(0).GetName(), "Input");
  EXPECT_EQ(c.GetInputBuses().GetAt(0).GetChannelCount(), 1);
  EXPECT_STREQ(c.GetOutputBuses().GetAt(0).GetName(), "Output");
  EXPECT_EQ(c.GetOutputBuses().GetAt(0).GetChannelCount(), 2);
  EXPECT_STREQ(c.GetInputs().GetAt(0).GetName(), "In");
  EXPECT_STREQ(c.GetOutputs().GetAt(1).GetName(), "Out");

  CIOConfiguration generator(0, 2, "gen");
  // With no input channels there is nothing to cover, so the bus is left out rather than made with
  // zero channels.
  EXPECT_EQ(generator.GetInputBuses().GetCount(), 0);
  EXPECT_EQ(ConnectedInputsCount(generator), 0);
  EXPECT_EQ(ConnectedOutputsCount(generator), 1);
}

TEST(IOConfiguration, GivenBusesAreChained) {
  // The 5 and 9 are first channels that the constructor replaces: buses are laid end to end, so
  // the starts become 0 and 0 + 2 = 2.
  CBusInfo buses[2] = {CBusInfo("Main", 2, 5), CBusInfo("Side Chain", 1, 9)};
  CInputInfo names[3];
  names[2].SetName("Key");
  CIOConfiguration c(3, 2, "sc", names, nullptr, 2, 0, buses, nullptr);
  EXPECT_EQ(c.GetInputBuses().GetAt(0).GetFirstChannel(), 0);
  EXPECT_EQ(c.GetInputBuses().GetAt(1).GetFirstChannel(), 2);
  EXPECT_STREQ(c.GetInputBuses().GetAt(1).GetName(), "Side Chain");
  EXPECT_STREQ(c.GetInputs().GetAt(2).GetName(), "Key");
  ASSERT_EQ(c.GetOutputBuses().GetCount(), 1);
  EXPECT_EQ(c.GetOutputBuses().GetAt(0).GetChannelCount(), 2);
  // The count is of buses, not channels: three input channels in two buses give 2.
  EXPECT_EQ(ConnectedInputsCount(c), 2);
  EXPECT_TRUE(HasSideChainInput(c));

  CIOConfiguration copy(c);
  EXPECT_EQ(copy.GetInputBuses().GetAt(1).GetFirstChannel(), 2);
  CIOConfiguration assigned;
  assigned = c;
  EXPECT_STREQ(assigned.GetName(), "sc");
  EXPECT_EQ(assigned.GetInputs().GetCount(), 3);
}

TEST(IOConfiguration, ResolveChannelCountPair) {
  struct Case {
    int in, out, wantIn, wantOut;
  };
  // A count of 0 takes the other side's value, two zeros become stereo, and two non-zero counts
  // pass unchanged even when they differ.
  for (Case c : {Case{0, 2, 2, 2}, {1, 0, 1, 1}, {0, 0, 2, 2}, {4, 2, 4, 2}}) {
    int in = c.in, out = c.out;
    ResolveChannelCountPair(in, out);
    EXPECT_EQ(in, c.wantIn);
    EXPECT_EQ(out, c.wantOut);
  }
  int in = 0, out = 0;
  // The configuration has 0 inputs and 6 outputs, so the same rule fills the input side with 6.
  ResolveMainChannelCounts(CIOConfiguration(0, 6, "x"), in, out);
  EXPECT_EQ(in, 6);
}

TEST(ProcessInfo, MainConfigurationOfAList) {
  CIOConfiguration list[3] = {CIOConfiguration(1, 2, "MISO"), CIOConfiguration(2, 2, "SISO/DISO"),
                              CIOConfiguration(4, 2, "QISO")};
  CProcessInfo info(3, list, 1);
  EXPECT_STREQ(info.GetName(), "Main");
  // The main configuration's 4 inputs equal the widest entry of the list, not the default entry at
  // index 1, which has 2.
  EXPECT_EQ(info.GetInputs().GetCount(), 4);
  EXPECT_EQ(info.GetOutputs().GetCount(), 2);
  EXPECT_EQ(info.GetInputBuses().GetCount(), 0);
  EXPECT_EQ(info.GetDefaultIOConfigurationIndex(), 1);
  EXPECT_EQ(GetIOConfigurationsCount(info), 3);
  EXPECT_STREQ(GetIOConfigurationAt(info, 2)->GetName(), "QISO");
  EXPECT_EQ(GetIOConfigurationAt(info, 3), nullptr);

  CProcessInfo single(2, 2);
  EXPECT_EQ(GetIOConfigurationsCount(single), 1);
  // Without a list the process info is its own single configuration. The pointer refers to the
  // object itself and is valid just as long as it.
  EXPECT_EQ(GetIOConfigurationAt(single, 0), &single);
  EXPECT_EQ(single.GetInputBuses().GetCount(), 1);
  EXPECT_FALSE(ProcessInfoHasSideChainInput(single));
}

TEST(ProcessInfo, AdoptWidestBuses) {
  {
    CIOConfiguration list[2] = {CIOConfiguration(2, 2, "a"), CIOConfiguration(4, 2, "b")};
    CProcessInfo info(2, list, -1);
    info.AdoptWidestBuses();
    ASSERT_EQ(info.GetInputBuses().GetCount(), 1);
    // Both entries have one input bus, so the channel count decides and 4 beats 2.
    EXPECT_EQ(info.GetInputBuses().GetAt(0).GetChannelCount(), 4);
  }
  {
    CIOConfiguration list[2] = {WithSideChain(1, 1, 2), CIOConfiguration(6, 2, "wide")};
    CProcessInfo info(2, list, -1);
    info.AdoptWidestBuses();
    EXPECT_EQ(info.GetInputBuses().GetCount(), 2);  // two buses beat more channels
    EXPECT_EQ(GetMaxInputBusCount(info), 2);
    EXPECT_EQ(GetMaxOutputBusCount(info), 1);
    EXPECT_TRUE(ProcessInfoHasSideChainInput(info));
  }
  {
    CIOConfiguration first(2, 2, "first"), second(2, 2, "second");
    // The names tell which entry's buses were adopted, since the two are alike in their counts.
    // They have to be set before the list copies the configurations.
    first.GetInputBusList().GetStorage()[0].SetName("A");
    second.GetInputBusList().GetStorage()[0].SetName("B");
    CIOConfiguration list[2] = {first, second};
    CProcessInfo info(2, list, -1);
    info.AdoptWidestBuses();
    EXPECT_STREQ(info.GetInputBuses().GetAt(0).GetName(), "A");  // ties keep the first
  }
  CProcessInfo empty;
  // With no list there is nothing to adopt, and the call leaves the buses empty.
  empty.AdoptWidestBuses();
  EXPECT_EQ(empty.GetInputBuses().GetCount(), 0);
}

TEST(ProcessInfo, Validity) {
  // Without buses the limit applies to the channel count of the side: 8 passes and 9 does not.
  EXPECT_TRUE(IsValidIOConfiguration(NoBuses(8, 2)));
  EXPECT_FALSE(IsValidIOConfiguration(NoBuses(9, 2)));
  // With buses the limit applies to a single bus and is 9, so 9 + 9 = 18 channels pass while one
  // bus of 10 fails. A bus of 0 channels fails too.
  CBusInfo nine[2] = {CBusInfo("a", 9), CBusInfo("b", 9)};
  EXPECT_TRUE(IsValidIOConfiguration(CIOConfiguration(18, 2, "n", nullptr, nullptr, 2, 0, nine, nullptr)));
  CBusInfo zero[1] = {CBusInfo("a", 0)};
  EXPECT_FALSE(IsValidIOConfiguration(CIOConfiguration(2, 2, "z", nullptr, nullptr, 1, 0, zero, nullptr)));
  CBusInfo ten[1] = {CBusInfo("a", 10)};
  EXPECT_FALSE(IsValidIOConfiguration(CIOConfiguration(10, 2, "t", nullptr, nullptr, 1, 0, ten, nullptr)));
}

TEST(ProcessInfo, DistinctConfigurations) {
  CIOConfiguration list[4] = {CIOConfiguration(1, 2, "a"), CIOConfiguration(2, 2, "b"),
                              WithSideChain(2, 1, 2), CIOConfiguration(4, 2, "d")};
  CProcessInfo info(4, list, -1);
  // Entries 1 and 2 both have 2 channels in their first input bus and 2 outputs, so they count as
  // one, and the entry with the side chain stands for both.
  EXPECT_EQ(ListDistinctIOConfigurations(info), (std::vector<std::int32_t>{0, 2, 3}));
  CIOConfiguration unsorted[3] = {CIOConfiguration(4, 2, "a"), CIOConfiguration(1, 2, "b"), NoBuses(9, 2)};
  CProcessInfo other(3, unsorted, -1);
  // The result is ordered by input width, so the entry with 1 input comes before the one with 4.
  // Index 2 is missing because 9 channels without buses are not valid.
  EXPECT_EQ(ListDistinctIOConfigurations(other), (std::vector<std::int32_t>{1, 0}));
  CProcessInfo none;
  // Index 0 is returned even without a list; it stands for the process info itself.
  EXPECT_EQ(ListDistinctIOConfigurations(none), (std::vector<std::int32_t>{0}));
}

TEST(ProcessInfo, FindBestConfiguration) {
  struct Case {
    std::vector<std::pair<int, int>> list;
    int in, out, want;
  };
  // For 2 in and 2 out an exact match wins over a wider entry. Without one, 4 inputs are taken
  // with 2 to spare, while 1 input is too few and gives -1 if nothing else is listed. A request of
  // -1 ends at the 4-input entry, and an empty list gives -1.
  for (const Case& c : {Case{{{1, 2}, {4, 2}, {2, 2}}, 2, 2, 2}, Case{{{1, 2}, {4, 2}}, 2, 2, 1},
                        Case{{{1, 2}}, 2, 2, -1}, Case{{{1, 2}, {4, 2}}, -1, -1, 1}, Case{{}, 2, 2, -1}}) {
    std::vector<CIOConfiguration> configurations;
    for (auto [in, out] : c.list) configurations.emplace_back(in, out, "c");
    CProcessInfo info(int(configurations.size()), configurations.data(), -1);
    // A main configuration of 4 in, 2 out, so that requests are not capped below them.
    info.GetInputList().SetCount(4);
    info.GetOutputList().SetCount(2);
    EXPECT_EQ(FindBestIOConfiguration(info, c.in, c.out, 0, 0), c.want) << c.list.size();
  }
  // Equal channel surplus: fewer bus differences win, never a new bus shortfall.
  CIOConfiguration list[3] = {CIOConfiguration(4, 2, "plain"), WithSideChain(3, 1, 2),
                              WithSideChain(2, 2, 2)};
  CProcessInfo info(3, list, -1);
  // All three entries have 4 inputs, a surplus of 2. The plain one lacks the second input bus
  // asked for, so the choice is between 3 + 1 and 2 + 2.
  EXPECT_EQ(FindBestIOConfiguration(info, 2, 2, 2, 1), 2);  // the side chain of 2 + 2 matches the first bus
  // A request for 3 matches the main bus of the 3 + 1 entry.
  EXPECT_EQ(FindBestIOConfiguration(info, 3, 2, 2, 1), 1);
}
