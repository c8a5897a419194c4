// Preset lists and trees, bank numbering, selection, preset files and the user's
// default preset.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "serialization/XmlDataObject.h"
#include "testing/CoreTestAdapter.h"

using namespace PluginTest;
using namespace Wexel;
using namespace Wexel::Audio::Plugin;

namespace {

class PresetsTest : public CoreTest {
 protected:
  // The example tree: two factory presets; user sub-folders X (two presets) and Y
  // (one), and one loose "Default.preset".
  void WriteExampleTree() {
    WritePreset(FactoryFolder() + "Alpha.preset", 0.1);
    WritePreset(FactoryFolder() + "Beta.preset", 0.2);
    WritePreset(UserFolder() + "X/x1.preset", 0.3);
    WritePreset(UserFolder() + "X/x2.preset", 0.4);
    WritePreset(UserFolder() + "Y/y1.preset", 0.5);
    WritePreset(UserFolder() + "Default.preset", 0.6);
    WritePreset(UserFolder() + "X/SHOUT.PRESET", 0.9);
    WritePreset(UserFolder() + "X/notes.txt", 0.9);
  }
  std::vector<std::string> Names(const IPresets& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i).GetName());
    return names;
  }
};

}  // namespace

TEST_F(PresetsTest, TheExampleTreeAndItsBanks) {
  WriteExampleTree();
  auto core = MakeProductCore();
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta"}), Names(core->GetFactoryPresets()));
  EXPECT_EQ((std::vector<std::string>{"x1", "x2", "y1", "Default"}), Names(core->GetUserPresets()));
  EXPECT_EQ((std::vector<std::int32_t>{2, 4, 5}), core->GetPresetBankStarts());
  ASSERT_NE(nullptr, core->GetDefaultPreset());
  EXPECT_EQ(UserFolder() + "Default.preset", core->GetDefaultPreset()->GetPath());

  auto& tree = core->GetUserPresetsTree();
  EXPECT_STREQ("User Presets", tree.GetName());
  ASSERT_EQ(2, tree.GetSubFolders().GetCount());
  EXPECT_STREQ("X", tree.GetSubFolders().GetAt(0).GetName());
  EXPECT_EQ(2, tree.GetSubFolders().GetAt(0).GetItems().GetCount());
  EXPECT_EQ(2, tree.GetSubFolders().GetAt(1).GetItems().GetAt(0));
  ASSERT_EQ(1, tree.GetItems().GetCount());
  EXPECT_EQ(3, tree.GetItems().GetAt(0));
  EXPECT_STREQ("Factory Presets", core->GetFactoryPresetsTree().GetName());

  CTestAdapter adapter(*core);
  struct Case {
    int bank, program, expected;
  } cases[] = {{2, 0, 4}, {1, 2, 0}, {3, 0, 5}, {4, 0, 0}, {0, 1, 1}, {1, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bank) + "/" + std::to_string(c.program));
    core->SelectPresetByIndex(0);  // ignored requests leave this one current
    core->SelectProgram(c.bank, c.program);
    EXPECT_EQ(c.expected, core->GetCurrentPresetIndex());
  }
  // Selecting flat index 3 puts the current bank at 1: program 0 then means index 2.
  core->SelectPresetByIndex(3);
  EXPECT_EQ(1, core->GetProgramBank());
  core->SelectProgram(core->GetProgramBank(), 0);
  EXPECT_EQ(2, core->GetCurrentPresetIndex());
  EXPECT_NEAR(0.3, adapter.inputs.GetAt(3).GetValue(), 1e-9);

  // Next and previous wrap around.
  core->SelectPresetByIndex(5);
  core->SelectNextPreset();
  EXPECT_EQ(0, core->GetCurrentPresetIndex());
  core->SetCurrentPresetIndex(-1);
  core->SelectPreviousPreset();
  EXPECT_EQ(5, core->GetCurrentPresetIndex());
  char* name = core->GetCurrentPresetName();
  EXPECT_STREQ("Default", name);
  delete[] name;
}

