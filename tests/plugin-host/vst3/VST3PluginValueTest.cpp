#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fixtures/FixturePlugin.h"
#include "plugin-host/PluginParameterActions.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "plugin-host/vst3/Registrations.h"
#include "plugin-host/vst3/VST3PluginFileChecker.h"
#include "plugin-host/vst3/VST3PluginPropertyLoader.h"
#include "serialization/MemDataObject.h"
#include "tests/core/RegistryTableCheck.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

using namespace Wexel::Audio;
using namespace Wexel::Audio::VST3Host;
using Wexel::Serialization::CMemDataObject;
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace vST3PluginValueTest {

namespace fs = std::filesystem;

namespace {

const Steinberg::FUID kFixtureClass(0x5E7A11C0, 0xF1C7A3E5, 0x0B0E5EAD, 0x64DE1A75);
const Steinberg::FUID kOtherClass(0x11111111, 0x22222222, 0x33333333, 0x44444444);

// HOME in a folder of the test's own, the same one for every test of the process (the VST3
// folders are read once).
class VST3PluginValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("HOME");
    m_savedHome = saved ? saved : "";
    m_hadHome = saved != nullptr;
    home = fs::temp_directory_path() / ("vst3home-" + std::to_string(::getpid()));
    ::setenv("HOME", home.c_str(), 1);
    folder = home / ".vst3";
    fs::create_directories(folder / "Vendor");
    bundle = folder / "Vendor" / "Fixture Delay.vst3";
    Bundle("Fixture Delay", bundle);
  }
  void TearDown() override {
    fs::remove_all(home);
    if (m_hadHome)
      ::setenv("HOME", m_savedHome.c_str(), 1);
    else
      ::unsetenv("HOME");
  }
  // A copy of a built bundle, or a bundle around another module library, at `to`.
  static void Bundle(const std::string& built, const fs::path& to) {
    fs::copy(fs::path(FIXTURE_DIR) / (built + ".vst3"), to, fs::copy_options::recursive);
  }
  static void BundleOf(const char* library, const fs::path& to) {
    const fs::path inside = to / "Contents" / "x86_64-linux";
    fs::create_directories(inside);
    fs::copy_file(fs::path(FIXTURE_DIR) / library, inside / (to.stem().string() + ".so"));
  }
  static double Gain(CVST3PluginPropertyValue& value) {
    return value.GetAdapter()->Controller()->getParamNormalized(Fixture::kGainId);
  }
  static std::string Text(const CMemDataObject& state, const char* key) {
    char* text = nullptr;
    if (!state.ReadString(key, text)) return "<none>";
    std::string copy = text;
    delete[] text;
    return copy;
  }
  // The saved state of a value on the bundle, its gain at 0.25.
  CMemDataObject SavedState() {
    CVST3PluginPropertyValue value;
    EXPECT_TRUE(value.LoadPlugin(bundle.c_str(), kFixtureClass));
    value.GetAdapter()->AudioProcessor().Params().Item(0).SetValue(0.25);
    CMemDataObject state;
    value.SerializeTo(state);
    return state;
  }

  fs::path home, folder, bundle;

 private:
  std::string m_savedHome;
  bool m_hadHome = false;
};

}  // namespace

TEST_F(VST3PluginValueTest, SavesItsBundleRelativeToTheFoldersAndReadsItBack) {
  const CMemDataObject state = SavedState();
  EXPECT_EQ(Text(state, "type"), "vst3");
  EXPECT_EQ(Text(state, "path"), "Vendor/Fixture Delay");
  const std::string id = Text(state, "pluginID");
  EXPECT_EQ(id, ClassIdText(kFixtureClass));
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(Text(state, "pluginName"), "Fixture Delay");
  EXPECT_TRUE(state.HasItem(("plugin" + id).c_str()));

  CVST3PluginPropertyValue read;
  EXPECT_TRUE(read.DeSerializeFrom(state));
  ASSERT_NE(read.GetAdapter(), nullptr);
  EXPECT_EQ(read.GetPath(), bundle.string());
  EXPECT_DOUBLE_EQ(Gain(read), 0.25);
}

