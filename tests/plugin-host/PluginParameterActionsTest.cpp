// The hosting skin actions over a plug-in property: parameter lists, text/position converters,
// preset loading, learning and assigning, the factories' attribute checks and registration.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/SharedMetadata.h"
#include "plugin-host/HostingActionFactories.h"
#include "plugin-host/LearnAssignActions.h"
#include "plugin-host/ParamsMappingTable.h"
#include "plugin-host/PluginParameterActions.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

using namespace Wexel::Audio::PluginHost;
using HostSkin::CAttributes;
using HostSkin::CParamsPlugin;
using HostSkin::CSkinObjects;
using HostSkin::MakeParam;

std::unique_ptr<CParamsPlugin> ThreeParams() {
  auto plugin = std::make_unique<CParamsPlugin>();
  plugin->Add(MakeParam("Gain", 0.0, 10.0, "dB"))
      .Add(MakeParam("Mix;Wet", 0.0, 100.0, ""))
      .Add(MakeParam("Out"));
  return plugin;
}

// Goes through the real factory, so attributes are parsed as they are for a skin. The result is
// null when the factory refuses the attributes or makes another type.
template <class TAction>
std::unique_ptr<TAction> Make(const CAttributes& attributes, Wexel::Core::IMessageLog* log = nullptr) {
  // The factory dies when Make returns, so an action that logs later, as in Link, has to hold the
  // log itself. A log passed in must outlive the action.
  TPluginActionFactory<TAction> factory;
  factory.SetMessageLog(log);
  return std::unique_ptr<TAction>(dynamic_cast<TAction*>(factory.CreateAction(attributes)));
}

TEST(PluginParameterActions, ListJoinsNamesAndFollowsThePlugin) {
  CSkinObjects skin;
  auto& property = skin.Property("dsp.input_property0");
  // The text starts as "old", so the empty string after Link proves a write and not just an
  // untouched default.
  auto& list = skin.String("names", "old");
  auto action = Make<CListPluginParametersAction>(
      {{"plugin_property_id", "dsp.input_property0"}, {"params_list_string_id", "names"}, {"sync", "1"}});
  EXPECT_TRUE(action->Link(skin));
  EXPECT_STREQ(list.GetValue(), "") << "no plug-in: empty text";
  CSkinObjects::Load(property, ThreeParams());
  // The separator inside "Mix;Wet" becomes a space, so splitting the text at semicolons still
  // gives three names in parameter order.
  EXPECT_STREQ(list.GetValue(), "Gain;Mix Wet;Out");
  action->Unlink();
  // A linked action would blank the text here, as Link did with no plug-in.
  property.SetValue(Wexel::Audio::PluginHost::CBuiltInPluginPropertyValue());
  EXPECT_STREQ(list.GetValue(), "Gain;Mix Wet;Out") << "an unlinked action no longer listens";
}

TEST(PluginParameterActions, LinkReportsMissingAndMistypedObjects) {
  CSkinObjects skin;
  // A parameter is registered where a custom property is expected, so the identifier is found but
  // the interface is not.
  skin.Param("dsp.input_property0");
  HostSkin::CErrors log;
  auto action = Make<CListPluginParametersAction>(
      {{"plugin_property_id", "dsp.input_property0"}, {"params_list_string_id", "nope"}}, &log);
  // One Link call reports both faults in attribute order, so the first failure does not stop the
  // check of the second object.
  EXPECT_FALSE(action->Link(skin));
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"dsp.input_property0: Unknown object identifier (wrong object type).",
                                      "nope: Unknown identifier (object does not exist)."}));
}

// A slot with four parameters and the three objects a converter works on. The index object spans
// 0..10, wider than the list, so that a test can point past the last parameter.
struct ConverterSkin {
  ConverterSkin() {
    auto four = ThreeParams();
    four->Add(MakeParam("Extra", 0.0, 2.0));
    // The move gives the plug-in to the property; the pointer stays good while the property holds
    // this value.
    plugin = &CSkinObjects::Load(property, std::move(four));
    plugin->Param(0).SetValue(2.5);
  }
  // skin must stay the first member: the references below are initialised from it in declaration
  // order.
  CSkinObjects skin;
  HostSkin::CCaptureCustomProperty& property = skin.Property("slot");
  HostSkin::CCaptureParam& index = skin.Param("index", 0.0, 10.0);
  HostSkin::CCaptureParam& position = skin.Param("position", 0.0, 1.0);
  Wexel::DataModel::Objects::CCaptureString& text = skin.String("text");
  CParamsPlugin* plugin = nullptr;
  // "true" turns sync on. The off case passes "yes", a word that is not meant to count as true,
  // and the caller then converts through Execute.
  CAttributes Attributes(bool sync) const {
    return {{"plugin_property_id", "slot"},
            {"param_index_param_id", "index"},
            {"param_position_param_id", "position"},
            {"param_value_string_id", "text"},
            {"sync", sync ? "true" : "yes"}};
  }
};

