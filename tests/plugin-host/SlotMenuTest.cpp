// The slot's menu as data: its items for an empty slot, a missing plug-in and a loaded one, the
// grouping of long lists, the MIDI routing ticks and the oversampling labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "audio/dsp/MIDIRoutingTable.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "tests/plugin-host/FirFixturePlugin.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

using namespace Wexel::Audio::PluginHost;
using HostSkin::CAttributes;
using HostSkin::CParamsPlugin;
using HostSkin::CSkinObjects;
using HostSkin::MakeParam;
using Labels = std::vector<std::string>;

// A value of the VST2 class whose module is missing.
class CMissingVST2Value : public CBuiltInPluginPropertyValue {
 public:
  // The type id is what marks the value as one of the VST2 class. No plug-in id is set, so it
  // holds no instance and the slot counts as missing.
  const char* GetTypeId() const override { return "{37B3E375-2258-4189-8507-350088B68F4C}"; }
  // Overridden so that a copy keeps this class, and with it the type id.
  IDynamicPropertyValue* Clone() const override { return new CMissingVST2Value(); }
  bool Equals(const IDynamicPropertyValue&) const override { return false; }
};

// Creates every object the attribute lists in these tests can name, so each test decides by its
// attributes alone what the slot is linked to.
struct MenuSkin {
  MenuSkin() {
    skin.Param("alive", 0, 1, 1);
    // The oversampling labels are computed from this rate.
    skin.Param("dsp.sample_rate", 0, 192000, 44100);
    skin.Property("mapping");
    skin.Property("routing");
    skin.String("name");
    skin.String("custom");
    for (const char* id : {"c0", "c1"}) skin.Param(id);
  }
  // Links a new action to this skin and gives it to the caller. The action must be destroyed
  // before the skin; a local declared after the MenuSkin is.
  std::unique_ptr<CLoadAudioPluginAction> Link(CAttributes attributes) {
    auto action = std::make_unique<CLoadAudioPluginAction>(nullptr, nullptr, attributes);
    EXPECT_TRUE(action->Link(skin));
    return action;
  }
  CSkinObjects skin;
  // The name ends in 1, so this is slot 1, the number that the routing connections below must
  // carry to belong to it.
  HostSkin::CCaptureCustomProperty& property = skin.Property("dsp.input_property1");
  HostSkin::CCaptureParam& showEditor = skin.Param("show", 0, 1, 0);
};

// Attributes for a slot with every optional feature. A port is known by its position in its list:
// A is input 0 and D input 3, Y is output 1.
CAttributes Full() {
  return {{"plugin_property_id", "dsp.input_property1"},
          {"param_mapping_property_id", "mapping"},
          {"midi_routing_property_id", "routing"},
          {"midi_input_ports", "A;B;C;D"},
          {"midi_output_ports", "X;Y"},
          {"plugin_show_editor_param_id", "show"},
          {"plugin_name_string_id", "name"},
          {"plugin_custom_name_string_id", "custom"},
          {"mapping_parameters_ids", "c0;c1"}};
}

TEST(SlotMenu, EmptyAndMissingSlots) {
  MenuSkin s;
  // Only the plug-in and the mapping are linked, so items that depend on other objects, such as
  // "Rename...", are absent from the lists below.
  auto action =
      s.Link({{"plugin_property_id", "dsp.input_property1"}, {"param_mapping_property_id", "mapping"}});
  const CSlotMenuItem empty = action->BuildMenu();
  EXPECT_EQ(empty.Labels(),
            (Labels{"Load VST...", "Load VST3...", "Paste", "Paste with Map", "-", "Track Undo"}));
  EXPECT_FALSE(empty.Find("Paste")->enabled) << "nothing on the clipboard";
  EXPECT_TRUE(empty.Find("Track Undo")->checked);

  // The argument is a temporary that ends with this statement, so the slot shows the copy held by
  // the property.
  s.property.SetValue(CMissingVST2Value());
  const CSlotMenuItem missing = action->BuildMenu();
  EXPECT_EQ(missing.Labels(),
            (Labels{"More Info", "Relocate...", "Bypass", "-", "Load VST...", "Load VST3...", "Paste",
                    "Paste with Map", "Remove Plug-in", "-", "Track Undo"}));
  EXPECT_FALSE(missing.Find("Bypass")->enabled);
}

