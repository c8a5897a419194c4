/*
 * Loads a fixture plug-in through CVST3PluginAdapter and checks the chain from bundle to presets,
 * editor, bus configurations and saved state. State goes through an in-memory data object that
 * holds a version, the bypass flag and the chunks. The state tests read the gain from the
 * controller instead of the adapter's cache, which shows whether a value really reached the
 * plug-in. Return values and side effects are checked separately, since a refused state may still
 * have changed something.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "fixtures/FixturePlugin.h"
#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "serialization/MemDataObject.h"
#include "tests/plugin-host/StreamKinds.h"

using namespace Wexel::Audio::VST3Host;
using Wexel::Serialization::CMemDataObject;

namespace {

const Steinberg::FUID kFixtureClass(0x5E7A11C0, 0xF1C7A3E5, 0x0B0E5EAD, 0x64DE1A75);
const std::string kBundle = std::string(FIXTURE_DIR) + "/Fixture Delay.vst3";

std::unique_ptr<CVST3PluginAdapter> OpenFixture() {
  return CVST3PluginAdapter::Create(kBundle.c_str(), kFixtureClass);
}

double Gain(CVST3PluginAdapter& adapter) {
  return adapter.Controller()->getParamNormalized(Fixture::kGainId);
}

}  // namespace

TEST(VST3HostedPluginTest, TheFixtureBundleIsACompletePlugIn) {
  auto adapter = OpenFixture();
  ASSERT_TRUE(adapter);
  Wexel::Audio::Plugin::IAudioPlugin& plugin = *adapter;
  EXPECT_STREQ(plugin.GetProductInfo().GetName(), "Fixture Delay");
  EXPECT_EQ(plugin.GetProductInfo().GetCategory(), 8);
  EXPECT_EQ(plugin.GetAudioProcessor().GetLatency(), 64);
  EXPECT_EQ(plugin.GetAudioProcessor().GetParams().GetCount(), 3);
  EXPECT_EQ(adapter->AudioProcessor().GetBypassParamIndex(), 2);
  EXPECT_EQ(plugin.GetPresetsManager(), nullptr);
  EXPECT_NE(adapter->Handler(), nullptr);
  // Its view, for X11 embedding.
  ASSERT_NE(plugin.GetEditor(), nullptr);
  EXPECT_TRUE(plugin.GetEditor()->Open(reinterpret_cast<void*>(0x400001)));
  EXPECT_EQ(plugin.GetEditor()->GetSize().width, 320);
  plugin.GetEditor()->Close();
  // The main bus alone and with the side chain, mono and stereo.
  EXPECT_TRUE(Wexel::Audio::DSP::ProcessInfoHasSideChainInput(plugin.GetAudioProcessor().GetProcessInfo()));
  // The programs as presets; loading one reaches the parameter cache through the handler.
  ASSERT_EQ(plugin.GetPresets().GetCount(), Fixture::kPrograms);
  // Names count the programs from 1, the index from 0.
  EXPECT_STREQ(plugin.GetPresets().GetAt(3).GetName(), "Program 4");
  ASSERT_TRUE(plugin.GetPresets().GetAt(3).Load());
  EXPECT_DOUBLE_EQ(adapter->AudioProcessor().Params().GetCachedValue(1), 0.5);
}

TEST(VST3HostedPluginTest, TheFixturesConfigurationsAreTheOnesItAccepts) {
  auto adapter = OpenFixture();
  ASSERT_TRUE(adapter);
  const auto& list = adapter->GetAudioProcessor().GetProcessInfo().GetIOConfigurations();
  // A set, so the order of the adapter's list and repeated entries in it do not matter.
  std::set<std::string> described;
  for (int c = 0; c < list.GetCount(); ++c) {
    // Channel counts of the input buses, a slash, then those of the outputs: "2,1/2" is a stereo
    // main input with a mono side chain and a stereo output. The slash is added only once text has
    // content, so none comes before the inputs.
    std::string text;
    for (const auto* buses : {&list.GetAt(c).GetInputBuses(), &list.GetAt(c).GetOutputBuses()}) {
      if (!text.empty()) text += "/";
      for (int b = 0; b < buses->GetCount(); ++b)
        text += (b ? "," : "") + std::to_string(buses->GetAt(b).GetChannelCount());
    }
    described.insert(text);
  }
  // The main bus alone or with the side chain; main input and output alike, the side chain
  // mono or stereo.
  const std::set<std::string> expected = {"1/1", "2/2", "1,1/1", "1,2/1", "2,1/2", "2,2/2"};
  EXPECT_EQ(described, expected);
}

TEST(VST3HostedPluginTest, StateKeysAndTheirRoundTrip) {
  auto first = OpenFixture(), second = OpenFixture();
  ASSERT_TRUE(first && second);
  // Set here by index 0 and read back from the second instance by kGainId; both mean the gain
  // parameter.
  first->AudioProcessor().Params().Item(0).SetValue(0.25);
  first->GetAudioProcessor().SetBypass(true);
  CMemDataObject state;
  ASSERT_TRUE(first->SerializeTo(state));
  // The exact count guards the saved format: an added or dropped key fails here.
  EXPECT_EQ(state.GetItemCount(), 4u);
  for (const char* key : {"version", "bypassed", "chunk", "controllerChunk"})
    EXPECT_TRUE(state.HasItem(key)) << key;
  EXPECT_TRUE(second->DeSerializeFrom(state));
  EXPECT_DOUBLE_EQ(Gain(*second), 0.25);
  EXPECT_TRUE(second->GetAudioProcessor().IsBypassed());

  // Without a controller there is no controller chunk.
  auto plain = CVST3PluginAdapter::Create((std::string(FIXTURE_DIR) + "/fixture-factory2.so").c_str(),
                                          Steinberg::FUID(0x11111111, 0x22222222, 0x33333333, 0x44444444));
  ASSERT_TRUE(plain);
  CMemDataObject three;
  EXPECT_TRUE(plain->SerializeTo(three));
  EXPECT_EQ(three.GetItemCount(), 3u);
  EXPECT_FALSE(three.HasItem("controllerChunk"));
  EXPECT_TRUE(plain->DeSerializeFrom(three));
}

TEST(VST3HostedPluginTest, EmptyOrMissingChunksChangeOnlyWhatIsThere) {
  auto adapter = OpenFixture();
  ASSERT_TRUE(adapter);
  adapter->AudioProcessor().Params().Item(0).SetValue(0.75);
  CMemDataObject empty;
  empty.WriteInt("version", 1);
  empty.WriteBool("bypassed", true);
  // A chunk of no bytes counts as present, so the state is complete: the bypass flag is taken over
  // and the gain keeps its 0.75.
  empty.WriteData("chunk", nullptr, 0);
  EXPECT_TRUE(adapter->DeSerializeFrom(empty));
  EXPECT_TRUE(adapter->GetAudioProcessor().IsBypassed());
  EXPECT_DOUBLE_EQ(Gain(*adapter), 0.75);
  // A whole state without "chunk" is incomplete; read incrementally it is not.
  CMemDataObject partial;
  partial.WriteBool("bypassed", false);
  // The load reports failure, yet the bypass flag is applied, so false from this call does not
  // mean that nothing changed.
  EXPECT_FALSE(adapter->DeSerializeFrom(partial));
  EXPECT_FALSE(adapter->GetAudioProcessor().IsBypassed());
  // The same data, still without its chunk, succeeds when read through the incremental view, where
  // missing keys are allowed.
  EXPECT_TRUE(adapter->DeSerializeFrom(HostTest::CIncrementalView(partial)));
  // A damaged chunk is refused by the plug-in, and the state with it: nothing changes.
  const std::uint8_t damaged[3] = {1, 2, 3};
  CMemDataObject bad;
  bad.WriteInt("version", 1);
  bad.WriteBool("bypassed", true);
  bad.WriteData("chunk", damaged, sizeof damaged);
  // bad asks for bypass while the partial state left it off, so the last check would notice a flag
  // applied in spite of the refused chunk.
  EXPECT_FALSE(adapter->DeSerializeFrom(bad));
  EXPECT_DOUBLE_EQ(Gain(*adapter), 0.75);
  EXPECT_FALSE(adapter->GetAudioProcessor().IsBypassed());
}
