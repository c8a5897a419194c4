// Copy and paste of a slot through the object clipboard: the value with its state, its custom
// name and the parameters it maps, pasted as a new instance, with the map onto free controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Clipboard.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "tests/plugin-host/FirFixturePlugin.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

using namespace Wexel::Audio::PluginHost;
using HostSkin::CAttributes;
using HostSkin::CSkinObjects;
using PairList = std::vector<CParamsMappingTable::PluginParamIndex>;

// Plays a user who cancels the file dialog: ChooseFile returns false and leaves the path alone. Of
// a message only the title is kept, so a test can look for a report by title but can't check its
// icon or text.
struct CDialogs : ISlotDialogs {
  bool ChooseFile(const std::string&, const std::string&, const std::string&, const std::string&,
                  std::string&) override {
    return false;
  }
  void ShowMessage(Icon, const std::string& title, const std::string&) override { titles.push_back(title); }
  std::vector<std::string> titles;
};

// Two slots of one skin sharing the mapping table, two controls.
struct TwoSlots {
  // Fills the skin before the actions are linked, because the attributes name its objects by id.
  // Both actions list the same two controls, so a control mapped by one slot is taken for the
  // other.
  TwoSlots() {
    skin.Param("alive", 0, 1, 1);
    skin.Param("dsp.sample_rate", 0, 192000, 48000);
    for (const char* id : {"c0", "c1"}) skin.Param(id);
    for (const char* id : {"custom0", "custom1"}) skin.String(id);
    for (int slot = 0; slot < 2; ++slot) {
      const std::string n = std::to_string(slot);
      // The digit ties a slot's objects together: slot 1 works on "dsp.input_property1" and
      // "custom1", and its entries in the shared table carry the number 1.
      actions[slot] = std::make_unique<CLoadAudioPluginAction>(
          nullptr, nullptr,
          CAttributes{{"plugin_property_id", "dsp.input_property" + n},
                      {"plugin_custom_name_string_id", "custom" + n},
                      {"param_mapping_property_id", "mapping"},
                      {"mapping_parameters_ids", "c0;c1"}});
      // One clipboard serves both actions; this is how a copy made by slot 0 reaches slot 1.
      actions[slot]->SetClipboard(&clipboard);
      actions[slot]->SetDialogs(&dialogs);
      EXPECT_TRUE(actions[slot]->Link(skin));
    }
  }
  // The actions were given the addresses of the clipboard and the dialogs and are linked to the
  // skin, so they go first, while all of these still exist.
  ~TwoSlots() {
    for (auto& action : actions) action.reset();
  }
  // GetInterface returns an untyped pointer, so the cast must name the type whose identifier was
  // asked for. Only slots 0 and 1 have such a string.
  Wexel::DataModel::ICaptureString& Custom(int slot) {
    return *static_cast<Wexel::DataModel::ICaptureString*>(
        skin.GetObject(("custom" + std::to_string(slot)).c_str())
            ->GetInterface(Wexel::Runtime::TInterfaceIdentifier<Wexel::DataModel::ICaptureString>::Get()));
  }
  // The reference cast throws std::bad_cast when the property holds something other than a mapping
  // table, so a test must have stored one first.
  const CParamsMappingTable& Table() { return dynamic_cast<const CParamsMappingTable&>(mapping.GetValue()); }

  // The members depend on this order: the clipboard is built on the backend, and the three
  // references below call skin.Property, which needs a finished skin.
  Wexel::System::CInProcessClipboardBackend backend;
  Wexel::System::CClipboard clipboard{backend};
  CDialogs dialogs;
  CSkinObjects skin;
  HostSkin::CCaptureCustomProperty& first = skin.Property("dsp.input_property0");
  HostSkin::CCaptureCustomProperty& second = skin.Property("dsp.input_property1");
  HostSkin::CCaptureCustomProperty& mapping = skin.Property("mapping");
  std::unique_ptr<CLoadAudioPluginAction> actions[2];
};