TEST(SlotMenu, LoadedPluginWithItsSubmenus) {
  MenuSkin s;
  auto action = s.Link(Full());
  auto plugin = std::make_unique<CParamsPlugin>();
  // One more than the 20 entries that fit in a group, the smallest count that gives a second
  // group.
  for (int i = 0; i < 21; ++i) plugin->list.Add("Preset " + std::to_string(i + 1));
  plugin->Add(MakeParam("Gain")).Add(MakeParam("Tone"));
  // The property takes the plug-in and `plugin` is empty afterwards; `held` is the way to reach it
  // from here on.
  CParamsPlugin& held = CSkinObjects::Load(s.property, std::move(plugin));
  // The first item depends on this parameter: 1 gives "Hide Editor", and 0, set further down,
  // gives "Show Editor".
  s.showEditor.SetValue(1.0);
  const CSlotMenuItem menu = action->BuildMenu();
  const Labels expected = {
      "Hide Editor", "Bypass",      "Presets",      "Cut",         "Copy",           "Center Editor",
      "-",           "Load VST...", "Load VST3...", "Paste",       "Paste with Map", "Remove Plug-in",
      "-",           "Params Map",  "MIDI Input",   "MIDI Output", "Audio I/O...",   "Oversampling",
      "-",           "Rename...",   "Track Undo"};
  EXPECT_EQ(menu.Labels(), expected);
  s.showEditor.SetValue(0.0);
  EXPECT_EQ(action->BuildMenu().items[0].label, "Show Editor");

  // 21 presets: a group of 20 and a group of one, titled by their first entries.
  const CSlotMenuItem& presets = *menu.Find("Presets");
  EXPECT_EQ(presets.Labels(), (Labels{"Preset 1 ...", "Preset 21 ..."}));
  EXPECT_EQ(presets.items[0].items.size(), 20u);
  EXPECT_EQ(presets.items[1].items.size(), 1u);
  // The first entry of the second group is preset 21, index 20 in the plug-in's list. This checks
  // that the grouping keeps each command with its own preset.
  presets.items[1].items[0].command();
  EXPECT_EQ(held.list.items[20]->loads, 1);

  // The mapping entries run the assignment.
  const CSlotMenuItem* map = menu.Find("Params Map");
  EXPECT_EQ(map->Labels(),
            (Labels{"Map All Params", "Learn Mode (Off)", "Reset All Assignments", "-", "Gain", "Tone"}));
  // Gain is left unmapped, so Tone gets the first free control, c0, although it is the second
  // parameter.
  map->Find("Tone")->command();
  // The older menu still shows the state before the command, so a new one is built. The entry is
  // copied, as that menu ends with the statement.
  const CSlotMenuItem remapped = *action->BuildMenu().Find("Params Map");
  EXPECT_TRUE(remapped.checked);
  // Index 5: three commands, a separator, Gain and then Tone.
  EXPECT_EQ(remapped.items[5].label, "Tone (c0)");
  EXPECT_TRUE(remapped.items[5].checked);
}