TEST_F(VST3PluginValueTest, AMovedBundleIsFoundByNameOrByPrefixWithItsClass) {
  const CMemDataObject state = SavedState();
  // Moved within the folders: found by its name, and remembered.
  fs::create_directories(folder / "Other");
  fs::rename(bundle, folder / "Other" / "Fixture Delay.vst3");
  CVST3PluginPropertyValue moved;
  EXPECT_TRUE(moved.DeSerializeFrom(state));
  ASSERT_NE(moved.GetAdapter(), nullptr);
  EXPECT_EQ(moved.GetPath(), (folder / "Other" / "Fixture Delay.vst3").string());
  std::string cached;
  EXPECT_TRUE(VST3RelocationCache().Find(bundle.string(), cached));
  EXPECT_EQ(cached, moved.GetPath());
  EXPECT_DOUBLE_EQ(Gain(moved), 0.25);

  // Renamed: a long enough common prefix is taken only when the bundle has the saved class.
  fs::remove_all(folder / "Other");
  BundleOf("fixture-factory2.so", folder / "Fixture Delay 3.vst3");
  CVST3PluginPropertyValue missing;
  EXPECT_TRUE(missing.DeSerializeFrom(state));
  EXPECT_EQ(missing.GetAdapter(), nullptr);
  ASSERT_NE(missing.GetPendingState(), nullptr);
  // The saved state survives the missing bundle and goes back out with the next save.
  CMemDataObject again;
  missing.SerializeTo(again);
  bool saved = false;
  EXPECT_TRUE(again.ReadBool("savedState", saved) && saved);
  EXPECT_TRUE(again.HasItem(("plugin" + ClassIdText(kFixtureClass)).c_str()));
  EXPECT_EQ(Text(again, "path"), "Vendor/Fixture Delay");

  BundleOf("Fixture Delay.vst3/Contents/x86_64-linux/Fixture Delay.so", folder / "Fixture Delay 2.vst3");
  CVST3PluginPropertyValue renamed;
  EXPECT_TRUE(renamed.DeSerializeFrom(again));
  ASSERT_NE(renamed.GetAdapter(), nullptr);
  EXPECT_EQ(renamed.GetPath(), (folder / "Fixture Delay 2.vst3").string());
  EXPECT_DOUBLE_EQ(Gain(renamed), 0.25);
}

TEST_F(VST3PluginValueTest, TheSlotRemembersTheLast64RelocationsAndDropsTheOldest) {
  CMemDataObject state = SavedState();
  const auto saved = [&](int i) { return "Moved" + std::to_string(i) + "/Fixture Delay"; };
  const auto key = [&](int i) {
    return (folder / ("Moved" + std::to_string(i)) / "Fixture Delay.vst3").string();
  };
  // Each state names a folder the bundle has left; it is found by its name, where it is now.
  const auto load = [&](int i) {
    state.WriteString("path", saved(i).c_str());
    CVST3PluginPropertyValue value;
    EXPECT_TRUE(value.DeSerializeFrom(state)) << i;
    EXPECT_EQ(value.GetPath(), bundle.string()) << i;
  };
  for (int i = 0; i < 64; ++i) load(i);
  load(0);   // found again in the cache: the most recently used now
  load(64);  // the 65th drops the least recently used, the second
  std::string found;
  EXPECT_FALSE(VST3RelocationCache().Find(key(1), found));
  for (int i : {0, 2, 63, 64}) {
    EXPECT_TRUE(VST3RelocationCache().Find(key(i), found)) << i;
    EXPECT_EQ(found, bundle.string());
  }
  // A dropped relocation is searched for again.
  load(1);
  EXPECT_TRUE(VST3RelocationCache().Find(key(1), found));
}