// The index goes to the nearest integer, with halves going up. 2.5 selects parameter 3, where "1"
// of 0..2 gives 0.5; truncating or rounding half to even would select parameter 2 over 0..1 and
// give 1.0. -0.4 still selects 0, while -0.6 becomes -1 and 4.0 equals the count, so both select
// nothing.
TEST(PluginParameterActions, StringToPositionRoundsTheIndex) {
  // Parameters 0, 1 and 3 span 0..10, 0..100 and 0..2: each text is the middle of its range.
  const struct {
    double index;
    const char* text;
    double position;
  } rows[] = {{2.5, "1", 0.5}, {1.4, "50", 0.5}, {-0.4, "5", 0.5}, {-0.6, "5", 0.9}, {4.0, "1", 0.9}};
  for (const auto& row : rows) {
    // Each row gets its own skin, so no position or text carries over from the row before.
    ConverterSkin s;
    auto action = Make<CPluginParameterStringToValueAction>(s.Attributes(false));
    ASSERT_TRUE(action->Link(s.skin));
    // 0.9 marks an untouched position: the two rows that select no parameter expect it back.
    s.position.SetValue(0.9);
    s.index.SetValue(row.index);
    s.text.SetValue(row.text);
    action->Execute();
    EXPECT_DOUBLE_EQ(s.position.GetValue(), row.position) << row.index;
  }
}

TEST(PluginParameterActions, StringToPositionWithSyncRewritesTheText) {
  ConverterSkin s;
  auto action = Make<CPluginParameterStringToValueAction>(s.Attributes(true));
  ASSERT_TRUE(action->Link(s.skin));
  // No Execute is needed with sync on: setting the text converts it. The index is 0, so 5 of 0..10
  // gives 0.5.
  s.text.SetValue("5");
  EXPECT_DOUBLE_EQ(s.position.GetValue(), 0.5);
  EXPECT_STREQ(s.text.GetValue(), "5.00 dB") << "rewritten from the position, with the unit";
  // A position that differs from the last conversion shows where the next text comes from: 0.3 of
  // 0..10 is written as "3.00 dB".
  s.position.SetValue(0.3);
  s.text.SetValue("not a number");
  EXPECT_DOUBLE_EQ(s.position.GetValue(), 0.3) << "text the parameter cannot read leaves the position";
  EXPECT_STREQ(s.text.GetValue(), "3.00 dB");
  // Index 1 spans 0..100, so "30" gives 0.3, which the position already holds. The text is
  // rewritten all the same, so the rewrite cannot depend on the position having changed.
  s.index.SetValue(1.0);
  s.text.SetValue("30");
  EXPECT_DOUBLE_EQ(s.position.GetValue(), 0.3);
  EXPECT_STREQ(s.text.GetValue(), "30.00") << "an empty unit adds no space";
}

TEST(PluginParameterActions, PositionToStringHandlesRangeAndNoPlugin) {
  ConverterSkin s;
  auto action = Make<CPluginParameterValueToStringAction>(s.Attributes(true));
  ASSERT_TRUE(action->Link(s.skin));
  // 0.25 of 0..10 is 2.5, shown with two decimals and the unit.
  s.position.SetValue(0.25);
  EXPECT_STREQ(s.text.GetValue(), "2.50 dB");
  // Valid indices are 0 to 3, so 4 selects nothing and the text is cleared, unlike the case
  // without a plug-in below.
  s.index.SetValue(4.0);
  EXPECT_STREQ(s.text.GetValue(), "") << "an index equal to the count";
  // Going back to index 0 writes "2.50 dB" again, since the position is still 0.25. That is the
  // text the last check expects.
  s.index.SetValue(0.0);
  s.property.SetValue(Wexel::Audio::PluginHost::CBuiltInPluginPropertyValue());
  // With a plug-in this would give "7.50 dB", so an unchanged text shows that nothing was
  // converted.
  s.position.SetValue(0.75);
  EXPECT_STREQ(s.text.GetValue(), "2.50 dB") << "no plug-in: the text stays";
}