TEST_F(PresetsTest, SavingLoadingAndTheDefaultPreset) {
  WritePreset(FactoryFolder() + "Factory Presets/Default.preset", 0.25);
  auto core = MakeProductCore();
  EXPECT_EQ(kFactoryDefaultPreset, core->GetDefaultPresetMode());
  CTestAdapter adapter(*core);
  ASSERT_NE(nullptr, core->GetDefaultPreset());

  // Saving a preset: the file appears, becomes current and is listed.
  adapter.inputs.GetAt(3).SetValue(0.75);
  adapter.inputs.GetAt(0).SetValue(1.0);
  const std::string path = UserFolder() + "Warm Pad.preset";
  ASSERT_TRUE(core->SavePreset(path.c_str(), nullptr));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  char* name = core->GetCurrentPresetName();
  EXPECT_STREQ("Warm Pad", name);
  delete[] name;
  EXPECT_EQ(1, core->GetCurrentPresetIndex());

  // A failed write changes neither the file list nor the current preset.
  EXPECT_FALSE(core->SavePreset((m_home + "/missing/folder/X.preset").c_str(), nullptr));
  name = core->GetCurrentPresetName();
  EXPECT_STREQ("Warm Pad", name);
  delete[] name;

  // Loading it back: the locked bypass and output gain keep their values.
  adapter.inputs.GetAt(3).SetValue(0.0);
  adapter.inputs.GetAt(1).SetValue(3.0);
  adapter.inputs.GetAt(0).SetValue(0.0);
  ASSERT_TRUE(core->GetUserPresets().GetAt(0).Load());
  EXPECT_EQ(0.75, adapter.inputs.GetAt(3).GetValue());
  EXPECT_EQ(3.0, adapter.inputs.GetAt(1).GetValue());
  EXPECT_EQ(0.0, adapter.inputs.GetAt(0).GetValue());

  // A preset file that vanished: false, nothing changes.
  fs::remove(path);
  adapter.inputs.GetAt(3).SetValue(0.5);
  EXPECT_FALSE(core->GetUserPresets().GetAt(0).Load());
  EXPECT_EQ(0.5, adapter.inputs.GetAt(3).GetValue());

  // The user's default preset replaces the factory one while it exists.
  adapter.inputs.GetAt(3).SetValue(0.125);
  ASSERT_TRUE(core->SaveAsDefaultPreset());
  ASSERT_TRUE(fs::exists(UserFolder() + "Default.preset"));
  EXPECT_EQ(UserFolder() + "Default.preset", core->GetDefaultPreset()->GetPath());
  adapter.inputs.GetAt(3).SetValue(0.9);
  ASSERT_TRUE(core->LoadInitState());
  EXPECT_EQ(0.125, adapter.inputs.GetAt(3).GetValue());
  core->DeleteDefaultPreset();
  EXPECT_FALSE(fs::exists(UserFolder() + "Default.preset"));
  EXPECT_EQ(FactoryFolder() + "Factory Presets/Default.preset", core->GetDefaultPreset()->GetPath());
  core->DeleteDefaultPreset();  // no user default: no error

  // A reset at set-up loads the default preset.
  adapter.Setup(48000, 256, true);
  EXPECT_EQ(0.25, adapter.inputs.GetAt(3).GetValue());
}

TEST_F(PresetsTest, WithoutADefaultPresetTheInitialStateIsTheDefaults) {
  WritePreset(FactoryFolder() + "Other/Default.preset", 0.25);
  auto core = MakeProductCore();
  EXPECT_EQ(kNoFactoryDefaultPreset, core->GetDefaultPresetMode()) << "not under \"Factory\"";
  EXPECT_NE(nullptr, core->GetDefaultPreset());
  fs::remove_all(FactoryFolder() + "Other");
  auto plain = MakeProductCore();
  EXPECT_EQ(nullptr, plain->GetDefaultPreset());
  CTestAdapter adapter(*plain);
  adapter.inputs.GetAt(3).SetValue(0.9);
  adapter.inputs.GetAt(0).SetValue(1.0);
  ASSERT_TRUE(plain->LoadInitState());
  EXPECT_EQ(plain->GetInputParamInfos().GetAt(3).GetDefaultValue(), adapter.inputs.GetAt(3).GetValue());
  EXPECT_EQ(0.0, adapter.inputs.GetAt(0).GetValue());
}

TEST_F(PresetsTest, AFolderLinkBackUpEndsTheScan) {
  WritePreset(UserFolder() + "Loop/a.preset", 0.5);
  fs::create_directory_symlink(UserFolder(), UserFolder() + "Loop/again");
  auto core = MakeProductCore();
  EXPECT_GT(core->GetUserPresets().GetCount(), 1);
  EXPECT_LE(core->GetUserPresets().GetCount(), 40);
}