TEST(SlotMenu, MidiInputTicksAndOversamplingLabels) {
  MenuSkin s;
  auto action = s.Link(Full());
  CSkinObjects::Load(s.property, std::make_unique<CParamsPlugin>());
  Wexel::Audio::MIDI::CMIDIRoutingTable routing;
  // A connection is source kind, source index, target kind, target index and channel. Kind 0 is a
  // port and kind 1 a slot, and channel 0 stands for all channels. This one leads port A to slot 1
  // on all channels, the next one port C to slot 1 on channel 5 only.
  routing.AddConnection({0, 0, 1, 1, 0});
  routing.AddConnection({0, 2, 1, 1, 5});
  routing.AddConnection({0, 3, 1, 2, 0});  // another slot
  routing.AddConnection({1, 1, 0, 1, 0});  // this slot's output to port Y
  static_cast<Wexel::DataModel::ICaptureCustomProperty*>(
      s.skin.GetObject("routing")->GetInterface(
          Wexel::Runtime::TInterfaceIdentifier<Wexel::DataModel::ICaptureCustomProperty>::Get()))
      ->SetValue(routing);
  const CSlotMenuItem menu = action->BuildMenu();
  const CSlotMenuItem& input = *menu.Find("MIDI Input");
  EXPECT_TRUE(input.checked);
  EXPECT_FALSE(input.Find("None")->checked);
  // "All Inputs" needs every port on all channels; here B and D are not connected and C has a
  // single channel.
  EXPECT_FALSE(input.Find("All Inputs")->checked);
  EXPECT_TRUE(input.Find("A")->checked);
  EXPECT_TRUE(input.Find("A")->Find("All Channels")->checked);
  EXPECT_FALSE(input.Find("B")->checked);
  EXPECT_TRUE(input.Find("C")->Find("Channel 5")->checked);
  // A port is ticked for any connection to this slot, but inside it only the channel in use is.
  EXPECT_FALSE(input.Find("C")->Find("All Channels")->checked);
  // D is connected, but to slot 2, so this slot's menu must not tick it.
  EXPECT_FALSE(input.Find("D")->checked);
  const CSlotMenuItem& output = *menu.Find("MIDI Output");
  EXPECT_EQ(output.Labels(), (Labels{"None", "All Outputs", "-", "X", "Y"}));
  EXPECT_TRUE(output.Find("Y")->checked);
  EXPECT_FALSE(output.Find("X")->checked);

  // Each label shows the sample rate times the ratio: 44100 x 4 = 176400 and 44100 x 16 = 705600.
  const CSlotMenuItem& over = *menu.Find("Oversampling");
  EXPECT_EQ(over.Labels(),
            (Labels{"None (44100 Hz)", "2x (88200 Hz)", "4x (176400 Hz)", "8x (352800 Hz)", "16x (705600 Hz)",
                    "-", "Fast Oversampling", "Normal Quality", "Best Quality"}));
  EXPECT_TRUE(over.items[0].checked);
  EXPECT_TRUE(over.Find("Normal Quality")->checked);
  // The submenu itself is ticked only when oversampling is in use, and the ratio here is 1.
  EXPECT_FALSE(over.checked);
}

}  // namespace

