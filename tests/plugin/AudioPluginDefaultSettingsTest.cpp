// "global.pref": saved and loaded, older file versions, the default assignment rule,
// a damaged file and a write that fails.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "StreamSupport.h"
#include "core/DebugOutput.h"
#include "datamodel/ParamInfo.h"
#include "plugin/AudioPluginDefaultSettings.h"

using namespace Wexel::Audio::Plugin;
using namespace PluginTest;
using Wexel::DataModel::IConstParamInfo;
using Wexel::DataModel::Objects::CParamInfo;
namespace fs = std::filesystem;

namespace {

// Saves, loads and damages a settings file in a temporary folder and checks which settings are in
// force afterwards. CInfos supplies parameter ranges and CFakePaths the file locations, and both
// go into the settings object under test. Its first InitParameterDescriptions call also reads the
// file, so a test must put the file in place, and set any values that should survive or be reset,
// before that call. CMIDIController objects serve as buffers for copying the controller lists out
// and back in, and the debug sink collects the reported lines for comparison.
class CInfos : public Wexel::Containers::IConstVector<IConstParamInfo> {
 public:
  explicit CInfos(int count) {
    // The range differs for each item, so a mix-up of items shows: item 0 runs 0..10, item 1 runs
    // -1..11, item 2 runs -2..12.
    for (int i = 0; i < count; ++i) m_infos.push_back(std::make_unique<CParamInfo>(2, -i, 10.0 + i, 0.0));
  }
  std::int32_t GetCount() const override { return std::int32_t(m_infos.size()); }
  // The reference points into this object, which must outlive whoever keeps it. The index is not
  // checked.
  const IConstParamInfo& GetAt(int index) const override { return *m_infos[std::size_t(index)]; }

 private:
  std::vector<std::unique_ptr<CParamInfo>> m_infos;
};

// Fills in three paths and leaves the others as the base class sets them. The settings folder
// itself is not created here.
class CFakePaths : public CAudioPluginFilePathsBase {
 public:
  explicit CFakePaths(const std::string& root) {
    m_factoryDataFolder = (root + "/factory data").c_str();
    m_factoryDefaultSkinFile = (root + "/factory data/Skins/default.xml").c_str();
    m_globalSettingsFile = (root + "/settings/global.pref").c_str();
  }
};

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Appends, so several reported lines end up in one string; the context must point to a std::string
// that lives as long as the sink is set.
void CaptureLine(const char* line, void* context) { static_cast<std::string*>(context)->append(line); }

class AudioPluginDefaultSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wexel-global-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_root = pattern;
  }
  void TearDown() override { fs::remove_all(m_root); }

  std::string m_root;
  // Three inputs and two outputs, so swapped lists would show; the controllers in the tests are
  // built with the same 3 and 2.
  CInfos m_inputs{3};
  CInfos m_outputs{2};
};

}  // namespace

