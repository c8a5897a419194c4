/*
 * Checks how CVST3BusConfigurations turns a plug-in's buses, and the arrangements it accepts when
 * probed, into a list of configurations. CFakeBuses plays the plug-in: a rule given by the test
 * accepts or refuses each proposal, and an accepted one changes the channel counts that the fake
 * reports afterwards. Build does the probing, Describe renders the resulting list as short
 * strings, and GetRecords gives the matching active flags and arrangements under the same index.
 * The last test runs the same checks on a real bundle.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "plugin-host/vst3/VST3BusConfigurations.h"
#include "plugin-host/vst3/VST3PluginAdapter.h"

using namespace Wexel::Audio::VST3Host;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A plug-in of declared buses that accepts the arrangements its rule accepts and then reports
// them as its buses' channel counts.
class CFakeBuses final : public IComponent, public IAudioProcessor {
 public:
  // The initial channel count is overwritten by each accepted arrangement. With infoFails set the
  // bus is still counted, but its details cannot be read.
  struct Bus {
    const char* name;
    int32 channels;
    bool defaultActive;
    bool infoFails = false;
  };
  using Rule =
      std::function<bool(const std::vector<SpeakerArrangement>&, const std::vector<SpeakerArrangement>&)>;
  CFakeBuses(std::vector<Bus> inputs, std::vector<Bus> outputs, Rule rule)
      : m_buses{std::move(inputs), std::move(outputs)}, m_rule(std::move(rule)) {}

  // Refuses every interface, so the code under test has to work with the component and processor
  // references handed to Build.
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  // The count is fixed because the tests keep the fake on the stack; release must never delete it.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
  tresult PLUGIN_API terminate() override { return kResultOk; }
  tresult PLUGIN_API getControllerClassId(TUID) override { return kNotImplemented; }
  tresult PLUGIN_API setIoMode(IoMode) override { return kResultOk; }
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override {
    // The direction serves as array index: kInput is 0 and kOutput is 1. Media other than audio,
    // such as events, report no buses.
    return type == kAudio ? int32(m_buses[dir].size()) : 0;
  }
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) override {
    // The range check comes before the bus is looked up; a negative or too large index would read
    // outside the vector.
    if (type != kAudio || index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
    const Bus& bus = m_buses[dir][std::size_t(index)];
    if (bus.infoFails) return kResultFalse;
    info = BusInfo{};
    info.mediaType = kAudio;
    info.direction = dir;
    info.channelCount = bus.channels;
    // Copies up to the terminating zero without checking the length, so names must stay shorter
    // than the 128 characters of BusInfo's name. The cleared info already supplies the closing
    // zero.
    for (int i = 0; bus.name[i]; ++i) info.name[i] = TChar(bus.name[i]);
    info.flags = bus.defaultActive ? BusInfo::kDefaultActive : 0;
    return kResultOk;
  }
  tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
  tresult PLUGIN_API activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
  tresult PLUGIN_API setActive(TBool) override { return kResultOk; }
  tresult PLUGIN_API setState(IBStream*) override { return kResultOk; }
  tresult PLUGIN_API getState(IBStream*) override { return kResultOk; }

  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) override {
    // Counted before the rule is asked, so refused proposals are included and a test can tell how
    // many candidates were tried.
    ++calls;
    std::vector<SpeakerArrangement> in(inputs, inputs + numIns), out(outputs, outputs + numOuts);
    // A refusal returns before any bus changes, so the fake keeps the counts of the last accepted
    // proposal.
    if (!m_rule(in, out)) return kResultFalse;
    // An arrangement has one bit per speaker, so its number of set bits is its channel count: 0x3
    // gives 2, and 0 gives 0 for an absent bus. The proposal must not hold more entries than there
    // are buses, since the index is not checked.
    for (int32 i = 0; i < numIns; ++i)
      m_buses[kInput][std::size_t(i)].channels = std::popcount(in[std::size_t(i)]);
    for (int32 i = 0; i < numOuts; ++i)
      m_buses[kOutput][std::size_t(i)].channels = std::popcount(out[std::size_t(i)]);
    return kResultOk;
  }
  // Always fails, so the counts in getBusInfo are the one place where this plug-in shows its
  // current layout.
  tresult PLUGIN_API getBusArrangement(BusDirection, int32, SpeakerArrangement&) override {
    return kResultFalse;
  }
  tresult PLUGIN_API canProcessSampleSize(int32) override { return kResultOk; }
  uint32 PLUGIN_API getLatencySamples() override { return 0; }
  tresult PLUGIN_API setupProcessing(ProcessSetup&) override { return kResultOk; }
  tresult PLUGIN_API setProcessing(TBool) override { return kResultOk; }
  tresult PLUGIN_API process(ProcessData&) override { return kResultOk; }
  uint32 PLUGIN_API getTailSamples() override { return 0; }

  int calls = 0;

 private:
  std::vector<Bus> m_buses[2];
  Rule m_rule;
};

// Each configuration as "in-bus channels,.../out-bus channels,...".
std::vector<std::string> Describe(const CVST3BusConfigurations& configurations) {
  std::vector<std::string> out;
  const auto& list = configurations.GetProcessInfo().GetIOConfigurations();
  for (int c = 0; c < list.GetCount(); ++c) {
    std::string text;
    for (const auto* buses : {&list.GetAt(c).GetInputBuses(), &list.GetAt(c).GetOutputBuses()}) {
      // The slash goes in ahead of the outputs only if some input was written: a mono main and a
      // stereo side chain into stereo read "1,2/2", while a configuration without input buses
      // would read just "2".
      if (!text.empty()) text += "/";
      for (int b = 0; b < buses->GetCount(); ++b)
        text += (b ? "," : "") + std::to_string(buses->GetAt(b).GetChannelCount());
    }
    out.push_back(text);
  }
  return out;
}

// One bit set and two bits set, so counting bits yields 1 and 2 channels.
const SpeakerArrangement kMono = 0x80000, kStereo = 0x3;

}  // namespace

TEST(VST3BusConfigurationsTest, AStereoOnlyPluginHasTheDefaultConfigurationOnly) {
  CFakeBuses plugin({{"In", 2, true}}, {{"Out", 2, true}}, [](const auto& in, const auto& out) {
    return in == std::vector<SpeakerArrangement>{kStereo} && out == std::vector<SpeakerArrangement>{kStereo};
  });
  CVST3BusConfigurations configurations;
  configurations.Build(plugin, plugin);
  // The probe that the rule accepts equals the default, so it must not appear a second time.
  EXPECT_EQ(Describe(configurations), std::vector<std::string>{"2/2"});
  ASSERT_EQ(configurations.GetRecords().size(), 1u);
  // Flags and arrangements are flat lists with the input buses first and the outputs after them;
  // here entry 0 is the input and entry 1 the output.
  EXPECT_EQ(configurations.GetRecords()[0].active, (std::vector<std::uint8_t>{1, 1}));
  EXPECT_EQ(configurations.GetRecords()[0].arrangements, (std::vector<SpeakerArrangement>{kStereo, kStereo}));
  EXPECT_EQ(plugin.calls, 64);  // 8 x 8 candidates, one bus each way
  EXPECT_EQ(configurations.GetProcessInfo().GetDefaultIOConfigurationIndex(), 0);
}

TEST(VST3BusConfigurationsTest, ASideChainThatMayBeLeftOutGivesBothKindsOfConfiguration) {
  // Main mono or stereo, side chain mono, stereo or absent, stereo output.
  auto rule = [](const std::vector<SpeakerArrangement>& in, const std::vector<SpeakerArrangement>& out) {
    // A zero arrangement means no speakers, so accepting 0 for in[1] is what lets the side chain
    // be left out.
    return (in[0] == kMono || in[0] == kStereo) && (in[1] == 0 || in[1] == kMono || in[1] == kStereo) &&
           out[0] == kStereo;
  };
  CFakeBuses plugin({{"Main", 2, true}, {"Side", 2, false}}, {{"Out", 2, true}}, rule);
  CVST3BusConfigurations configurations;
  configurations.Build(plugin, plugin);
  // The default comes first, then mono main alone; stereo main alone would repeat the default and
  // is absent. Two mains times two side chains give the other four, with the main varying fastest:
  // 1 + 1 + 4 = 6.
  EXPECT_EQ(Describe(configurations),
            (std::vector<std::string>{"2/2", "1/2", "1,1/2", "2,1/2", "1,2/2", "2,2/2"}));
  const auto& records = configurations.GetRecords();
  ASSERT_EQ(records.size(), 6u);
  // The default leaves the side chain inactive; the main-alone probe sets it to none.
  EXPECT_EQ(records[0].active, (std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_EQ(records[1].active, (std::vector<std::uint8_t>{1, 0, 1}));
  // The side chain that was left out keeps its place as a 0, so the output stays at index 2 in
  // every record of this plug-in.
  EXPECT_EQ(records[1].arrangements, (std::vector<SpeakerArrangement>{kMono, 0, kStereo}));
  EXPECT_EQ(records[2].active, (std::vector<std::uint8_t>{1, 1, 1}));
  EXPECT_EQ(records[2].arrangements, (std::vector<SpeakerArrangement>{kMono, kMono, kStereo}));
  // These are the buses the plug-in has, not those in use: the default lists one input bus, yet
  // the count is 2.
  EXPECT_EQ(configurations.GetInputBusCount(), 2);
  EXPECT_EQ(configurations.GetOutputBusCount(), 1);
}

TEST(VST3BusConfigurationsTest, RefusedCandidatesAndFailedBusInfoAddNothing) {
  // The second input claims to be active by default, but its fourth value makes its info fail, and
  // that must win. The rule refuses everything, so no probe can add to the default.
  CFakeBuses plugin({{"Main", 2, true}, {"Broken", 2, true, true}}, {{"Out", 2, true}},
                    [](const auto&, const auto&) { return false; });
  CVST3BusConfigurations configurations;
  configurations.Build(plugin, plugin);
  // The failed bus is inactive and does not lengthen the default's list.
  EXPECT_EQ(Describe(configurations), std::vector<std::string>{"2/2"});
  ASSERT_EQ(configurations.GetRecords().size(), 1u);
  EXPECT_EQ(configurations.GetRecords()[0].active, (std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_EQ(configurations.GetRecords()[0].arrangements,
            (std::vector<SpeakerArrangement>{kStereo, 0, kStereo}));
}

TEST(VST3BusConfigurationsTest, TheProductsBundleListsItsConfigurations) {
  const FUID productClass(0xC2A16E1D, 0x984C404B, 0xA03AC12B, 0xBB1C4C87);
  auto adapter = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, productClass);
  ASSERT_TRUE(adapter);
  const CVST3BusConfigurations& configurations = adapter->AudioProcessor().Configurations();
  const auto described = Describe(configurations);
  // Records and configurations are matched by index in the loop below, so their numbers must agree
  // before either is used.
  ASSERT_EQ(configurations.GetRecords().size(), described.size());
  ASSERT_FALSE(described.empty());
  EXPECT_EQ(described[0], "2/2");
  // It takes a mono or a stereo input into its stereo output.
  EXPECT_NE(std::find(described.begin() + 1, described.end(), "1/2"), described.end());
  // The search starts after entry 0; the default is already known to be "2/2" and would otherwise
  // satisfy this without any probe having succeeded.
  EXPECT_NE(std::find(described.begin() + 1, described.end(), "2/2"), described.end());
  // Every probed record sets up the channels its configuration lists.
  const auto& list = configurations.GetProcessInfo().GetIOConfigurations();
  for (std::size_t c = 1; c < described.size(); ++c) {
    const auto& record = configurations.GetRecords()[c];
    // One input and one output bus are expected. This stops the test before entries 0 and 1 are
    // read from a shorter list.
    ASSERT_EQ(record.arrangements.size(), 2u);
    // For "1/2" the input arrangement must have one bit set and the output two, matching the
    // channels listed in each direction.
    EXPECT_EQ(std::popcount(record.arrangements[0]), list.GetAt(int(c)).GetInputs().GetCount())
        << described[c];
    EXPECT_EQ(std::popcount(record.arrangements[1]), list.GetAt(int(c)).GetOutputs().GetCount())
        << described[c];
  }
}