namespace {

using Connection = Wexel::Audio::MIDI::CMIDIRoutingTable::MIDIConnection;
using Connections = std::vector<Connection>;

// Copies the connections into a vector so they can be compared as a whole. They come in the
// table's own order, sorted field by field, not in the order of adding, and the expected lists are
// written that way.
Connections Routes(const HostSkin::CCaptureCustomProperty& routing) {
  const auto& table = dynamic_cast<const Wexel::Audio::MIDI::CMIDIRoutingTable&>(routing.GetValue());
  return Connections(table.GetConnections().begin(), table.GetConnections().end());
}

TEST(SlotMenu, MidiCommandsEditOnlyThisSlotsRoutes) {
  MenuSkin s;
  auto& routing = s.skin.Property("routing3");
  CAttributes attributes = {{"plugin_property_id", "dsp.input_property1"},
                            {"midi_routing_property_id", "routing3"},
                            {"midi_input_ports", "A;B;C"},
                            {"midi_output_ports", "X;Y"}};
  auto action = s.Link(attributes);
  CSkinObjects::Load(s.property, std::make_unique<CParamsPlugin>());
  Wexel::Audio::MIDI::CMIDIRoutingTable start;
  // Port B to slot 1 on channel 7, the single channel that "All Inputs" has to replace.
  start.AddConnection({0, 1, 1, 1, 7});
  start.AddConnection({0, 0, 1, 2, 0});  // another slot
  routing.SetValue(start);
  // Runs the item at the end of a path of labels. The menu is built anew for each call, so a
  // command sees the routes left by the one before, and it is kept in a variable because `item`
  // points into it. A missing label ends only this lambda, not the test.
  const auto run = [&](std::vector<std::string> path) {
    const CSlotMenuItem menu = action->BuildMenu();
    const CSlotMenuItem* item = &menu;
    for (const auto& label : path) {
      item = item->Find(label);
      ASSERT_NE(item, nullptr) << label;
    }
    item->command();
  };
  // Ports A, B and C each get one connection on channel 0. B's entry for channel 7 is gone, and
  // slot 2 keeps its own.
  run({"MIDI Input", "All Inputs"});
  EXPECT_EQ(Routes(routing),
            (Connections{{0, 0, 1, 1, 0}, {0, 0, 1, 2, 0}, {0, 1, 1, 1, 0}, {0, 2, 1, 1, 0}}))
      << "all channels replace the single channel";
  // The other way round: a single channel replaces "all channels" of the same port and leaves A
  // and C alone.
  run({"MIDI Input", "B", "Channel 3"});
  EXPECT_EQ(Routes(routing),
            (Connections{{0, 0, 1, 1, 0}, {0, 0, 1, 2, 0}, {0, 1, 1, 1, 3}, {0, 2, 1, 1, 0}}));
  // Choosing the same channel again removes it, so B is no longer connected.
  run({"MIDI Input", "B", "Channel 3"});
  EXPECT_EQ(Routes(routing), (Connections{{0, 0, 1, 1, 0}, {0, 0, 1, 2, 0}, {0, 2, 1, 1, 0}}));
  run({"MIDI Input", "None"});
  EXPECT_EQ(Routes(routing), (Connections{{0, 0, 1, 2, 0}})) << "other slots keep theirs";
  // An output route has the slot as its source: {1, 1, 0, 1, 0} leads slot 1 to port Y. Choosing
  // it once more removes it.
  run({"MIDI Output", "Y"});
  EXPECT_EQ(Routes(routing), (Connections{{0, 0, 1, 2, 0}, {1, 1, 0, 1, 0}}));
  run({"MIDI Output", "Y"});
  EXPECT_EQ(Routes(routing), (Connections{{0, 0, 1, 2, 0}}));
}

TEST(SlotMenu, OversamplingReloadsOnlyOnAChange) {
  ASSERT_TRUE(HostFir::firRegistered);
  MenuSkin s;
  auto action = s.Link({{"plugin_property_id", "dsp.input_property1"}});
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.SetPluginID(HostFir::CFirPlugin::ClassId));
  s.property.SetValue(value);
  Wexel::Audio::Plugin::IAudioPlugin* first = action->GetBoundPlugin();
  // Taken after the slot has its plug-in, so any increase from here on comes from a menu command.
  const int made = HostFir::CFirPlugin::made;
  action->BuildMenu().Find("Oversampling")->Find("None (44100 Hz)")->command();
  EXPECT_EQ(HostFir::CFirPlugin::made, made) << "the ratio already set";
  EXPECT_EQ(action->GetBoundPlugin(), first);
  action->BuildMenu().Find("Oversampling")->Find("4x (176400 Hz)")->command();
  EXPECT_EQ(HostFir::CFirPlugin::made, made + 1);
  action->BuildMenu().Find("Oversampling")->Find("Best Quality")->command();
  // Fetched after the commands, since a change of the settings may replace the value in the
  // property.
  const auto& now = dynamic_cast<const CBuiltInPluginPropertyValue&>(s.property.GetValue());
  EXPECT_EQ(now.GetOversamplingRatio(), 4.0) << "the quality keeps the ratio";
  // 2 is the position of "Best Quality" among the three qualities, counted from 0.
  EXPECT_EQ(now.GetOversamplingQuality(), 2);
  EXPECT_TRUE(action->BuildMenu().Find("Oversampling")->checked);
}

}  // namespace