TEST_F(AudioPluginDefaultSettingsTest, SaveThenLoadRestoresEveryKey) {
  CFakePaths paths(m_root);
  CAudioPluginDefaultSettings saved(paths);
  saved.InitParameterDescriptions(m_inputs, m_outputs);
  CMIDIController edited(3, 2);
  // The list is copied out, edited in the buffer and set back below; editing the buffer alone
  // changes nothing in the settings.
  saved.GetInputCCSettings(edited.GetInputCCSettings());
  EXPECT_EQ(-1.0, edited.GetInputCCSettings().GetAt(1).GetMin());
  EXPECT_EQ(11.0, edited.GetInputCCSettings().GetAt(1).GetMax());
  edited.GetInputCCSettings().GetAt(2).SetCurve(0);
  edited.GetOutputCCSettings().GetAt(1).SetNumber(33);
  saved.SetInputCCSettings(edited.GetInputCCSettings());
  saved.SetOutputCCSettings(edited.GetOutputCCSettings());
  // Lies under the factory data folder, so the file holds it relative to that folder, as
  // "Skins/dark.xml", and loading makes it a full path again.
  const std::string skin = m_root + "/factory data/Skins/dark.xml";
  saved.SetSkinFile(skin.c_str());
  saved.SetOutputRefreshRate(25.0);
  saved.SetProgramChangeChannel(7);
  saved.SetMIDIOutForInputParamsEnabled(true);
  // The settings folder does not exist yet, so saving has to create it.
  ASSERT_TRUE(saved.Save());

  const std::string text = ReadFile(paths.GetGlobalSettingsFile());
  EXPECT_NE(std::string::npos, text.find("<GlobalSettings"));
  EXPECT_NE(std::string::npos, text.find("\"Skins/dark.xml\"")) << text;
  // Only the settings file is left in the folder: the temporary one was renamed.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(m_root + "/settings"), fs::directory_iterator()));

  CAudioPluginDefaultSettings loaded(paths);
  loaded.InitParameterDescriptions(m_inputs, m_outputs);
  char* loadedSkin = nullptr;
  // The getter allocates the string and the caller frees it with delete[].
  loaded.GetSkinFile(loadedSkin);
  EXPECT_EQ(skin, loadedSkin);
  delete[] loadedSkin;
  CMIDIController back(3, 2);
  loaded.GetInputCCSettings(back.GetInputCCSettings());
  loaded.GetOutputCCSettings(back.GetOutputCCSettings());
  EXPECT_EQ(0, back.GetInputCCSettings().GetAt(2).GetCurve());
  EXPECT_EQ(33, back.GetOutputCCSettings().GetAt(1).GetNumber());
  EXPECT_EQ(25.0, loaded.GetOutputRefreshRate());
  EXPECT_EQ(7, loaded.GetProgramChangeChannel());
  EXPECT_TRUE(loaded.IsMIDIOutForInputParamsEnabled());

  // Later instances in the process do not read the file again.
  loaded.SetProgramChangeChannel(9);
  // The file still says 7, so a 9 afterwards shows that this second call did not read it.
  loaded.InitParameterDescriptions(m_inputs, m_outputs);
  EXPECT_EQ(9, loaded.GetProgramChangeChannel());
}

TEST_F(AudioPluginDefaultSettingsTest, Version2FileResetsNewerKeysButReadsTheLists) {
  CFakePaths paths(m_root);
  fs::create_directories(m_root + "/settings");
  {
    CAudioPluginDefaultSettings writer(paths);
    writer.InitParameterDescriptions(m_inputs, m_outputs);
    CMIDIController edited(3, 2);
    writer.GetInputCCSettings(edited.GetInputCCSettings());
    edited.GetInputCCSettings().GetAt(0).SetMIDIEnabled(true);
    writer.SetInputCCSettings(edited.GetInputCCSettings());
    CXmlDataObject document("GlobalSettings");
    writer.SerializeTo(document);
    // The file is first written in the current form, then marked as version 2 and stripped of one
    // key to stand for an older one.
    document.WriteInt("version", 2);
    document.RemoveItem("midiOutForInputParamsEnabled");
    ASSERT_TRUE(document.SaveFile(paths.GetGlobalSettingsFile()));
  }
  CAudioPluginDefaultSettings settings(paths);
  // Comes before the descriptions are set, because that call loads the file and takes this default
  // for the refresh rate. The writer above was never given 40, so the value cannot have come from
  // the file.
  settings.SetDefaultOutputRefreshRate(40.0);
  // This and the channel below are moved off their defaults so that the reset shows: true goes
  // back to false, and 3 to -1.
  settings.SetMIDIOutForInputParamsEnabled(true);
  settings.SetProgramChangeChannel(3);
  settings.InitParameterDescriptions(m_inputs, m_outputs);
  EXPECT_EQ(40.0, settings.GetOutputRefreshRate());
  EXPECT_EQ(-1, settings.GetProgramChangeChannel());
  EXPECT_FALSE(settings.IsMIDIOutForInputParamsEnabled());
  CMIDIController back(3, 2);
  settings.GetInputCCSettings(back.GetInputCCSettings());
  // Unlike the newer keys, the controller lists are taken from a version 2 file.
  EXPECT_TRUE(back.GetInputCCSettings().GetAt(0).IsMIDIEnabled());
}

