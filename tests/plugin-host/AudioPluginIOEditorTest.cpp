// The I/O window's content without a window: the count and channel lists, what is displayed
// for a count, and the map edits of the user's choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin-host/AudioPluginIOEditor.h"
#include "testing/IdentityProcessor.h"

namespace {

using Wexel::Audio::DSP::CProcessorIOMap;
using Wexel::Audio::PluginHost::CAudioPluginIOEditor;
using Strings = std::vector<std::string>;
constexpr auto kIn = CAudioPluginIOEditor::kInputs;
constexpr auto kOut = CAudioPluginIOEditor::kOutputs;

// At most four inputs and one output; two inputs and one output now.
class CProcessor : public TestKit::CIdentityProcessor {
 public:
  CProcessor() : CIdentityProcessor(2) {}
  const Wexel::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_most; }
  const Wexel::Audio::DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return m_now; }

 private:
  // The most the plug-in can have: it sets the length of the count lists and the number of rows.
  // The current configuration below supplies the numbers shown after Automatic.
  Wexel::Audio::DSP::CProcessInfo m_most{4, 1};
  Wexel::Audio::DSP::CIOConfiguration m_now{2, 1, "Main"};
};

TEST(AudioPluginIOEditor, ListsOfAnAutomaticMap) {
  CProcessorIOMap map;
  CProcessor processor;
  CAudioPluginIOEditor editor(map, processor, 3, 3);
  // Entry 0 is Automatic and entry n + 1 stands for n channels, so four possible inputs give six
  // entries. ChooseCount takes these indexes, not counts.
  EXPECT_EQ(editor.GetCountEntries(kIn),
            (Strings{"Automatic (2)", "0 Inputs", "1 Input", "2 Inputs", "3 Inputs", "4 Inputs"}));
  EXPECT_EQ(editor.GetCountEntries(kOut), (Strings{"Automatic (1)", "0 Outputs", "1 Output"}));
  EXPECT_EQ(editor.GetCountSelection(kIn), 0);
  EXPECT_FALSE(editor.IsHeadingDisplayed(kIn));
  // There is a row for each possible input, whatever the count; an automatic count just displays
  // none of them.
  ASSERT_EQ(editor.GetRowCount(kIn), 4);
  for (int row = 0; row < 4; ++row) {
    EXPECT_FALSE(editor.IsRowDisplayed(kIn, row));
    // The channel list follows the host's three inputs, not the plug-in's four. Entry 0 is None
    // and entry k stands for the stored channel k - 1.
    EXPECT_EQ(editor.GetRowEntries(kIn, row), (Strings{"None", "Channel 1", "Channel 2", "Channel 3"}));
  }
  EXPECT_EQ(CAudioPluginIOEditor::RowLabel(0), "01.");
  EXPECT_EQ(CAudioPluginIOEditor::RowLabel(11), "12.");
}

TEST(AudioPluginIOEditor, CountChoicesDisplayRowsAndEditTheMap) {
  CProcessorIOMap map;
  CProcessor processor;
  CAudioPluginIOEditor editor(map, processor, 3, 3);
  editor.ChooseCount(kIn, 3);  // two inputs
  EXPECT_EQ(map.GetInputsCount(), 2);
  EXPECT_EQ(editor.GetCountEntries(kIn)[0], "Automatic") << "a fixed count shows no number";
  EXPECT_TRUE(editor.IsHeadingDisplayed(kIn));
  EXPECT_TRUE(editor.IsRowDisplayed(kIn, 1));
  EXPECT_FALSE(editor.IsRowDisplayed(kIn, 2));
  // Fixing the count connects the rows straight through: row 0 to stored channel 0, shown as entry
  // 1, and row 1 to channel 1, shown as entry 2.
  EXPECT_EQ(editor.GetRowSelection(kIn, 0), 1);
  EXPECT_EQ(editor.GetRowSelection(kIn, 1), 2);
  editor.ChooseCount(kIn, 4);  // three: the added row is unconnected
  EXPECT_TRUE(editor.IsRowDisplayed(kIn, 2));
  EXPECT_EQ(editor.GetRowSelection(kIn, 2), 0);
  EXPECT_EQ(map.GetInputChannel(2), -1) << "refilling wrote nothing";
  // Entry 3 is Channel 3, stored zero-based as 2.
  editor.ChooseChannel(kIn, 2, 3);
  EXPECT_EQ(map.GetInputChannel(2), 2);
  editor.ChooseChannel(kIn, 0, 0);
  EXPECT_EQ(map.GetInputChannel(0), -1) << "None stores no channel";
  // Entry 1 is a fixed count of zero, which is not the same as Automatic at entry 0, though both
  // hide the heading and the rows.
  editor.ChooseCount(kIn, 1);  // none
  EXPECT_FALSE(editor.IsHeadingDisplayed(kIn));
  EXPECT_FALSE(editor.IsRowDisplayed(kIn, 0));
  editor.SetMute(true);
  EXPECT_TRUE(map.GetMuteUnusedChannels());
}