// Setting the text moves the position, and the action then writes the formatted text into the
// string it listens to. Without a guard that write would start another conversion.
TEST(PluginParameterActions, ConverterWritingItsOwnStringRunsOnce) {
  ConverterSkin s;
  auto action = Make<CPluginParameterStringToValueAction>(s.Attributes(true));
  ASSERT_TRUE(action->Link(s.skin));
  int changes = 0;
  struct Count : Wexel::Core::ICommand {
    explicit Count(int& n) : n(n) {}
    void Execute() override { ++n; }
    int& n;
  } counter{changes};
  s.position.GetValueChangedEvents().AddListener(&counter);
  // 7 of 0..10 moves the position from 0 to 0.7, the single change the counter should see.
  s.text.SetValue("7");
  // counter is destroyed before s, so it has to leave the list while both are alive; otherwise the
  // position would keep a pointer to a dead listener.
  s.position.GetValueChangedEvents().RemoveListener(&counter);
  EXPECT_EQ(changes, 1) << "the rewrite of the text did not convert again";
  EXPECT_STREQ(s.text.GetValue(), "7.00 dB");
}

TEST(PluginParameterActions, LoadPresetFollowsThePluginsCurrentPreset) {
  CSkinObjects skin;
  auto& property = skin.Property("slot");
  auto& path = skin.String("path");
  auto plugin = ThreeParams();
  // The manager is attached before the plug-in goes into the property, so it is there when the
  // action links.
  plugin->presets = std::make_unique<HostSkin::CPresetsManager>();
  plugin->presets->current = "/presets/first.preset";
  // Taken before the plug-in is moved away. The manager itself does not move, so the reference
  // holds while the property keeps the plug-in.
  HostSkin::CPresetsManager& presets = *plugin->presets;
  CSkinObjects::Load(property, std::move(plugin));
  auto action = Make<CLoadPluginPresetAction>(
      {{"plugin_property_id", "slot"}, {"preset_path_string_id", "path"}, {"sync_path", "1"}});
  ASSERT_TRUE(action->Link(skin));
  // With sync_path on, Link already copies the manager's current path into the string.
  EXPECT_STREQ(path.GetValue(), "/presets/first.preset");
  action->Execute();
  path.SetValue("");
  action->Execute();
  // The fake manager records each load as path, bar, context. One entry after two Execute calls
  // means the second, with an empty path, never reached it.
  EXPECT_EQ(presets.loads, (std::vector<std::string>{"/presets/first.preset|Preset"}))
      << "an empty path loads nothing";
  // The event of the first load is still queued; running it writes the manager's current path over
  // the empty text.
  skin.invoker.Pump();
  EXPECT_STREQ(path.GetValue(), "/presets/first.preset");
  // Loading on the manager directly stands for a preset change the action did not ask for. It only
  // queues an update, even though the invoker reports the current thread.
  presets.LoadPresetFile("/presets/other.preset", nullptr);
  EXPECT_STREQ(path.GetValue(), "/presets/first.preset") << "the path follows on the model's thread only";
  skin.invoker.Pump();
  EXPECT_STREQ(path.GetValue(), "/presets/other.preset");
}

// ---- Learn and assign

struct WatchSkin {
  WatchSkin() {
    // The learning test looks for these capture actions by name, so they are registered before an
    // action links.
    skin.GuiCaptureActions();
    plugin = &CSkinObjects::Load(property, ThreeParams());
  }
  CSkinObjects skin;
  HostSkin::CCaptureCustomProperty& property = skin.Property("dsp.input_property2");
  HostSkin::CCaptureCustomProperty& mapping = skin.Property("mapping");
  // Both index objects start at -1, which no valid slot or parameter uses, so -1 later means that
  // nothing was reported.
  HostSkin::CCaptureParam& pluginIndex = skin.Param("plugin_index", -10, 10, -1);
  HostSkin::CCaptureParam& paramIndex = skin.Param("param_index", -10, 10, -1);
  HostSkin::CCaptureParam& status = skin.Param("status", 0, 1, 0);
  CParamsPlugin* plugin = nullptr;