TEST_F(VST3PluginValueTest, RelocatingTakesOnlyABundleOfTheSameClassWithTheSavedState) {
  // A state whose bundle is gone: nothing loads, the state waits.
  CMemDataObject state = SavedState();
  state.WriteString("path", "Gone");
  CVST3PluginPropertyValue value;
  value.DeSerializeFrom(state);
  ASSERT_EQ(value.GetAdapter(), nullptr);
  const fs::path gone = folder / "Gone.vst3";
  EXPECT_EQ(value.GetPath(), gone.string());
  const fs::path other = home / "Other.vst3", copy = home / "Copy.vst3";
  BundleOf("fixture-factory2.so", other);
  BundleOf("Fixture Delay.vst3/Contents/x86_64-linux/Fixture Delay.so", copy);
  EXPECT_FALSE(value.Relocate(other.c_str()));
  EXPECT_EQ(value.GetPath(), gone.string());
  ASSERT_TRUE(value.Relocate(copy.c_str()));
  EXPECT_EQ(value.GetPath(), copy.string());
  EXPECT_DOUBLE_EQ(Gain(value), 0.25);
  EXPECT_EQ(value.GetPendingState(), nullptr);
}

TEST_F(VST3PluginValueTest, BundlesOutsideTheFoldersAndTheOlderStateKey) {
  CMemDataObject state = SavedState();
  // A state naming a bundle outside the VST3 folders loads nothing; its state is kept.
  const fs::path outside = home / "elsewhere" / "Fixture Delay.vst3";
  fs::create_directories(outside.parent_path());
  Bundle("Fixture Delay", outside);
  CMemDataObject foreign;
  foreign.WriteString("path", (outside.parent_path() / "Fixture Delay").c_str());
  foreign.WriteString("pluginID", ClassIdText(kFixtureClass).c_str());
  foreign.WriteBool("savedState", false);
  CVST3PluginPropertyValue refused;
  refused.DeSerializeFrom(foreign);
  EXPECT_EQ(refused.GetAdapter(), nullptr);
  EXPECT_EQ(refused.GetPath(), outside.string());

  // The plug-in's state under "plugin" alone.
  CVST3PluginPropertyValue source;
  ASSERT_TRUE(source.LoadPlugin(bundle.c_str(), kFixtureClass));
  source.GetAdapter()->AudioProcessor().Params().Item(0).SetValue(0.5);
  CMemDataObject older;
  older.WriteString("path", "Vendor/Fixture Delay");
  older.WriteString("pluginID", ClassIdText(kFixtureClass).c_str());
  older.WriteBool("savedState", true);
  older.WriteObject("plugin", *source.GetAdapter());
  CVST3PluginPropertyValue read;
  EXPECT_TRUE(read.DeSerializeFrom(older));
  ASSERT_NE(read.GetAdapter(), nullptr);
  EXPECT_DOUBLE_EQ(Gain(read), 0.5);
  // A clone shares the plug-in and keeps the identity.
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> clone(read.Clone());
  auto* copy = static_cast<CVST3PluginPropertyValue*>(clone->GetInterface(CVST3PluginPropertyValue::ClassId));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetAdapter(), read.GetAdapter());
  EXPECT_TRUE(copy->GetClassId() == kFixtureClass);
}

