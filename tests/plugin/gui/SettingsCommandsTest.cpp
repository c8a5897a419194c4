// The settings commands over a plug-in's connections, the dialog replaced by a script
// that edits what the dialog would edit: what "Ok" applies in each form, what "Cancel"
// leaves, and the two commands between the preset and the global settings.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "GUITestSupport.h"
#include "datamodel/CaptureParam.h"
#include "plugin/gui/SettingsCommands.h"

using namespace PluginGUITest;

namespace {

using DataModel::ICaptureParam;
using DataModel::IConstParamInfo;
using BoolValue = Core::TValue<bool, Core::CEventProvider>;

// The number of parameters, and so the length of each input and output table in these tests.
constexpr int kCount = 3;

struct CParams : Containers::IVector<ICaptureParam> {
  std::int32_t GetCount() const override { return kCount; }
  const ICaptureParam& GetAt(int i) const override { return params[i]; }
  ICaptureParam& GetAt(int i) override { return params[i]; }
  std::array<DataModel::Objects::CCaptureParam, kCount> params;
};

struct CInfos : Containers::IConstVector<IConstParamInfo> {
  // Keeps a reference to the parameters and reads their descriptions on demand, so the parameters
  // must outlive this view.
  explicit CInfos(const CParams& p) : params(p) {}
  std::int32_t GetCount() const override { return kCount; }
  const IConstParamInfo& GetAt(int i) const override { return params.params[i].GetInfo(); }
  const CParams& params;
};

// Never ticks; a command handed over with its removal is deleted, as the real providers do.
struct CNoTimers : System::ITimerProvider {
  void AddTimer(int, Core::ICommand*) override {}
  void RemoveTimer(Core::ICommand* command, bool destroy) override {
    // With destroy set, ownership passes to the provider, and without this delete the command
    // would leak. Without it the caller keeps the command.
    if (destroy) delete command;
  }
};

// Records what the commands ask of the controller; the dialog is a script.
struct CHost : ISettingsCommandsHost {
  GUI::NativeHandle GetOwnerWindow() override { return window; }
  System::ITimerProvider* GetTimerProvider() override { return &timers; }
  bool IsSkinFileChoiceShown() override { return true; }
  bool UsesDefaultSkin() override { return usesDefault; }
  std::string GetSkinFilePath() override { return skin; }
  std::string GetFactoryDefaultSkinPath() override { return "/factory/default.xml"; }
  void ApplySkinChoice(bool useDefault, const std::string& path) override {
    appliedDefault = useDefault;
    appliedSkin = path;
  }
  void LoadGlobalSkin(const std::string& path) override { loadedGlobal = path; }
  void MarkPresetModified() override { ++modified; }
  void RecordHistoryStep() override { ++steps; }
  void NotifyValuesChanged() override { ++notified; }
  bool RunSettingsDialog(CPluginSettingsValues& values, const std::string& dialogTitle,
                         Serialization::CXmlDataObject&, int dialogTab) override {
    title = dialogTitle;
    tab = dialogTab;
    shown = values;
    // The script plays the user: it edits the values and returns true for Ok or false for Cancel.
    // With no script set, the dialog counts as cancelled.
    return script ? script(values) : false;
  }

  CNoTimers timers;
  GUI::NativeHandle window = 5;
  bool usesDefault = true;
  std::string skin = "/skins/own.xml";
  std::function<bool(CPluginSettingsValues&)> script;
  CPluginSettingsValues shown;
  std::string title, appliedSkin, loadedGlobal;
  bool appliedDefault = false;
  // The tab starts at a number that no test passes in, so a dialog that never ran can't be
  // mistaken for one opened at a given tab.
  int tab = -9, modified = 0, steps = 0, notified = 0;
};

class SettingsCommandsTest : public ::testing::Test {
 protected:
  // Relies on the order of the members: the tree has to exist before the fixture takes its root,
  // and params before infos refers to them.
  SettingsCommandsTest() : fixture(tree.root), infos(params), midi(kCount, kCount) {
    fixture.settings.InitParameterDescriptions(infos, infos);
    auto& e = fixture.connections.Entries();
    e.midiController = &midi;
    // Inputs and outputs share one parameter list, but their assignments are separate tables in
    // midi.
    e.inputParams = &params;
    e.outputParams = &params;
    e.midiInputDefault = &inputDefault;
    e.midiOutputDefault = &outputDefault;
    // Each source has its own range, so a number tells where it came from: 11 is the preset's
    // input 1, 21 its output 1, and 101 the global assignment 1.
    for (int i = 0; i < kCount; ++i) {
      midi.GetInputCCSettings().GetAt(i).SetNumber(10 + i);
      midi.GetOutputCCSettings().GetAt(i).SetNumber(20 + i);
    }
    // The global assignments: controller 100 + i on channel 9.
    CInputMIDICCSettings global(kCount);
    for (int i = 0; i < kCount; ++i) {
      global.GetAt(i).SetNumber(100 + i);
      global.GetAt(i).SetChannel(9);
    }
    // The same table is stored for inputs and outputs, so after taking the global settings both
    // sides show 100 + i.
    fixture.settings.SetInputCCSettings(global);
    fixture.settings.SetOutputCCSettings(global);
    commands.SetConnections(&fixture.connections);
  }
  IMIDICCSetting& In(int i) { return midi.GetInputCCSettings().GetAt(i); }
  IMIDICCSetting& Out(int i) { return midi.GetOutputCCSettings().GetAt(i); }