  // The cast is to a reference, so it throws std::bad_cast when the property holds something other
  // than a mapping table. Call it only once an assign action has written one.
  const CParamsMappingTable& Table() const {
    return dynamic_cast<const CParamsMappingTable&>(mapping.GetValue());
  }
};

TEST(LearnAndAssignActions, LearningWritesTheTouchedParameterAndTheDerivedSlot) {
  WatchSkin s;
  auto action = Make<CLearnPluginParameterAction>({{"plugin_property_id", "dsp.input_property2"},
                                                   {"plugin_index_param_id", "plugin_index"},
                                                   {"param_index_param_id", "param_index"},
                                                   {"learning_status_param_id", "status"}});
  ASSERT_TRUE(action->Link(s.skin));
  // No attribute gives the slot number; it comes from the digit that ends "dsp.input_property2".
  EXPECT_EQ(action->GetSlotNumber(), 2);
  // Execute is a toggle: this call starts learning and the one near the end stops it.
  action->Execute();
  EXPECT_EQ(s.status.GetValue(), 1.0);
  // There is one learner for each parameter of the plug-in.
  EXPECT_EQ(action->GetLearnerCount(), 3);
  s.plugin->Param(1).SetValue(40.0);
  EXPECT_EQ(s.paramIndex.GetValue(), -1) << "reported on the invoker's thread";
  s.skin.invoker.Pump();
  EXPECT_EQ(s.paramIndex.GetValue(), 1);
  EXPECT_EQ(s.pluginIndex.GetValue(), 2);
  // One begin and one end for two index writes: the report wraps both in a single capture.
  EXPECT_EQ(s.skin.gui, (std::vector<std::string>{"gui.BeginCapture", "gui.EndCapture"}));

  // A replaced plug-in moves the learners onto its parameters.
  auto next = std::make_unique<CParamsPlugin>();
  next->Add(MakeParam("A")).Add(MakeParam("B")).Add(MakeParam("C")).Add(MakeParam("D"));
  // s.plugin still points at the earlier plug-in after this load, so the rest of the test uses
  // replaced.
  CParamsPlugin& replaced = CSkinObjects::Load(s.property, std::move(next));
  s.skin.invoker.Pump();
  EXPECT_EQ(action->GetLearnerCount(), 4);
  // Index 3 exists only in the new plug-in, so a report of 3 cannot come from a learner of the old
  // one.
  replaced.Param(3).SetValue(0.5);
  s.skin.invoker.Pump();
  EXPECT_EQ(s.paramIndex.GetValue(), 3);

  action->Execute();
  EXPECT_EQ(s.status.GetValue(), 0.0);
  EXPECT_EQ(action->GetLearnerCount(), 0);
  // A learner left behind would report 2 here; the index staying at 3 shows that they are gone.
  replaced.Param(2).SetValue(0.5);
  s.skin.invoker.Pump();
  EXPECT_EQ(s.paramIndex.GetValue(), 3) << "off: no reports";
}

TEST(LearnAndAssignActions, ReportsQueuedBeforeStoppingNeverReachADeletedLearner) {
  WatchSkin s;
  auto action = Make<CLearnPluginParameterAction>(
      {{"plugin_property_id", "dsp.input_property2"}, {"param_index_param_id", "param_index"}});
  ASSERT_TRUE(action->Link(s.skin));
  action->Execute();
  // This queues a report. Nothing is pumped until the action has been unlinked and deleted, so the
  // report runs after its target is gone.
  s.plugin->Param(0).SetValue(5.0);
  action->Unlink();
  action.reset();
  // The deletion was posted behind the report, which finds its learner disconnected.
  s.skin.invoker.Pump();
  EXPECT_EQ(s.paramIndex.GetValue(), -1);
}

TEST(LearnAndAssignActions, SlotWithoutNumberNeverLearns) {
  WatchSkin s;
  auto& other = s.skin.Property("dsp.input_propertyX");
  // The property does hold a plug-in, so the learner count of 0 below comes from the missing slot
  // number and not from an empty slot.
  CSkinObjects::Load(other, ThreeParams());
  auto action = Make<CLearnPluginParameterAction>({{"plugin_property_id", "dsp.input_propertyX"},
                                                   {"param_index_param_id", "param_index"},
                                                   {"learning_status_param_id", "status"}});
  ASSERT_TRUE(action->Link(s.skin));
  action->Execute();
  // The toggle and its status object still switch on; only the learners are withheld.
  EXPECT_TRUE(action->IsLearning());
  EXPECT_EQ(s.status.GetValue(), 1.0);
  EXPECT_EQ(action->GetLearnerCount(), 0);
}