// With 50 inputs the channel is 0 and the number is the index. With 200 they fill channels from 1
// upwards, 128 to each: index 199 is channel 2, number 199 - 128 = 71.
TEST_F(AudioPluginDefaultSettingsTest, DefaultAssignmentRule) {
  CFakePaths paths(m_root);
  struct Case {
    int inputs;
    int index;
    int channel;
    int number;
  } cases[] = {{50, 0, 0, 0},      {50, 49, 0, 49},  {200, 0, 1, 0},
               {200, 127, 1, 127}, {200, 128, 2, 0}, {200, 199, 2, 71}};
  for (const Case& c : cases) {
    CInfos infos(c.inputs);
    CAudioPluginDefaultSettings settings(paths);
    // No settings file exists in this test, so what follows is the plain default rule.
    settings.InitParameterDescriptions(infos, infos);
    CMIDIController controller(c.inputs, c.inputs);
    settings.InitInputCCSettings(controller.GetInputCCSettings());
    const IMIDICCSetting& s = controller.GetInputCCSettings().GetAt(c.index);
    EXPECT_EQ(c.channel, s.GetChannel()) << c.inputs << "/" << c.index;
    EXPECT_EQ(c.number, s.GetNumber()) << c.inputs << "/" << c.index;
    EXPECT_TRUE(s.IsAutomationEnabled());
    EXPECT_FALSE(s.IsMIDIEnabled());

    settings.InitOutputCCSettings(controller.GetOutputCCSettings());
    // Outputs start one number later than inputs: index 0 gets number 1, so index 127 would get
    // 128 and moves on to channel 2, number 0.
    EXPECT_EQ(1, controller.GetOutputCCSettings().GetAt(0).GetChannel());
    EXPECT_EQ(1, controller.GetOutputCCSettings().GetAt(0).GetNumber());
    if (c.inputs >= 128) {
      EXPECT_EQ(2, controller.GetOutputCCSettings().GetAt(127).GetChannel());
      EXPECT_EQ(0, controller.GetOutputCCSettings().GetAt(127).GetNumber());
    }
  }
}

TEST_F(AudioPluginDefaultSettingsTest, DamagedFileKeepsCurrentSettingsAndSaysWhy) {
  CFakePaths paths(m_root);
  CAudioPluginDefaultSettings settings(paths);
  // Runs while there is no file yet, so the damaged one is first met by the explicit Load below.
  settings.InitParameterDescriptions(m_inputs, m_outputs);
  settings.SetOutputRefreshRate(12.0);
  settings.SetProgramChangeChannel(5);
  fs::create_directories(m_root + "/settings");
  // Cut off before the attribute's value. The temporary stream closes at the end of the statement,
  // so the text is on disk before Load runs.
  std::ofstream(paths.GetGlobalSettingsFile()) << "<GlobalSettings version=\"4\" outputRefreshRate=";

  std::string lines;
  Wexel::System::SetDebugSink(&CaptureLine, &lines);
  EXPECT_FALSE(settings.Load());
  // Taken off at once, so that no later output is sent to the local string.
  Wexel::System::SetDebugSink(nullptr, nullptr);
  EXPECT_EQ(12.0, settings.GetOutputRefreshRate());
  EXPECT_EQ(5, settings.GetProgramChangeChannel());
  EXPECT_NE(std::string::npos, lines.find(paths.GetGlobalSettingsFile())) << lines;

  // No file at all is the first run: defaults, no complaint.
  fs::remove(paths.GetGlobalSettingsFile());
  lines.clear();
  Wexel::System::SetDebugSink(&CaptureLine, &lines);
  EXPECT_TRUE(settings.Load());
  Wexel::System::SetDebugSink(nullptr, nullptr);
  // A missing file is not the same as a damaged one: the rate of 12 set earlier gives way to the
  // default of 50.
  EXPECT_EQ(50.0, settings.GetOutputRefreshRate());
  EXPECT_TRUE(lines.empty());
}