  CTempTree tree;
  CSkinFixture fixture;
  CParams params;
  CInfos infos;
  CMIDIController midi;
  BoolValue inputDefault{false}, outputDefault{false};
  CHost host;
  // Declared last, so it is destroyed first, while the host and the connections it uses still
  // exist.
  CSettingsCommands commands{host};
};

TEST_F(SettingsCommandsTest, CancelLeavesEverySettingAsItWas) {
  host.script = [](CPluginSettingsValues& v) {
    // Both edits would be visible below if anything were applied before the dialog's answer is
    // known.
    v.inputSettings[0]->SetNumber(77);
    v.useGlobalInput->SetValue(true);
    return false;
  };
  commands.OpenPresetSettings(2);
  EXPECT_EQ(host.tab, 2);
  EXPECT_EQ(host.title, "Current Preset Settings") << "no product information: no name before it";
  EXPECT_EQ(In(0).GetNumber(), 10);
  EXPECT_FALSE(inputDefault.GetValue());
  // The counters only go up, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(host.modified + host.steps + host.notified, 0);
}

TEST_F(SettingsCommandsTest, ThePresetFormHasNoRefreshRateAndOkAppliesTheEditedCopies) {
  // Checks inside the script run only if the dialog is opened. The checks after the command, which
  // need the script's edits, also prove that it ran.
  host.script = [](CPluginSettingsValues& v) {
    EXPECT_EQ(v.refreshRate, nullptr);
    EXPECT_NE(v.useGlobalSkin, nullptr);
    EXPECT_EQ(v.inputSettings.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(v.inputSettings[1]->GetNumber(), 11) << "copies of the controller's settings";
    v.inputSettings[1]->SetChannel(4);
    v.outputSettings[2]->SetNumber(55);
    v.sendMIDIEvents->SetValue(true);
    v.useGlobalSkin->SetValue(false);
    v.skinPath->SetValue("/skins/other.xml");
    return true;
  };
  commands.OpenPresetSettings(-1);
  EXPECT_EQ(In(1).GetChannel(), 4);
  EXPECT_EQ(Out(2).GetNumber(), 55);
  EXPECT_TRUE(midi.IsMIDIOutForInputParamsEnabled());
  EXPECT_FALSE(host.appliedDefault);
  EXPECT_EQ(host.appliedSkin, "/skins/other.xml");
  // One mark, one history step and one notification for the whole form, although five values were
  // edited. A single undo step thus covers everything the dialog applied.
  EXPECT_EQ(host.modified, 1);
  EXPECT_EQ(host.steps, 1);
  EXPECT_EQ(host.notified, 1);
}

TEST_F(SettingsCommandsTest, UseGlobalSettingDiscardsTheTablesEditsAndTakesTheGlobalOnes) {
  host.script = [](CPluginSettingsValues& v) {
    // Input 0 is edited to 77 and then put on the global setting, so it must end at 100. Output 0
    // gets a similar edit without the switch and keeps its 88, which shows that the two pages are
    // decided separately.
    v.inputSettings[0]->SetNumber(77);
    v.outputSettings[0]->SetNumber(88);
    v.useGlobalInput->SetValue(true);
    return true;
  };
  commands.OpenPresetSettings(1);
  EXPECT_EQ(In(0).GetNumber(), 100) << "the global input assignment, not the edit";
  EXPECT_EQ(In(0).GetChannel(), 9);
  EXPECT_EQ(Out(0).GetNumber(), 88) << "the output page was not on the global setting";
  EXPECT_TRUE(inputDefault.GetValue());
  EXPECT_FALSE(outputDefault.GetValue());
}

TEST_F(SettingsCommandsTest, TheGlobalFormSavesItsSettingsAndReloadsOnlyAPresetFollowingTheGlobalSkin) {
  host.script = [](CPluginSettingsValues& v) {
    EXPECT_NE(v.refreshRate, nullptr);
    EXPECT_EQ(v.useGlobalSkin, nullptr);
    EXPECT_EQ(v.useGlobalInput, nullptr);
    EXPECT_STREQ(v.skinPath->GetValue(), "/factory/default.xml") << "no global skin file: the factory one";
    EXPECT_EQ(v.inputSettings[2]->GetNumber(), 102) << "copies of the global settings";
    v.inputSettings[2]->SetNumber(42);
    v.refreshRate->SetValue(40);
    v.skinPath->SetValue("/skins/new.xml");
    return true;
  };
  // The first run is for a preset with its own skin: the new global path is saved, but no skin may
  // be loaded for this preset.
  host.usesDefault = false;
  commands.OpenGlobalSettings();
  EXPECT_EQ(host.title, "Global Settings");
  // The settings are read back into a new table of the same length, so the check sees what was
  // stored and not the copies the dialog edited.
  CInputMIDICCSettings saved(kCount);
  fixture.settings.GetInputCCSettings(saved);
  EXPECT_EQ(saved.GetAt(2).GetNumber(), 42);
  EXPECT_EQ(fixture.settings.GetOutputRefreshRate(), 40);
  EXPECT_TRUE(fs::exists(tree.root + "/settings/global.pref"));
  EXPECT_EQ(host.loadedGlobal, "") << "the preset has its own skin";
  EXPECT_EQ(In(2).GetNumber(), 12) << "the preset's own assignments are not touched";

  // The second run saves the same path for a preset that follows the global skin, and now the host
  // is asked to load it.
  host.usesDefault = true;
  host.script = [](CPluginSettingsValues& v) {
    v.skinPath->SetValue("/skins/new.xml");
    return true;
  };
  commands.OpenGlobalSettings();
  EXPECT_EQ(host.loadedGlobal, "/skins/new.xml");
  // One in total over both runs of the command.
  EXPECT_EQ(host.modified, 1);
}

TEST_F(SettingsCommandsTest, UseAndSaveAsGlobalControlSettings) {
  commands.UseGlobalControlSettings();
  EXPECT_EQ(In(1).GetNumber(), 101);
  EXPECT_EQ(Out(1).GetNumber(), 101);
  EXPECT_TRUE(inputDefault.GetValue());
  EXPECT_TRUE(outputDefault.GetValue());
  // Inputs and outputs are both replaced, yet this is one step in the history.
  EXPECT_EQ(host.steps, 1);

  // The inputs follow the global ones, so only the outputs are saved as global.
  outputDefault.SetValue(false);
  // 60 must not reach the global inputs, which stay at 100 because inputDefault is still true. 61
  // does become the global output, as outputDefault was just switched off.
  In(0).SetNumber(60);
  Out(0).SetNumber(61);
  commands.SaveAsGlobalControlSettings();
  CInputMIDICCSettings inputs(kCount);
  COutputMIDICCSettings outputs(kCount);
  fixture.settings.GetInputCCSettings(inputs);
  fixture.settings.GetOutputCCSettings(outputs);
  EXPECT_EQ(inputs.GetAt(0).GetNumber(), 100);
  EXPECT_EQ(outputs.GetAt(0).GetNumber(), 61);
}

TEST_F(SettingsCommandsTest, CommandsWithoutTheirConnectionsDoNothing) {
  bool ran = false;
  // The assignment is also the return value, so a dialog opened by mistake would be answered with
  // Ok and its values applied.
  host.script = [&](CPluginSettingsValues&) { return ran = true; };
  // The entry is cleared after SetConnections was called, so the commands have to look at the
  // connections each time they run and not rely on what was there at the start.
  fixture.connections.Entries().midiController = nullptr;
  commands.OpenPresetSettings(-1);
  commands.OpenGlobalSettings();
  commands.UseGlobalControlSettings();
  EXPECT_FALSE(ran);
  fixture.connections.Entries().midiController = &midi;
  // Now the controller is back and the global settings are gone. Opening their form and saving to
  // them must both do nothing.
  fixture.connections.Entries().globalSettings = nullptr;
  commands.OpenGlobalSettings();
  commands.SaveAsGlobalControlSettings();
  EXPECT_FALSE(ran);
  // Covers both halves: UseGlobalControlSettings without a controller must not leave an empty step
  // in the history either.
  EXPECT_EQ(host.steps, 0);
}

}  // namespace