TEST_F(VST3PluginValueTest, LoaderRegistrationsAndChoices) {
  ExpectEveryRowCreated<Registry::VST3HostRegistrations>();
  CVST3PluginPropertyLoader loader;
  int choices = 0, answer = 1;
  std::vector<std::string> errors;
  loader.choice = [&](std::uintptr_t, const std::string&, const char*,
                      const std::vector<std::string>& names) {
    ++choices;
    EXPECT_EQ(names.size(), 2u);
    return answer;
  };
  loader.error = [&](const std::string& name) { errors.push_back(name); };
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> one(loader.LoadValue(bundle.c_str()));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(choices, 0);

  const std::string pair = std::string(FIXTURE_DIR) + "/Fixture Pair.vst3";
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> second(loader.LoadValue(pair.c_str()));
  ASSERT_NE(second, nullptr);
  std::string name;
  static_cast<CVST3PluginPropertyValue*>(second->GetInterface(CVST3PluginPropertyValue::ClassId))
      ->GetPluginName(name);
  EXPECT_EQ(name, "Fixture Delay B");
  answer = -1;
  EXPECT_EQ(loader.LoadValue(pair.c_str()), nullptr);
  EXPECT_TRUE(errors.empty()) << "a cancelled choice is no error";

  EXPECT_EQ(loader.LoadValue((std::string(FIXTURE_DIR) + "/fixture-nofactory.so").c_str()), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "fixture-nofactory");
}

TEST(VST3PluginFileCheckerTest, APrefixAboveTheThresholdAndTheSameExtension) {
  CVST3PluginFileChecker checker("/x/Reverb.vst3", kFixtureClass);
  EXPECT_EQ(checker.GetThreshold(), 3u);
  EXPECT_FALSE(checker.IsMatch("/nowhere", "Rev.vst3")) << "a common prefix of 3 is not above 3";
  EXPECT_FALSE(checker.IsMatch("/nowhere", "Reverb 2.so")) << "another extension";
  EXPECT_FALSE(checker.IsMatch("/nowhere", "Reverb 2.vst3")) << "no such bundle";
}

namespace {

// The fixture plug-in in a skin's slot: bound with its name, its gain shown as text through the
// converter action, and its impulse response captured from a second instance with its state.
TEST_F(VST3PluginValueTest, FixtureInASkinSlotAndItsImpulseResponse) {
  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 48000);
  skin.Param("dsp.max_block_size", 0, 8192, 256);
  auto& name = skin.String("name");
  auto& text = skin.String("text");
  skin.Param("index", 0, 10, 0);
  auto& position = skin.Param("position", 0, 1, 0);
  auto& property = skin.Property("dsp.input_property0");
  CVST3PluginPropertyValue value;
  ASSERT_TRUE(value.LoadPlugin(bundle.c_str(), kFixtureClass));
  PluginHost::AudioInitSettings settings;
  settings.sampleRate = 48000;
  settings.maxBlockSize = 256;
  value.Init(settings);
  value.GetAdapter()->AudioProcessor().Params().Item(0).SetValue(0.5);
  property.SetValue(value);

  PluginHost::CLoadAudioPluginAction slot(nullptr, nullptr,
                                          HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property0"},
                                                                {"plugin_name_string_id", "name"}});
  ASSERT_TRUE(slot.Link(skin));
  EXPECT_STREQ(name.GetValue(), "Fixture Delay");
  PluginHost::CPluginParameterValueToStringAction toText(
      HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property0"},
                            {"param_index_param_id", "index"},
                            {"param_position_param_id", "position"},
                            {"param_value_string_id", "text"},
                            {"sync", "1"}});
  ASSERT_TRUE(toText.Link(skin));
  position.SetValue(0.25);
  EXPECT_STREQ(text.GetValue(), "25");

  const std::string file = slot.GetImpulseCapture().Capture();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(fs::path(file).parent_path(), home / "Documents");
  // Gain 0.5 on both channels: one channel of one sample, after the 44-byte header.
  ASSERT_EQ(fs::file_size(file), 48u);
  std::FILE* wav = std::fopen(file.c_str(), "rb");
  ASSERT_NE(wav, nullptr);
  float sample = 0;
  std::fseek(wav, 44, SEEK_SET);
  ASSERT_EQ(std::fread(&sample, sizeof sample, 1, wav), 1u);
  std::fclose(wav);
  EXPECT_NEAR(sample, 0.5f, 1e-6);
  toText.Unlink();
  slot.Unlink();
}

}  // namespace
}  // namespace vST3PluginValueTest
