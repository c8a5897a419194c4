// The factory presets as the plug-in finds them in the bundle's data folder: each loads
// through the presets list with the values its file holds, and what the plug-in saves of it
// loads back to the same values; together they reach every algorithm and each kind of move.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plugin/AudioPluginInternals.h"
#include "plugin/ProductHooks.h"
#include "product/filter/ParamTable.h"
#include "product/filter/ProductHooks.h"
#include "testing/CoreTestAdapter.h"
#include "testing/ThreadFakes.h"
#include "tests/platform/TempTree.h"

namespace {

namespace fs = std::filesystem;
using namespace Wexel::Audio::Plugin;

// The core's inputs: its bypass first, then the filter's own in table order.
constexpr int kBypass = 0;
// The bypass takes index 0, so each filter parameter sits one above its enum value: the parameter
// with value 3 is input 4.
int Input(SOLVARAVOCODER::EParams param) { return 1 + int(param); }

// The "pN" values a preset file holds.
std::map<int, double> FileValues(const std::string& path) {
  // Stays empty when the file can't be read or has no inputParams element; callers notice that by
  // comparing the number of values, not through an error.
  std::map<int, double> values;
  tinyxml2::XMLDocument document;
  if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return values;
  const tinyxml2::XMLElement* params = document.RootElement()->FirstChildElement("inputParams");
  for (const tinyxml2::XMLAttribute* a = params ? params->FirstAttribute() : nullptr; a; a = a->Next()) {
    // The number after the "p" is the core's input index, so "p12" fills key 12, the same
    // numbering that Input() gives.
    if (a->Name()[0] == 'p') values[std::atoi(a->Name() + 1)] = a->DoubleValue();
  }
  return values;
}

// Gives each test its own temporary home and settings over the real bundle. The cores hold plain
// pointers to settings and timers; being locals of a test body, they are gone before these members
// are destroyed.
class FactoryPresets : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/wexel-presets-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    home = pattern;
    // The environment is changed before the settings are built, so whatever they look up from it
    // already points into the temporary home.
    env.Set("HOME", home.c_str());
    env.Set("XDG_CONFIG_HOME", (home + "/config").c_str());
    env.Set("XDG_DATA_HOME", (home + "/data").c_str());
    settings = std::make_unique<CStaticSettings>(
        new CAudioPluginDllFilePaths(FACTORY_MODULE, SOLVARAVOCODER::GetPluginPackageInfo()));
  }
  void TearDown() override { fs::remove_all(home); }

  std::unique_ptr<CAudioPluginInternalsBase> MakeCore() {
    CAudioPluginDescription description;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(FillPluginDescription(description));
    return std::make_unique<CAudioPluginInternalsBase>(description, settings.get(), "VST3", &timers);
  }
  static void ExpectValues(const PluginTest::CTestAdapter& adapter, const std::map<int, double>& values) {
    // Locked inputs (the output gain) keep their value through a load: a preset that set one
    // otherwise would promise what it cannot do.
    ASSERT_EQ(int(values.size()), adapter.inputs.GetCount()) << "a preset sets every input";
    // This loop visits only the inputs the file names; the count check above is what catches one
    // left out, or an empty map from an unreadable file.
    for (const auto& [index, value] : values)
      EXPECT_NEAR(adapter.inputs.GetAt(index).GetValue(), value, 1e-9) << index;
  }

  std::string home;
  WexelTest::ScopedEnv env;
  std::unique_ptr<CStaticSettings> settings;
  WexelTest::FakeTimerProvider timers;
};