// A file whose values do not read or lie outside their ranges is not applied in part:
// Load reports it, names the key, and every setting in force stays as it was.
TEST_F(AudioPluginDefaultSettingsTest, OutOfRangeValuesRefuseTheWholeFile) {
  CFakePaths paths(m_root);
  fs::create_directories(m_root + "/settings");
  // Filled by a default writer and kept as the valid base; each case changes one value in a fresh
  // copy, so a refusal can be put down to that value.
  CXmlDataObject good("GlobalSettings");
  {
    CAudioPluginDefaultSettings writer(paths);
    writer.InitParameterDescriptions(m_inputs, m_outputs);
    writer.SerializeTo(good);
  }
  const std::string base = m_root + "/good.pref";
  // Stored beside the settings folder, not in it, so the settings object does not load it.
  ASSERT_TRUE(good.SaveFile(base.c_str()));
  const struct {
    const char* key;  // inside a record when it holds a dot
    const char* text;
  } cases[] = {
      {"outputRefreshRate", "nan"},
      {"outputRefreshRate", "0"},
      {"outputRefreshRate", "-5"},
      {"outputRefreshRate", "1e308"},
      {"programChangeChannel", "9999"},
      {"programChangeChannel", "4.5"},
      {"version", "0x10"},
      {"version", "5"},
      {"midiOutForInputParamsEnabled", "yes"},
      {"inputCCSettings.item1.number", "2147483647"},
      {"inputCCSettings.item0.channel", "9999"},
      {"outputCCSettings.item1.min", "inf"},
      // Outside their parameter's range (item 1 runs -1..11).
      {"outputCCSettings.item1.min", "-1e308"},
      {"inputCCSettings.item1.max", "12"},
      {"inputCCSettings.item2.curve", "Wobbly"},
  };
  for (const auto& c : cases) {
    CXmlDataObject document("GlobalSettings");
    ASSERT_TRUE(document.LoadFile(base.c_str()));
    const std::string key = c.key;
    // A key without a dot is an attribute of the root. "inputCCSettings.item1.number" has dots at
    // 15 and 21, so the list is the first 15 characters, the item is the 5 from position 16, and
    // the rest is the attribute.
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos) {
      document.WriteString(c.key, c.text);
    } else {
      const std::size_t second = key.find('.', dot + 1);
      auto* list = document.GetRootElement()->FirstChildElement(key.substr(0, dot).c_str());
      ASSERT_NE(list, nullptr) << c.key;
      auto* item = list->FirstChildElement(key.substr(dot + 1, second - dot - 1).c_str());
      ASSERT_NE(item, nullptr) << c.key;
      item->SetAttribute(key.substr(second + 1).c_str(), c.text);
    }
    ASSERT_TRUE(document.SaveFile(paths.GetGlobalSettingsFile()));

    CAudioPluginDefaultSettings settings(paths);
    // Set before the first load, so that both the load inside InitParameterDescriptions and the
    // explicit one have something to overwrite if they apply any of the file.
    settings.SetOutputRefreshRate(12.0);
    settings.SetProgramChangeChannel(5);
    std::string lines;
    Wexel::System::SetDebugSink(&CaptureLine, &lines);
    settings.InitParameterDescriptions(m_inputs, m_outputs);
    // The file was already refused once in the call above; loading again gives a result to check,
    // and that has to be false too.
    EXPECT_FALSE(settings.Load()) << c.key << "=" << c.text;
    Wexel::System::SetDebugSink(nullptr, nullptr);
    EXPECT_EQ(12.0, settings.GetOutputRefreshRate()) << c.key << "=" << c.text;
    EXPECT_EQ(5, settings.GetProgramChangeChannel()) << c.key << "=" << c.text;
    CMIDIController back(3, 2);
    settings.GetInputCCSettings(back.GetInputCCSettings());
    // The default rule gives item 1 number 1, so the list is also untouched, even in the cases
    // where the bad value sits elsewhere.
    EXPECT_EQ(1, back.GetInputCCSettings().GetAt(1).GetNumber()) << c.key << "=" << c.text;
    EXPECT_NE(std::string::npos, lines.find("\"" + key + "\" does not read or is out of range")) << lines;
  }
}

