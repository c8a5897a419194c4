// The plug-in's paths from a plug-in file path, with the user's folders redirected
// into a temporary home.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "datamodel/PackageInfo.h"
#include "plugin/AudioPluginDataPath.h"
#include "tests/platform/TempTree.h"

using namespace Wexel::Audio::Plugin;
namespace fs = std::filesystem;

namespace {

// Builds path objects from module paths and package descriptions and compares each folder and file
// they give with the expected text. The fixture makes a temporary home and points the environment
// at it before any path object is built, so the user's and settings paths land there and can be
// checked on disk. Factory paths follow the module's location, user folders follow the package,
// and settings follow the module's file name. The last test passes such an object to
// CreateFolderToWrite, which makes folders on demand.
class AudioPluginDataPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wexel-paths-XXXXXX";
    // mkdtemp fills in the X's in place, which is why the pattern is a writable array and not a
    // string constant.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_home = pattern;
    Set("HOME", m_home);
    Set("XDG_CONFIG_HOME", m_home + "/config");
    Set("XDG_DATA_HOME", m_home + "/data");
  }
  void TearDown() override { fs::remove_all(m_home); }
  // Restored when the fixture goes.
  void Set(const char* name, const std::string& value) { m_env.Set(name, value.c_str()); }

  std::string m_home;
  WexelTest::ScopedEnv m_env;
};

}  // namespace

TEST_F(AudioPluginDataPathTest, ProductPackage) {
  const CPackageInfo package("Qoravel", "SOLVARA VOCODER LITO 4", "");
  const char* module =
      "/opt/plugins/SOLVARA VOCODER LITO VST3.vst3/Contents/x86_64-linux/SOLVARA VOCODER LITO VST3.so";
  const CAudioPluginDllFilePaths paths(module, &package);
  // The module's path without its ".so", with " data" added; the other factory paths hang below
  // it.
  const std::string data =
      "/opt/plugins/SOLVARA VOCODER LITO VST3.vst3/Contents/x86_64-linux/SOLVARA VOCODER LITO VST3 data";
  EXPECT_EQ(data, paths.GetFactoryDataFolder());
  EXPECT_EQ(data + "/Skins/default.xml", paths.GetFactoryDefaultSkinFile());
  EXPECT_EQ(data + "/Skins/", paths.GetFactorySkinsFolder());
  EXPECT_EQ(data + "/Presets/", paths.GetFactoryPresetsFolder());
  EXPECT_EQ(data + "/Legal/", paths.GetLegalFolder());
  EXPECT_EQ(data + "/Model/model.model", paths.GetModelFile());
  EXPECT_EQ(data + "/Model/shared.model", paths.GetSharedModelFile());
  EXPECT_EQ(data + "/Model/global.model", paths.GetGlobalModelFile());
  EXPECT_EQ(data + "/manual.pdf", paths.GetManualFile());
  EXPECT_EQ(data + "/About/about.xml", paths.GetAboutFile());
  // Maker, product and a third part joined by underscores; the empty third part leaves the
  // underscore at the end.
  EXPECT_STREQ("Qoravel_SOLVARA VOCODER LITO 4_", paths.GetPackageKey());

  // The user folder takes the product name from the package ("... LITO 4"), while the settings
  // folder below takes the module's file name ("... LITO VST3").
  const std::string user = m_home + "/Documents/Qoravel/SOLVARA VOCODER LITO 4/";
  EXPECT_EQ(user, paths.GetUserDataFolder());
  EXPECT_EQ(user + "Skins/", paths.GetUserSkinsFolder());
  EXPECT_EQ(user + "Presets/", paths.GetUserPresetsFolder());
  const std::string settings = m_home + "/config/Qoravel/SOLVARA VOCODER LITO VST3/";
  EXPECT_EQ(settings, paths.GetSettingsFolder());
  EXPECT_EQ(settings + "global.pref", paths.GetGlobalSettingsFile());

  // The settings and the user's folders come with the first file written there (a host's scan
  // computes the paths and writes nothing); factory ones are never created.
  EXPECT_FALSE(fs::exists(paths.GetSettingsFolder()));
  // Checked after all the getters above have run, so neither building the object nor asking it for
  // a path may create anything.
  EXPECT_FALSE(fs::exists(m_home + "/Documents"));
  EXPECT_FALSE(fs::exists(paths.GetFactoryDataFolder()));
  EXPECT_FALSE(fs::exists(paths.GetGlobalSettingsFile()));
}