TEST_F(FactoryPresets, EachLoadsFromTheListAndWhatIsSavedOfItLoadsBack) {
  auto core = MakeCore();
  PluginTest::CTestAdapter adapter(*core);
  adapter.Setup(48000, 256);
  IPresets& presets = core->GetFactoryPresets();
  // Also keeps the loop below from passing without having checked a single preset.
  ASSERT_GE(presets.GetCount(), 8);
  const std::string folder = settings->GetDataPath().GetFactoryPresetsFolder();
  for (int i = 0; i < presets.GetCount(); ++i) {
    IPreset& preset = presets.GetAt(i);
    SCOPED_TRACE(preset.GetName());
    // The preset's name is also its file's stem. The file is parsed here apart from the plug-in's
    // own loader, so the two readings check each other.
    const auto values = FileValues(folder + preset.GetName() + ".preset");
    ASSERT_TRUE(preset.Load());
    ExpectValues(adapter, values);
    std::unique_ptr<char[]> name(core->GetCurrentPresetName());
    EXPECT_STREQ(name.get(), preset.GetName());

    const std::string saved = home + "/saved.preset";
    ASSERT_TRUE(core->SavePreset(saved.c_str(), nullptr));
    // A fresh core holds nothing from the preset just loaded, so matching values must have come
    // from the saved file.
    auto other = MakeCore();
    PluginTest::CTestAdapter otherAdapter(*other);
    otherAdapter.Setup(48000, 256);
    ASSERT_TRUE(other->LoadPresetFile(saved.c_str(), nullptr));
    ExpectValues(otherAdapter, values);
  }
}

TEST_F(FactoryPresets, TogetherTheyShowTheProductsRange) {
  const std::string folder = settings->GetDataPath().GetFactoryPresetsFolder();
  std::set<int> algorithms;
  bool formantUp = false, formantDown = false, glide = false, filter = false, voiceMix = false,
       carrierMix = false;
  // Directory order is unspecified, so the findings are gathered with a set and or-ed flags, which
  // come out the same in any order.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const auto v = FileValues(entry.path().string());
    SCOPED_TRACE(entry.path().filename().string());
    // Fatal, since at() below throws on a missing key.
    ASSERT_EQ(v.size(), 1u + SOLVARAVOCODER::kNumInputParams);
    EXPECT_EQ(v.at(kBypass), 0) << "no preset arrives bypassed";
    EXPECT_EQ(v.at(Input(SOLVARAVOCODER::kKeyboardMode)), 1) << "a preset plays from the host's MIDI notes";
    // The keyboard mode is left out of the comparison: it is required to be 1 in each preset, so
    // it could otherwise be the only difference found.
    bool differs = false;  // from what "Default Settings" loads
    for (int p = 0; p < SOLVARAVOCODER::kNumInputParams; ++p)
      differs =
          differs || (p != SOLVARAVOCODER::kKeyboardMode &&
                      v.at(Input(SOLVARAVOCODER::EParams(p))) != SOLVARAVOCODER::GetParamRow(p).defaultValue);
    EXPECT_TRUE(differs) << "the defaults under another name";
    algorithms.insert(int(v.at(Input(SOLVARAVOCODER::kAlgorithm))));
    formantUp = formantUp || v.at(Input(SOLVARAVOCODER::kFormantShift)) > 0;
    formantDown = formantDown || v.at(Input(SOLVARAVOCODER::kFormantShift)) < 0;
    glide = glide || v.at(Input(SOLVARAVOCODER::kGlideTime)) > 0;
    // The cutoff counts as filtering only below 22000, where the skin shows "OFF": 21999.5 would
    // count, 22000 does not.
    filter = filter || v.at(Input(SOLVARAVOCODER::kFilterCutoffFreq)) < 22000;
    voiceMix = voiceMix || v.at(Input(SOLVARAVOCODER::kMixVoiceLevel)) > 0;
    carrierMix = carrierMix || v.at(Input(SOLVARAVOCODER::kCarrierMixLevel)) > 0;
  }
  // Equality fails both on an algorithm no preset uses and on a value outside 0 to 3.
  EXPECT_EQ(algorithms, (std::set<int>{0, 1, 2, 3}));
  EXPECT_TRUE(formantUp && formantDown && glide && filter && voiceMix && carrierMix);
}

}  // namespace