// The skin the settings name is loaded with its scripts: a path that leaves the product's
// folders is refused with a line, and the factory skin stays; the rest of the file applies.
TEST_F(AudioPluginDefaultSettingsTest, ASkinOutsideTheProductsFoldersIsRefused) {
  CFakePaths paths(m_root);
  fs::create_directories(m_root + "/settings");
  fs::create_directories(m_root + "/factory data/Skins");
  // The link itself lies in the skins folder and its name looks harmless; only following it to its
  // target shows that it leads outside.
  fs::create_symlink("/etc/passwd", m_root + "/factory data/Skins/link.xml");
  // Two relative paths that climb out, one of them starting with "Skins/", then an absolute path
  // and the link: each has to be judged by where it ends up, not by how it begins.
  for (const std::string stored :
       {"../../../../etc/passwd", "/etc/passwd", "Skins/../../outside.xml", "Skins/link.xml"}) {
    SCOPED_TRACE(stored);
    std::ofstream(paths.GetGlobalSettingsFile())
        << "<GlobalSettings version=\"4\" skinFile=\"" << stored << "\" outputRefreshRate=\"25\"/>";
    CAudioPluginDefaultSettings settings(paths);
    std::string lines;
    Wexel::System::SetDebugSink(&CaptureLine, &lines);
    settings.InitParameterDescriptions(m_inputs, m_outputs);
    Wexel::System::SetDebugSink(nullptr, nullptr);
    char* skin = nullptr;
    settings.GetSkinFile(skin);
    EXPECT_STREQ(skin, paths.GetFactoryDefaultSkinFile());
    delete[] skin;
    EXPECT_NE(lines.find("skin outside the skins folders refused"), std::string::npos) << lines;
    // The refusal concerns the skin alone: the rate from the same file is applied, unlike a value
    // out of range, which rejects the whole file.
    EXPECT_EQ(settings.GetOutputRefreshRate(), 25.0);
  }
}

// A write cut short (here: the file size limit) leaves the previous file whole.
TEST_F(AudioPluginDefaultSettingsTest, FailedWriteKeepsTheOldFile) {
  CFakePaths paths(m_root);
  CAudioPluginDefaultSettings settings(paths);
  settings.InitParameterDescriptions(m_inputs, m_outputs);
  ASSERT_TRUE(settings.Save());
  const std::string before = ReadFile(paths.GetGlobalSettingsFile());
  // Makes sure the file is well over the 64 bytes allowed below, so the limit really cuts the next
  // write short.
  ASSERT_GT(before.size(), 200u);

  // Makes the new content differ from the old, so a replaced file would show in the comparison.
  settings.SetProgramChangeChannel(11);
  rlimit old{};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
  // Going over the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with an error that Save can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Lowers the soft limit and keeps the hard one, so the process may raise it again afterwards
  // without special rights.
  small.rlim_cur = 64;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  std::string lines;
  Wexel::System::SetDebugSink(&CaptureLine, &lines);
  // The result is kept and checked later, because the limit holds for every file the process
  // writes, including any the test framework writes.
  const bool saved = settings.Save();
  Wexel::System::SetDebugSink(nullptr, nullptr);
  // The limit goes back up before the signal handler is restored, so no write meets the small
  // limit with the default action in place.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(before, ReadFile(paths.GetGlobalSettingsFile()));
  // One entry in the folder means the partly written temporary file was removed as well.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(m_root + "/settings"), fs::directory_iterator()));
  EXPECT_NE(std::string::npos, lines.find("cannot write"));
}