TEST(SlotClipboard, CopyAndPasteMakeANewInstanceWithTheStateAndName) {
  ASSERT_TRUE(HostFir::firRegistered);
  TwoSlots s;
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.SetPluginID(HostFir::CFirPlugin::ClassId));
  // The kind is set on the instance inside the local value, before the slot gets it. It has to
  // survive the way into slot 0, onto the clipboard and into slot 1 to be found in the pasted
  // plug-in.
  dynamic_cast<HostFir::CFirPlugin*>(value.GetHeldPlugin())->processor.SetKind(HostFir::kOwnPerChannel);
  s.first.SetValue(value);
  s.Custom(0).SetValue("Left Hall");
  // The enabled flags are fixed when a menu is built, so each check builds a new one.
  EXPECT_FALSE(s.actions[1]->BuildMenu().Find("Paste")->enabled);
  s.actions[0]->CopyToClipboard();
  EXPECT_TRUE(s.actions[1]->BuildMenu().Find("Paste")->enabled);
  EXPECT_FALSE(s.actions[1]->BuildMenu().Find("Paste with Map")->enabled) << "nothing was mapped";

  s.actions[1]->BuildMenu().Find("Paste")->command();
  auto* pasted = dynamic_cast<HostFir::CFirPlugin*>(s.actions[1]->GetBoundPlugin());
  ASSERT_NE(pasted, nullptr);
  EXPECT_NE(static_cast<void*>(pasted), static_cast<void*>(s.actions[0]->GetBoundPlugin()));
  EXPECT_EQ(pasted->processor.GetKind(), HostFir::kOwnPerChannel) << "the copied state";
  EXPECT_STREQ(s.Custom(1).GetValue(), "Left Hall");

  s.Custom(0).SetValue("");
  s.actions[0]->CopyToClipboard();
  // A name is put in slot 1 first; otherwise an empty result could not be told from a paste that
  // ignores the name.
  s.Custom(1).SetValue("Kept?");
  s.actions[1]->Paste();
  EXPECT_STREQ(s.Custom(1).GetValue(), "") << "no name on the clipboard empties the slot's";
}

TEST(SlotClipboard, PasteWithMapTakesTheFreeControlsAndReportsTheRest) {
  TwoSlots s;
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.SetPluginID(HostFir::CFirPlugin::ClassId));
  s.first.SetValue(value);
  // Slot 0 maps three parameters; the third shares an entry beyond the two controls with slot 7.
  CParamsMappingTable table;
  // Three entries against two controls: entries 0 and 1 belong to c0 and c1, entry 2 to no control
  // of this skin. A pair begins with the slot and the parameter's index, so {0, 3, ...} is
  // parameter 3 of slot 0.
  table.SetCount(3);
  table.GetAt(0).pairs = {{0, 3, 0.0, 1.0}};
  table.GetAt(1).pairs = {{0, 1, 0.0, 1.0}};
  table.GetAt(2).pairs = {{0, 2, 0.0, 1.0}, {7, 0, 0.0, 1.0}};
  s.mapping.SetValue(table);
  // Cutting also frees c0 and c1, which slot 1 needs for the paste.
  s.actions[0]->CutToClipboard();
  EXPECT_EQ(s.actions[0]->GetBoundPlugin(), nullptr) << "cut removes the plug-in";
  EXPECT_TRUE(s.Table().GetAt(0).IsEmpty()) << "and its assignments";
  ASSERT_TRUE(s.actions[1]->BuildMenu().Find("Paste with Map")->enabled);
  s.actions[1]->PasteWithMap();
  // The pairs return with the slot number changed from 0 to 1 and their parameter and range kept:
  // parameter 3 on c0, parameter 1 on c1. Parameter 2 finds no control left, which causes the
  // message checked below.
  EXPECT_EQ(s.Table().GetAt(0).pairs, (PairList{{1, 3, 0.0, 1.0}}));
  EXPECT_EQ(s.Table().GetAt(1).pairs, (PairList{{1, 1, 0.0, 1.0}}));
  EXPECT_NE(std::find(s.dialogs.titles.begin(), s.dialogs.titles.end(), "Incomplete Parameter Mapping"),
            s.dialogs.titles.end());
}

}  // namespace