// One package with two module names: the presets folder depends on the package alone, the settings
// file on the module's file name.
TEST_F(AudioPluginDataPathTest, TwoBuildsShareUserFoldersNotSettings) {
  const CPackageInfo package("Qoravel", "SOLVARA VOCODER LITO 4", "");
  const CAudioPluginDllFilePaths vst3("/p/SOLVARA VOCODER LITO VST3.so", &package);
  const CAudioPluginDllFilePaths vst("/p/SOLVARA VOCODER LITO VST.so", &package);
  EXPECT_STREQ(vst3.GetUserPresetsFolder(), vst.GetUserPresetsFolder());
  EXPECT_STRNE(vst3.GetGlobalSettingsFile(), vst.GetGlobalSettingsFile());
}

TEST_F(AudioPluginDataPathTest, WithoutPackageTheDefaultMakerAndTheFileName) {
  // Replaces the value from SetUp before any path object exists; the expected path has "/cfg", so
  // the variable is read after this point.
  Set("XDG_CONFIG_HOME", m_home + "/cfg");
  for (const CPackageInfo* package : {static_cast<const CPackageInfo*>(nullptr)}) {
    const CAudioPluginDllFilePaths paths("/p/Some Plugin.so", package);
    EXPECT_EQ(m_home + "/Documents/Pellowin Audio/Some Plugin/", paths.GetUserDataFolder());
    EXPECT_EQ(m_home + "/cfg/Pellowin Audio/Some Plugin/global.pref", paths.GetGlobalSettingsFile());
    EXPECT_STREQ("Pellowin Audio__", paths.GetPackageKey());
  }
  // A package with empty names falls back just as a null one does, and its third string becomes
  // one more folder at the end.
  const CPackageInfo noMaker("", "", "Extra");
  const CAudioPluginDllFilePaths paths("/p/Some Plugin.so", &noMaker);
  EXPECT_EQ(m_home + "/Documents/Pellowin Audio/Some Plugin/Extra/", paths.GetUserDataFolder());
}

TEST_F(AudioPluginDataPathTest, DataFolderBesideThisTestsOwnBinary) {
  // With no module path given, the object has to find the module its own code lives in.
  const CAudioPluginDllFilePaths paths(nullptr);
  const std::string data = paths.GetFactoryDataFolder();
  // The library is linked into the test program, so the module is the program itself.
  const std::string self = fs::canonical("/proc/self/exe").string();
  // The program has no ".so" to drop, so " data" follows its whole name.
  EXPECT_EQ(self + " data", data);
}

// Writing into the user's folders makes the folders on the way; nothing is made for a path
// outside them.
TEST_F(AudioPluginDataPathTest, TheFirstFileWrittenMakesItsUserFolder) {
  const CPackageInfo package("Qoravel", "SOLVARA VOCODER LITO 4", "");
  const CAudioPluginDllFilePaths paths("/p/SOLVARA VOCODER LITO VST3.so", &package);
  const std::string outside = m_home + "/elsewhere/sub/x.preset";
  // A path outside the user's folders is not a failure: the call returns true and leaves the disk
  // alone.
  EXPECT_TRUE(CreateFolderToWrite(paths, outside.c_str()));
  EXPECT_FALSE(fs::exists(m_home + "/elsewhere"));
  // Begins with the presets folder as text, but the three steps up pass Presets, the product and
  // the maker, and end at Documents/escaped. Comparing prefixes without resolving the dots would
  // let it through.
  const std::string escaping = std::string(paths.GetUserPresetsFolder()) + "../../../escaped/x.preset";
  EXPECT_TRUE(CreateFolderToWrite(paths, escaping.c_str()));
  EXPECT_FALSE(fs::exists(m_home + "/Documents/escaped"));
  EXPECT_FALSE(fs::exists(paths.GetUserDataFolder()));

  const std::string preset = std::string(paths.GetUserPresetsFolder()) + "Bank/x.preset";
  EXPECT_TRUE(CreateFolderToWrite(paths, preset.c_str()));
  // The folders down to Bank are made, but not the sibling Skins folder, nor the preset file
  // itself, which is left to the caller to write.
  EXPECT_TRUE(fs::is_directory(std::string(paths.GetUserPresetsFolder()) + "Bank"));
  EXPECT_FALSE(fs::exists(paths.GetUserSkinsFolder()));
  EXPECT_FALSE(fs::exists(preset));
}