TEST(LearnAndAssignActions, SelfPluginMacrosDoNotReport) {
  WatchSkin s;
  auto plugin = ThreeParams();
  Wexel::DataModel::Objects::CMTSharedMetadata self, macro;
  self.AddConstParam("self_plugin",
                     Wexel::DataModel::Objects::CParamInfo(Wexel::DataModel::kReal, 0, 1, 1, "Self"));
  macro.AddConstParam("is_macro",
                      Wexel::DataModel::Objects::CParamInfo(Wexel::DataModel::kReal, 0, 1, 1, "Macro"));
  // Two marks work together: "self_plugin" sits on the product information and "is_macro" on a
  // single parameter's description. Both are set before the load, so the action finds them when it
  // starts learning.
  plugin->info.SetMetadataFactory(&self);
  plugin->Param(1).GetInfoObject().SetMetadataFactory(&macro);
  CSkinObjects::Load(s.property, std::move(plugin));
  auto action = Make<CLearnPluginParameterAction>(
      {{"plugin_property_id", "dsp.input_property2"}, {"param_index_param_id", "param_index"}});
  ASSERT_TRUE(action->Link(s.skin));
  action->Execute();
  s.skin.invoker.Pump();
  // Three parameters less the macro at index 1 leaves learners for 0 and 2.
  EXPECT_EQ(action->GetLearnerCount(), 2);
}

// No part of the system defines "is_macro": absent (or 0) it leaves every parameter of our own
// plug-in reporting.
TEST(LearnAndAssignActions, SelfPluginWithoutMacroFlagsReportsEveryParameter) {
  namespace Objects = Wexel::DataModel::Objects;
  // The cases are no metadata entry at all, an unrelated entry, and "is_macro" present with the
  // value 0.
  for (const char* flag : {"", "other", "is_macro"}) {
    WatchSkin s;
    auto plugin = ThreeParams();
    Objects::CMTSharedMetadata self, metadata;
    self.AddConstParam("self_plugin", Objects::CParamInfo(Wexel::DataModel::kReal, 0, 1, 1, "Self"));
    // The fourth number is the default value: 0 here, against 1 in the test above, so the flag
    // exists but is off.
    if (*flag) metadata.AddConstParam(flag, Objects::CParamInfo(Wexel::DataModel::kReal, 0, 1, 0, "Flag"));
    plugin->info.SetMetadataFactory(&self);
    for (int i = 0; i < 3; ++i) plugin->Param(i).GetInfoObject().SetMetadataFactory(&metadata);
    CParamsPlugin& held = CSkinObjects::Load(s.property, std::move(plugin));
    auto action = Make<CLearnPluginParameterAction>(
        {{"plugin_property_id", "dsp.input_property2"}, {"param_index_param_id", "param_index"}});
    ASSERT_TRUE(action->Link(s.skin));
    action->Execute();
    EXPECT_EQ(action->GetLearnerCount(), 3) << flag;
    // The count alone does not show that a learner works, so one parameter is touched and its
    // report followed through.
    held.Param(2).SetValue(0.5);
    s.skin.invoker.Pump();
    EXPECT_EQ(s.paramIndex.GetValue(), 2) << flag;
  }
}

TEST(LearnAndAssignActions, AssignFactoryChecksTheMappedIndex) {
  CAssignPluginParametersActionFactory factory;
  HostSkin::CErrors log;
  factory.SetMessageLog(&log);
  // Zero is accepted because mapping entries are counted from 0.
  for (const char* good : {"3", "0"}) {
    std::unique_ptr<Wexel::AppEngine::ICustomAction> action(
        factory.CreateAction(CAttributes{{"mapped_parameter_index", good}}));
    EXPECT_NE(action, nullptr) << good;
  }
  // The null entry stands for a missing attribute. The list type is spelled out because string
  // literals and nullptr do not deduce to one element type.
  for (const char* bad : std::initializer_list<const char*>{"3x", "-1", "", nullptr}) {
    CAttributes attributes = bad ? CAttributes{{"mapped_parameter_index", bad}} : CAttributes{};
    EXPECT_EQ(factory.CreateAction(attributes), nullptr) << (bad ? bad : "absent");
  }
  // One line for each refused value and none for the two good ones. The check is an ASSERT because
  // the next line reads the first element.
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0], CAssignPluginParametersActionFactory::BadIndexMessage);
  EXPECT_STREQ(
      CAssignPluginParametersActionFactory::BadIndexMessage,
      "cannot create action: mapped_parameter_index attribute should be a valid positive integer value");
}

