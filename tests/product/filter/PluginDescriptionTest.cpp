// The plug-in description record: its defaults, the product's values, and the
// start-up preset choice over a factory "Presets" folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "audio/dsp/PluginDescription.h"
#include "product/filter/ProductConstants.h"
#include "product/filter/ProductHooks.h"
#include "product/folders/DataFolders.h"

using namespace Wexel::Audio::Plugin;
namespace fs = std::filesystem;

namespace {

// Returns the eight bytes that start at cpuMeterEnabled as integers, so one comparison covers the
// whole run of flags and a mismatch prints all of them. This relies on the flags lying next to
// each other, one byte each; adding or moving a field there shifts the expected lists.
std::vector<int> FlagBytes(const CAudioPluginOptions& options) {
  const auto* first = reinterpret_cast<const unsigned char*>(&options.cpuMeterEnabled);
  return std::vector<int>(first, first + 8);
}

TEST(PluginDescription, Defaults) {
  const CAudioPluginDescription d;
  EXPECT_EQ(d.filter, nullptr);
  EXPECT_EQ(d.gui, nullptr);
  EXPECT_EQ(d.hostState, nullptr);
  EXPECT_EQ(d.outputRefreshRate, 50.0);
  EXPECT_EQ(d.productInfo, nullptr);
  EXPECT_EQ(d.packageInfo, nullptr);
  EXPECT_EQ(d.modelInitCallback, nullptr);
  const CAudioPluginOptions& o = d.options;
  EXPECT_TRUE(o.stateSavingEnabled);
  EXPECT_EQ(o.undoLevels, 128);
  EXPECT_TRUE(o.editorFlag);
  EXPECT_EQ(o.defaultPresetMode, 2);
  // Counting from cpuMeterEnabled as byte 0, bytes 1 and 3 are on by default. The product's
  // options turn on byte 2 as well.
  EXPECT_EQ(FlagBytes(o), (std::vector<int>{0, 1, 0, 1, 0, 0, 0, 0}));
  EXPECT_FALSE(o.exposeIOConfiguration);
  EXPECT_EQ(o.selfPluginText, nullptr);
  // An offset of 7 makes this field the last of the eight bytes, 0 to 7, that FlagBytes reads.
  EXPECT_EQ(offsetof(CAudioPluginOptions, presetRequestsOnMainThread) -
                offsetof(CAudioPluginOptions, cpuMeterEnabled),
            7u);
}

TEST(PluginDescription, ProductValues) {
  CAudioPluginOptions options;
  // Starts from a value that is not the default, so finding 128 afterwards shows that
  // GetPluginOptions writes the field instead of leaving it alone.
  options.undoLevels = 3;
  SOLVARAVOCODER::GetPluginOptions(options);
  EXPECT_EQ(FlagBytes(options), (std::vector<int>{0, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(options.undoLevels, 128);
  EXPECT_TRUE(options.stateSavingEnabled && options.editorFlag);
  EXPECT_EQ(options.defaultPresetMode, 2);
  EXPECT_EQ(options.factoryPresetsInline, 0) << "the factory presets in a submenu of their own";
  EXPECT_EQ(SOLVARAVOCODER::GetDefaultOutputRefreshRate(), 50.0);
  // Four characters, the first in the most significant byte: "SVoL" and "QORV".
  EXPECT_EQ(SOLVARAVOCODER::GetPluginId(), 0x53566F4Cu);
  EXPECT_EQ(SOLVARAVOCODER::GetManufacturerId(), 0x514F5256u);
  EXPECT_FALSE(SOLVARAVOCODER::OfferMonoComponent());

  const auto* info = SOLVARAVOCODER::GetPluginProductInfo();
  ASSERT_NE(info, nullptr);
  // Two calls give the same address, so the record is shared and not built anew for each caller.
  EXPECT_EQ(info, SOLVARAVOCODER::GetPluginProductInfo());
  EXPECT_STREQ(info->GetManufacturer(), "Qoravel");
  EXPECT_STREQ(info->GetName(), "SOLVARA VOCODER LITO");
  EXPECT_STREQ(info->GetDisplayName(), "SOLVARA VOCODER LITO");
  EXPECT_STREQ(info->GetVersion(), "4.0.3 Build 88 (3c3efeba)");
  EXPECT_EQ(info->GetCategory(), 14);
  const auto* package = SOLVARAVOCODER::GetPluginPackageInfo();
  EXPECT_STREQ(package->GetMakerName(), "Qoravel");
  EXPECT_STREQ(package->GetProductName(), "SOLVARA VOCODER LITO 4");
  EXPECT_STREQ(package->GetExtraText(), "");
  EXPECT_STREQ(SOLVARAVOCODER::kCacheFolderSuffix, "/SOLVARA VOCODER LITO 4/cache");
  EXPECT_EQ(SOLVARAVOCODER::GetFixedModulationRange(66), 24.0);
  EXPECT_EQ(SOLVARAVOCODER::GetFixedModulationRange(68), 24.0);
  EXPECT_EQ(SOLVARAVOCODER::GetFixedModulationRange(72), 2.0);
  // Index 67 lies between two indexes with a range of 24 and still gives 0, so ranges belong to
  // single indexes and not to a span of them.
  EXPECT_EQ(SOLVARAVOCODER::GetFixedModulationRange(67), 0.0);
  // Nothing is compared here: the call passes if it returns normally with a null first argument.
  SOLVARAVOCODER::InitializeModel(nullptr, "model.model");
}

// Gives each test its own folder below the system's temporary directory. The process id and the
// test name in the path keep test runs that overlap from sharing files.
class PresetsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() / ("presets-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left under the same name.
    fs::remove_all(m_root);
    fs::create_directories(m_root / "Presets");
  }
  void TearDown() override { fs::remove_all(m_root); }
  void File(const std::string& relative) {
    const fs::path path = m_root / "Presets" / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Resolve looks at the folder.
    std::ofstream(path) << "<Preset/>";
  }
  std::int32_t Resolve(std::int32_t mode = kDecideDefaultPreset) {
    // The temporary string lives until the call returns, which keeps the c_str() pointer valid for
    // that long.
    return ResolveDefaultPresetMode(mode, (m_root / "Presets").string().c_str());
  }
  fs::path m_root;
};

TEST_F(PresetsFolder, FactoryDefaultIsFound) {
  File("Factory/Bass/Deep.preset");
  File("Factory/Default.preset");
  EXPECT_EQ(Resolve(), kFactoryDefaultPreset);
}

TEST_F(PresetsFolder, DefaultOutsideAFactoryFolderOrMissing) {
  EXPECT_EQ(Resolve(), kNoFactoryDefaultPreset);
  // Two near misses: one differs in the stem, the other in the extension.
  File("Factory/Defaults.preset");
  File("Factory/Default.txt");
  EXPECT_EQ(Resolve(), kNoFactoryDefaultPreset);
  File("Mine/Default.preset");
  EXPECT_EQ(Resolve(), kNoFactoryDefaultPreset);
}

// The order of names decides, not the order of creation. Zeta sorts after Factory and its default
// wins, giving none; Archive is written last but sorts before Factory, so the factory default
// stands.
TEST_F(PresetsFolder, TheLastDefaultDecides) {
  File("Factory/Default.preset");
  File("Zeta/Default.preset");
  EXPECT_EQ(Resolve(), kNoFactoryDefaultPreset);
  fs::remove_all(m_root / "Presets" / "Zeta");
  File("Archive/Default.preset");
  EXPECT_EQ(Resolve(), kFactoryDefaultPreset);
}

TEST_F(PresetsFolder, SettledModesStayAndMissingFoldersGiveNone) {
  File("Factory/Default.preset");
  // Modes 0 and 1 come back unchanged although the folder holds a factory default; mode 2 is the
  // one that leads to a search.
  EXPECT_EQ(Resolve(0), 0);
  EXPECT_EQ(Resolve(1), 1);
  EXPECT_EQ(ResolveDefaultPresetMode(2, (m_root / "nowhere").string().c_str()), 0);
  EXPECT_EQ(ResolveDefaultPresetMode(2, nullptr), 0);
}

}  // namespace