// The data shown as the framework's menu: submenus titled, greyed and ticked items as built, an
// "&" kept literally, and a chosen item running its command.
TEST(SlotMenu, FilledIntoTheFrameworksMenu) {
  int runs = 0;
  CSlotMenuItem data = CSlotMenuItem::Submenu("");
  // The fields are kind, label, enabled, checked, command and sub-items. Each command adds a
  // different amount to `runs`, so the sum tells which of them ran.
  data.items.push_back({CSlotMenuItem::kCommand, "Bass & Treble", true, true, [&] { ++runs; }, {}});
  data.items.push_back(CSlotMenuItem::Separator());
  // Marked enabled but without a command, so the greyed state expected below must come from the
  // missing command.
  data.items.push_back({CSlotMenuItem::kCommand, "Rename...", true, false, {}, {}});
  CSlotMenuItem sub = CSlotMenuItem::Submenu("Presets");
  sub.checked = true;
  // The opposite case: it has a command but is disabled, so choosing it must not add its 10.
  sub.items.push_back({CSlotMenuItem::kCommand, "One", false, false, [&] { runs += 10; }, {}});
  sub.items.push_back({CSlotMenuItem::kCommand, "Two", true, false, [&] { runs += 100; }, {}});
  // The submenu is copied here, so its entries and its tick have to be complete before this line.
  data.items.push_back(sub);

  Wexel::GUI::CPopupMenu menu;
  FillMenu(menu, data);
  ASSERT_EQ(menu.GetItemCount(), 4);
  EXPECT_EQ(menu.GetItem(0).label, "Bass && Treble") << "shown literally, no accelerator";
  EXPECT_TRUE(menu.GetItem(0).checked);
  EXPECT_EQ(menu.GetItem(1).kind, Wexel::GUI::CMenuBase::Item::Separator);
  EXPECT_FALSE(menu.GetItem(2).enabled) << "no command: greyed";
  // Choose returns -1 for an item that can't be chosen, otherwise the item's index.
  EXPECT_EQ(menu.Choose(2), -1);
  const auto& presets = menu.GetItem(3);
  EXPECT_EQ(presets.kind, Wexel::GUI::CMenuBase::Item::SubMenu);
  EXPECT_TRUE(presets.checked);
  auto* inner = dynamic_cast<Wexel::GUI::CMenuBase*>(presets.GetSubMenu());
  ASSERT_NE(inner, nullptr);
  EXPECT_STREQ(inner->GetTitle(), "Presets");
  EXPECT_FALSE(inner->GetItem(0).enabled);
  EXPECT_EQ(inner->Choose(0), -1);
  EXPECT_EQ(inner->Choose(1), 1);
  EXPECT_EQ(menu.Choose(0), 0);
  // 100 from "Two" and 1 from "Bass & Treble". A run of the disabled "One" would make it 111.
  EXPECT_EQ(runs, 101);
}

// Without the skin's widget the menu is not shown and nothing runs.
TEST(SlotMenu, NoWidgetNoMenu) {
  MenuSkin s;
  HostSkin::CErrors log;
  CLoadAudioPluginAction action(nullptr, nullptr, Full());
  // Set before Link so that messages about unknown identifiers are caught; linking succeeds all
  // the same, and the log is the only trace of the absent widget.
  action.SetMessageLog(&log);
  EXPECT_TRUE(action.Link(s.skin)) << "the widget is optional";
  action.Execute();
  EXPECT_TRUE(Wexel::GUI::GetOpenMenuWindows().empty());
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                      "wexelUI.widget: Unknown identifier (object does not exist)."),
            log.lines.end());
}