TEST(AudioPluginIOEditor, ChannelBeyondTheHostShowsNone) {
  CProcessorIOMap map;
  map.SetOutputsCount(1);
  // Stored channel 7 would need entry 8, but two host outputs give only entries 0 to 2, so the row
  // falls back to None while the map keeps its 7.
  map.SetOutputChannel(0, 7);
  CProcessor processor;
  CAudioPluginIOEditor editor(map, processor, 2, 2);
  EXPECT_EQ(editor.GetRowSelection(kOut, 0), 0);
  EXPECT_EQ(map.GetOutputChannel(0), 7) << "unchanged until the user picks";
}

}  // namespace

#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "tests/plugin-host/FirFixturePlugin.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

using namespace Wexel::Audio::PluginHost;

// Plays the user of the slot's dialogs. EditIOMap makes its edit before it answers, even when the
// answer is Cancel, so a cancelled edit that reached the slot's map would be seen.
struct CIODialogs : ISlotDialogs {
  bool ChooseFile(const std::string&, const std::string&, const std::string&, const std::string&,
                  std::string&) override {
    return false;
  }
  void ShowMessage(Icon, const std::string&, const std::string&) override {}
  bool EditIOMap(const std::string& t, CAudioPluginIOEditor& editor) override {
    title = t;
    // Entry 2 is a fixed count of one input, the 1 expected after confirming.
    editor.ChooseCount(kIn, 2);
    return confirm;
  }
  std::string title;
  bool confirm = true;
};

TEST(AudioPluginIOEditor, SlotStoresAConfirmedMapInANewValue) {
  ASSERT_TRUE(HostFir::firRegistered);
  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 48000);
  skin.Param("dsp.connected_inputs_count", 0, 64, 2);
  skin.Param("dsp.connected_outputs_count", 0, 64, 4);
  auto& property = skin.Property("dsp.input_property0");
  // Stays alive to the end of the test and keeps its plug-in, so the last comparison is between
  // two living instances and not with a reused address.
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.SetPluginID(HostFir::CFirPlugin::ClassId));
  property.SetValue(value);
  CLoadAudioPluginAction action(nullptr, nullptr,
                                HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property0"}});
  CIODialogs dialogs;
  action.SetDialogs(&dialogs);
  ASSERT_TRUE(action.Link(skin));

  dialogs.confirm = false;
  // Cancel is tried through the menu command and confirming through a direct call, so both ways
  // into the window are covered.
  action.BuildMenu().Find("Audio I/O...")->command();
  EXPECT_EQ(dialogs.title, "FIR Audio I/O");
  const auto* held = dynamic_cast<const CBuiltInPluginPropertyValue*>(&property.GetValue());
  ASSERT_NE(held, nullptr);
  // -1 is the automatic count, which the edit would have turned into 1.
  EXPECT_EQ(held->GetIOMap().GetInputsCount(), -1) << "Cancel keeps the slot's map";

  dialogs.confirm = true;
  action.OpenIOWindow();
  // Fetched again because confirming puts a new value into the property; the earlier pointer
  // belongs to the replaced one.
  held = dynamic_cast<const CBuiltInPluginPropertyValue*>(&property.GetValue());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetIOMap().GetInputsCount(), 1);
  EXPECT_NE(held->GetHeldPlugin(), nullptr);
  EXPECT_NE(held->GetHeldPlugin(), value.GetHeldPlugin()) << "a new value with its own instance";
}

}  // namespace