TEST(LearnAndAssignActions, AssignGathersTouchedParametersIntoOneEntry) {
  WatchSkin s;
  CAssignPluginParametersActionFactory factory;
  std::unique_ptr<Wexel::AppEngine::ICustomAction> action(
      factory.CreateAction(CAttributes{{"plugin_property_id", "dsp.input_property2"},
                                       {"param_mapping_property_id", "mapping"},
                                       {"mapped_parameter_index", "5"},
                                       {"learning_status_param_id", "status"}}));
  ASSERT_TRUE(action->Link(s.skin));
  action->Execute();
  s.plugin->Param(2).SetValue(0.5);
  s.skin.invoker.Pump();
  // Writing entry 5 into an empty property makes a table of six, whose entries 0 to 4 stay empty.
  // ASSERT guards the indexed reads that follow.
  ASSERT_EQ(s.Table().GetCount(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(s.Table().GetAt(i).IsEmpty()) << i;
  // The first number is the slot, the second the parameter. The 0.0 and 1.0 are not the
  // parameter's own span: Gain covers 0..10 and is added with the same pair below.
  EXPECT_EQ(s.Table().GetAt(5).pairs, (std::vector<CParamsMappingTable::PluginParamIndex>{{2, 2, 0.0, 1.0}}));
  // Parameter 2 changes again to a new value, so a second report does arise and has to be
  // recognised as already present.
  s.plugin->Param(2).SetValue(0.7);
  s.plugin->Param(0).SetValue(1.0);
  s.skin.invoker.Pump();
  EXPECT_EQ(s.Table().GetAt(5).pairs,
            (std::vector<CParamsMappingTable::PluginParamIndex>{{2, 2, 0.0, 1.0}, {2, 0, 0.0, 1.0}}))
      << "the same parameter twice is added once";
}

TEST(HostingActionFactories, RegistersTheSixTypes) {
  struct CModel : Wexel::AppEngine::ICustomAppModel {
    bool RegisterActionFactory(const char* name, Wexel::AppEngine::ICustomActionFactory* factory,
                               bool owned) override {
      // The names are kept in call order and compared as a list, so a changed registration order
      // fails too.
      names.emplace_back(name);
      EXPECT_NE(factory, nullptr) << name;
      // An owned factory passes to the model, which has to delete it; this model has no further
      // use for it.
      if (owned) delete factory;
      return true;
    }
    void SetVariable(const char*, const char*) override {}
    std::vector<std::string> names;
  } model;
  EXPECT_TRUE(RegisterPluginParameterActionFactories(model));
  EXPECT_EQ(model.names,
            (std::vector<std::string>{
                "PluginHost::LoadPluginPreset", "PluginHost::ListPluginParameters",
                "PluginHost::PluginParameterStringToPosition", "PluginHost::PluginParameterPositionToString",
                "PluginHost::TogglePluginParamLearn", "PluginHost::TogglePluginParamsAssign"}));
}

// The one entry the product's hook hands the controller: both slot names make the slot action.
TEST(HostingActionFactories, OneEntryForTheEightTypes) {
  for (const char* name : kLoadPluginActionTypes) {
    std::unique_ptr<Wexel::AppEngine::ICustomActionFactory> factory(
        CreateHostingActionFactory(name, nullptr, nullptr));
    ASSERT_NE(factory, nullptr) << name;
    // The plug-in property's identifier is the only attribute given, and an action is still made.
    std::unique_ptr<Wexel::AppEngine::ICustomAction> action(
        factory->CreateAction(HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property1"}}));
    EXPECT_NE(dynamic_cast<CLoadAudioPluginAction*>(action.get()), nullptr) << name;
  }
  for (const char* name : kPluginParameterActionTypes)
    EXPECT_NE(std::unique_ptr<Wexel::AppEngine::ICustomActionFactory>(
                  CreateHostingActionFactory(name, nullptr, nullptr)),
              nullptr)
        << name;
  // A name outside the two lists and a null name both give null, so a caller can try another
  // source for the name.
  EXPECT_EQ(CreateHostingActionFactory("LoadPresetFile", nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateHostingActionFactory(nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