namespace {

// Keeps icon, title and text of each message box, so a test can check the number of boxes as well
// as their wording.
class CRecordedBoxes : public ISlotDialogs {
 public:
  struct Box {
    Icon icon;
    std::string title, text;
  };
  bool ChooseFile(const std::string&, const std::string&, const std::string&, const std::string&,
                  std::string&) override {
    return false;
  }
  void ShowMessage(Icon icon, const std::string& title, const std::string& text) override {
    boxes.push_back({icon, title, text});
  }
  std::vector<Box> boxes;
};

// The hosted parameters the mapping table assigns to controls.
std::size_t MappedCount(MenuSkin& s) {
  auto* property =
      static_cast<Wexel::DataModel::ICaptureCustomProperty*>(s.skin.GetObject("mapping")->GetInterface(
          Wexel::Runtime::TInterfaceIdentifier<Wexel::DataModel::ICaptureCustomProperty>::Get()));
  // The pointer cast gives null while the property holds no mapping table; the loop then doesn't
  // run and the count is 0.
  const auto* table = dynamic_cast<const CParamsMappingTable*>(&property->GetValue());
  std::size_t count = 0;
  // Counts pairs, not entries, so a control with two parameters counts twice and an empty one not
  // at all.
  for (std::int32_t c = 0; table && c < table->GetCount(); ++c) count += table->GetAt(c).pairs.size();
  return count;
}

// A shortage of controls is told: a box for a single entry, and for "Map All Params" the
// message string, or a box when the skin has none; clearing the slot never fails.
TEST(SlotMenu, MappingEntriesTellWhenNoControlIsFree) {
  for (const bool withMessage : {false, true}) {
    SCOPED_TRACE(withMessage ? "with a message string" : "without a message string");
    MenuSkin s;
    // The string exists in both runs. What differs is whether an attribute names it, and that
    // decides between string and box.
    auto& message = s.skin.String("message");
    CAttributes attributes = Full();
    if (withMessage) attributes.Set("message_string_id", "message");
    auto action = s.Link(attributes);
    CRecordedBoxes boxes;
    action->SetDialogs(&boxes);
    auto plugin = std::make_unique<CParamsPlugin>();
    // Three parameters for the two controls c0 and c1: one has to be left over, and it is Drive.
    plugin->Add(MakeParam("Gain")).Add(MakeParam("Tone")).Add(MakeParam("Drive"));
    CSkinObjects::Load(s.property, std::move(plugin));

    action->BuildMenu().Find("Params Map")->Find("Map All Params")->command();
    EXPECT_EQ(MappedCount(s), 2u);
    if (withMessage) {
      EXPECT_STREQ(message.GetValue(), "Not enough controls for all parameters.");
      EXPECT_TRUE(boxes.boxes.empty());
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].icon, ISlotDialogs::kWarning);
      EXPECT_EQ(boxes.boxes[0].title, "Not Enough Controls for All Parameters");
      EXPECT_EQ(boxes.boxes[0].text, "All parameters could not be mapped: not enough controls available.");
    }
    // Emptied so that the next count covers only the box for the single entry, whichever way the
    // first shortage was reported.
    boxes.boxes.clear();

    // A single entry reports its failure in a box in both runs, even when the skin has a message
    // string.
    action->BuildMenu().Find("Params Map")->Find("Drive")->command();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, ISlotDialogs::kError);
    EXPECT_EQ(boxes.boxes[0].title, "Parameter Mapping Failed");
    EXPECT_EQ(boxes.boxes[0].text, "Could not map parameter: all controls are already assigned.");
    EXPECT_EQ(MappedCount(s), 2u) << "the table is unchanged";

    action->BuildMenu().Find("Params Map")->Find("Reset All Assignments")->command();
    // Still the one box from before: the reset added none. The same count after the next command
    // shows that mapping Drive now succeeds without a message.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(MappedCount(s), 0u);
    action->BuildMenu().Find("Params Map")->Find("Drive")->command();
    EXPECT_EQ(boxes.boxes.size(), 1u) << "a free control took it";
    EXPECT_EQ(MappedCount(s), 1u);
  }
}

}  // namespace
