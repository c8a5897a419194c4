// The slot action over a fixture skin: its attributes, what it needs to link, the name, error,
// loaded and bypass objects of a bound plug-in, the undo tracking of hosted edits, and the
// mapping of hosted parameters onto the skin's controls (assigning, following, learning).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/CustomPropertyDeSerializer.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

using namespace Wexel::Audio::PluginHost;
using HostSkin::CAttributes;
using HostSkin::CParamsPlugin;
using HostSkin::CSkinObjects;
using HostSkin::MakeParam;
using PairList = std::vector<CParamsMappingTable::PluginParamIndex>;

class CCountingLock : public Wexel::Core::ILock {
 public:
  // Only a counter moves here and nobody is blocked, so a test can read from held whether code ran
  // inside the lock. A count back at 0 shows that each Lock had its Unlock.
  void Lock() override { ++held; }
  void Unlock() override { --held; }
  int held = 0;
};

// Counts its runs and whether the GUI lock was held at each.
struct CChange : Wexel::Core::ICommand {
  explicit CChange(CCountingLock& lock) : lock(lock) {}
  void Execute() override { runs.push_back(lock.held > 0); }
  // Held by reference, so the lock must outlive this command.
  CCountingLock& lock;
  // One element per run, in order: {false, true} means a first run without the lock and a second
  // one under it.
  std::vector<bool> runs;
};

// A value whose module is still loading.
class CLoadingValue : public CBuiltInPluginPropertyValue,
                      public virtual Wexel::DataModel::IDelayLoadedPropertyValue {
 public:
  // The command is never run, so the load never completes and the value stays in its loading state
  // for as long as a test needs it.
  Wexel::Core::IDestroy* StartDelayedLoad(Wexel::Core::TIArgCommand<IDynamicPropertyValue*>&) override {
    return nullptr;
  }
  // The cast to the interface must come before the conversion to a void pointer: the interface is
  // a virtual base, so its address can differ from this, and the caller casts the pointer straight
  // back.
  const void* GetConstInterface(const char* id) const override {
    if (std::string(id) == IDelayLoadedPropertyValue::InterfaceId)
      return static_cast<const IDelayLoadedPropertyValue*>(this);
    return CBuiltInPluginPropertyValue::GetConstInterface(id);
  }
  // The class adds no state of its own, so a new object will do as a copy. A plug-in ID set on the
  // original would not carry over.
  IDynamicPropertyValue* Clone() const override { return new CLoadingValue(); }
  // False even against itself, so a comparison never takes this value for an unchanged one.
  bool Equals(const IDynamicPropertyValue&) const override { return false; }
};

// Parameters are named by their index, so a control that shows "P2" can only stand for parameter
// 2.
std::unique_ptr<CParamsPlugin> Plugin(int params) {
  auto plugin = std::make_unique<CParamsPlugin>();
  for (int i = 0; i < params; ++i) plugin->Add(MakeParam(("P" + std::to_string(i)).c_str()));
  return plugin;
}

// The skin and its objects exist before any action does, because Link looks them up by the ids in
// the attributes. Tests declare the SlotSkin ahead of the action, so the action is destroyed
// first, while the lock, the change command and the skin it was given are still there.
struct SlotSkin {
  // The controls are ids separated by semicolons, and their order fixes which table entry belongs
  // to which control. With alive false the object is not created at all and aliveParam stays null.
  explicit SlotSkin(const std::string& controls = "c0;c1;c2", bool alive = true) {
    if (alive) aliveParam = &skin.Param("alive", 0, 1, 1);
    // c3 exists but is not in the default control list; a test that wants four controls names it.
    for (const auto& id : {"c0", "c1", "c2", "c3"}) skin.Param(id);
    // "Free" is also the text the tests expect once a control has lost its mapping.
    for (const auto& id : {"n0", "n1", "n2", "n3"}) skin.String(id, "Free");
    // One fewer than the name strings, so with four controls the last one has a name but no
    // enabled parameter.
    for (const auto& id : {"e0", "e1", "e2"}) skin.Param(id);
    // Tests that need further attributes set them before calling Make, which hands the set to the
    // factory.
    attributes =
        std::make_unique<CAttributes>(CAttributes{{"plugin_property_id", "dsp.input_property3"},
                                                  {"plugin_name_string_id", "name"},
                                                  {"plugin_error_param_id", "error"},
                                                  {"plugin_loaded_param_id", "loaded"},
                                                  {"plugin_bypass_param_id", "bypass"},
                                                  {"message_string_id", "message"},
                                                  {"param_mapping_property_id", "mapping"},
                                                  {"mapping_parameters_ids", controls},
                                                  {"mapping_parameters_names_strings_ids", "n0;n1;n2;n3"},
                                                  {"mapping_enabled_param_ids", "e0;e1;e2"}});
  }
  // The factory is a local that is gone when Make returns, so the action must not rely on it
  // later. The caller owns the action, and the log may be null.
  std::unique_ptr<CLoadAudioPluginAction> Make(Wexel::Core::IMessageLog* log = nullptr) {
    CLoadAudioPluginActionFactory factory(&lock, &change);
    factory.SetMessageLog(log);
    return std::unique_ptr<CLoadAudioPluginAction>(
        dynamic_cast<CLoadAudioPluginAction*>(factory.CreateAction(*attributes)));
  }
  // The cast is to a reference, so a property holding another type of value throws std::bad_cast
  // and fails the test instead of returning a wrong table. Tests call this afresh for each check,
  // since the action may have set a new value meanwhile.
  const CParamsMappingTable& Table() const {
    return dynamic_cast<const CParamsMappingTable&>(mapping.GetValue());
  }
  // Entry i belongs to control i, and an empty list leaves that control unmapped. For example {{},
  // {{7, 0, 0.0, 1.0}}} makes two entries: the first is empty, the second refers to parameter 0 of
  // slot 7 over its full range. The table is set as a whole new value, so the action learns of it
  // through the property.
  void SetTable(const std::vector<PairList>& entries) {
    CParamsMappingTable table;
    table.SetCount(std::int32_t(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) table.GetAt(std::int32_t(i)).pairs = entries[i];
    mapping.SetValue(table);
  }
  std::string Name(const char* id) {
    return dynamic_cast<Wexel::DataModel::ICaptureString*>(Str(id))->GetValue();
  }
  // GetInterface returns an untyped pointer, so the interface asked for and the type in the cast
  // must stay the same.
  Wexel::DataModel::ICaptureString* Str(const char* id) {
    return static_cast<Wexel::DataModel::ICaptureString*>(skin.GetObject(id)->GetInterface(
        Wexel::Runtime::TInterfaceIdentifier<Wexel::DataModel::ICaptureString>::Get()));
  }
  Wexel::DataModel::ICaptureParam& P(const char* id) {
    return *static_cast<Wexel::DataModel::ICaptureParam*>(skin.GetObject(id)->GetInterface(
        Wexel::Runtime::TInterfaceIdentifier<Wexel::DataModel::ICaptureParam>::Get()));
  }

  // Must stay the first member: the references below are initialised by creating their objects in
  // this skin.
  CSkinObjects skin;
  HostSkin::CCaptureParam* aliveParam = nullptr;
  // The 3 that ends this id becomes the slot's mapping index, which is why this slot's pairs start
  // with 3 in the tests below.
  HostSkin::CCaptureCustomProperty& property = skin.Property("dsp.input_property3");
  HostSkin::CCaptureCustomProperty& mapping = skin.Property("mapping");
  HostSkin::CCaptureParam& sampleRate = skin.Param("dsp.sample_rate", 0, 192000, 48000);
  Wexel::DataModel::Objects::CCaptureString& name = skin.String("name");
  Wexel::DataModel::Objects::CCaptureString& message = skin.String("message");
  HostSkin::CCaptureParam& error = skin.Param("error");
  HostSkin::CCaptureParam& loaded = skin.Param("loaded");
  HostSkin::CCaptureParam& bypass = skin.Param("bypass");
  // Declared ahead of change, which binds a reference to it.
  CCountingLock lock;
  CChange change{lock};
  std::unique_ptr<CAttributes> attributes;
};

// Without an explicit index, the digit at the end of the property id is used:
// "dsp.input_property3" gives 3 and "slot" gives -1. An explicit "5" wins over the 3, and "true"
// reads as 1. Copy and paste is on by default; "0" turns it off but "no" does not. In "a;;b" the
// empty middle item counts, so the later controls keep their positions.
TEST(LoadAudioPluginAction, AttributesGiveTheSlotAndItsControls) {
  const struct {
    CAttributes attributes;
    std::int32_t index;
    bool copyPaste;
    std::size_t controls;
  } rows[] = {
      {{{"plugin_property_id", "dsp.input_property3"}}, 3, true, 0},
      {{{"plugin_property_id", "dsp.input_property3"}, {"plugin_param_mapping_index", "5"}}, 5, true, 0},
      {{{"plugin_property_id", "slot"}, {"enable_copy_paste", "0"}, {"mapping_parameters_ids", "a;;b"}},
       -1,
       false,
       3},
      {{{"plugin_property_id", "slot"}, {"plugin_param_mapping_index", "true"}, {"enable_copy_paste", "no"}},
       1,
       true,
       0},
  };
  for (const auto& row : rows) {
    // No lock, change command or Link is needed, because these three answers come from the
    // attributes alone.
    CLoadAudioPluginAction action(nullptr, nullptr, row.attributes);
    EXPECT_EQ(action.GetMappingIndex(), row.index);
    EXPECT_EQ(action.IsCopyPasteEnabled(), row.copyPaste);
    EXPECT_EQ(action.GetMappingControlCount(), row.controls);
  }
}

TEST(LoadAudioPluginAction, LinkNeedsAlive) {
  SlotSkin s("c0", false);
  HostSkin::CErrors log;
  auto action = s.Make(&log);
  EXPECT_FALSE(action->Link(s.skin));
  // Searches the whole log, so other messages before or after this one do not matter.
  EXPECT_NE(
      std::find(log.lines.begin(), log.lines.end(), "alive: Unknown identifier (object does not exist)."),
      log.lines.end());
  SlotSkin alive;
  auto linked = alive.Make();
  EXPECT_TRUE(linked->Link(alive.skin));
}

// A product without a global model offers no global objects: its skins' slots link without an
// error, which would make the skin fail to load.
TEST(LoadAudioPluginAction, LinksWithoutGlobalObjectsAndLogsNothingOfThem) {
  SlotSkin s;
  HostSkin::CErrors log;
  auto action = s.Make(&log);
  EXPECT_TRUE(action->Link(s.skin));
  // rfind with position 0 can match only at the start of the line, so a line that merely contains
  // "global:" further on passes.
  for (const std::string& line : log.lines) EXPECT_EQ(line.rfind("global:", 0), std::string::npos) << line;
}

// One slot goes through empty, missing, loading and loaded in turn. The order matters: the loading
// step follows the missing one, so it also shows that the error goes back to 0.
TEST(LoadAudioPluginAction, NameErrorAndLoadedFollowTheSlot) {
  SlotSkin s;
  auto action = s.Make();
  ASSERT_TRUE(action->Link(s.skin));
  EXPECT_EQ(s.Name("name"), "No Plug-in");

  CBuiltInPluginPropertyValue missing;
  missing.SetPluginID("{00000000-0000-4000-8000-0000000DEAD0}");
  s.property.SetValue(missing);
  EXPECT_EQ(s.Name("name"), "Plug-In Missing!");
  EXPECT_EQ(s.error.GetValue(), 1.0);
  EXPECT_EQ(s.loaded.GetValue(), 0.0);

  s.property.SetValue(CLoadingValue());
  EXPECT_EQ(s.Name("name"), "Loading...");
  EXPECT_EQ(s.error.GetValue(), 0.0);

  CParamsPlugin& plugin = CSkinObjects::Load(s.property, Plugin(2));
  EXPECT_EQ(s.Name("name"), "Params");
  EXPECT_EQ(s.error.GetValue(), 0.0);
  EXPECT_EQ(s.loaded.GetValue(), 1.0);
  EXPECT_EQ(action->GetBoundPlugin(), &plugin);

  // The same holder again changes nothing.
  s.loaded.SetValue(0.5);
  // The test has seen the action write only 0 and 1 to loaded, so a surviving 0.5 shows that
  // binding the same plug-in again returned without writing.
  action->BindPlugin();
  EXPECT_EQ(s.loaded.GetValue(), 0.5);
}

// Nobody else tells the skin's property what the product runs at: the slot sets each plug-in it
// gets up with the rate and block size, again whenever either changes, and not while the rate is
// unknown.
TEST(LoadAudioPluginAction, EachNewPluginIsSetUpAndAgainWhenTheRateOrBlockSizeChanges) {
  SlotSkin s;
  // Created before Link, which looks the objects up. The fixture does not make it, and the other
  // tests link all the same, so the block size is optional for a slot.
  HostSkin::CCaptureParam& block = s.skin.Param("dsp.max_block_size", 0, 8192, 256);
  auto action = s.Make();
  ASSERT_TRUE(action->Link(s.skin));
  CParamsPlugin& first = CSkinObjects::Load(s.property, Plugin(2));
  EXPECT_EQ(first.processor.rate, 48000.0);
  EXPECT_EQ(first.processor.record.maxBlockSize, 256);
  s.sampleRate.SetValue(44100.0);
  block.SetValue(512.0);
  EXPECT_EQ(first.processor.rate, 44100.0);
  EXPECT_EQ(first.processor.record.maxBlockSize, 512);

  // A rate of 0 counts as unknown, so the second plug-in is bound but left without a set-up. The
  // next real rate makes up for it, with the block size of 512 still in force from before.
  s.sampleRate.SetValue(0.0);
  CParamsPlugin& second = CSkinObjects::Load(s.property, Plugin(2));
  EXPECT_EQ(second.processor.rate, 0.0) << "no set-up without a rate";
  s.sampleRate.SetValue(96000.0);
  EXPECT_EQ(second.processor.rate, 96000.0);
  EXPECT_EQ(second.processor.record.maxBlockSize, 512);
}

TEST(LoadAudioPluginAction, BypassGoesBothWays) {
  SlotSkin s;
  auto action = s.Make();
  ASSERT_TRUE(action->Link(s.skin));
  CParamsPlugin& plugin = CSkinObjects::Load(s.property, Plugin(1));
  s.bypass.SetValue(1.0);
  EXPECT_TRUE(plugin.processor.bypassed);
  // Setting the flag alone tells nobody; it is the notification on the next line that makes the
  // action copy the plug-in's state back to the skin.
  plugin.processor.bypassed = false;
  plugin.processor.bypassEvents.Notify();
  EXPECT_EQ(s.bypass.GetValue(), 0.0);
}

// Opening a capture runs nothing. The first value change runs the command once, and the second, on
// another parameter, adds no run. Ending parameter 0 leaves parameter 1 open, so the count stays
// at 1; only when no capture is left does the second run follow. Two overlapping edits thus form
// one undo step.
TEST(LoadAudioPluginAction, OverlappingEditsRunTheChangeCommandTwice) {
  SlotSkin s;
  auto action = s.Make();
  ASSERT_TRUE(action->Link(s.skin));
  CParamsPlugin& plugin = CSkinObjects::Load(s.property, Plugin(2));
  plugin.Param(0).BeginCapture();
  plugin.Param(1).BeginCapture();
  plugin.Param(0).SetValue(0.3);
  plugin.Param(1).SetValue(0.4);
  EXPECT_EQ(s.change.runs, (std::vector<bool>{false})) << "once at the first change, without the lock";
  plugin.Param(0).EndCapture();
  EXPECT_EQ(s.change.runs.size(), 1u);
  plugin.Param(1).EndCapture();
  EXPECT_EQ(s.change.runs, (std::vector<bool>{false, true}))
      << "once more after the last end, under the lock";
}

TEST(LoadAudioPluginAction, AssignmentTable) {
  SlotSkin s;
  auto action = s.Make();
  ASSERT_TRUE(action->Link(s.skin));
  CSkinObjects::Load(s.property, Plugin(6));
  // Control 1 shared with slot 7.
  s.SetTable({{}, {{7, 0, 0.0, 1.0}}});
  EXPECT_TRUE(action->ApplyParameterAssignment(2));
  EXPECT_EQ(s.Table().GetAt(0).pairs, (PairList{{3, 2, 0.0, 1.0}})) << "the first empty entry";
  EXPECT_EQ(s.Name("n0"), "P2");
  EXPECT_EQ(s.Name("message"), "P2 mapped to c0");
  // Entry 0 now holds P2 and entry 1 is taken by slot 7, so P4 cannot share either and goes into a
  // new entry 2.
  EXPECT_TRUE(action->ApplyParameterAssignment(4));
  ASSERT_EQ(s.Table().GetCount(), 3) << "a third entry appended for the third control";
  EXPECT_FALSE(action->ApplyParameterAssignment(5)) << "three controls, three full entries";
  EXPECT_EQ(s.Table().GetCount(), 3);
  // The call works as a toggle: parameter 2 is already mapped, so it is removed rather than
  // assigned again. That frees c0 and turns e0 off, while e2 stays on because entry 2 still holds
  // P4.
  EXPECT_TRUE(action->ApplyParameterAssignment(2)) << "a mapped parameter is unmapped everywhere";
  EXPECT_TRUE(s.Table().GetAt(0).IsEmpty());
  EXPECT_EQ(s.Name("n0"), "Free");
  EXPECT_EQ(s.P("e0").GetValue(), 0.0);
  EXPECT_EQ(s.P("e2").GetValue(), 1.0);
  // -1 stands for no parameter and removes all references of slot 3, whichever parameter they
  // name.
  EXPECT_TRUE(action->ApplyParameterAssignment(-1));
  EXPECT_EQ(s.Name("n2"), "Free") << "its only reference was this slot's";
  EXPECT_EQ(s.Table().GetAt(1).pairs, (PairList{{7, 0, 0.0, 1.0}})) << "another slot's reference stays";
}

TEST(LoadAudioPluginAction, ControlFollowsItsRangeOnlyWhileTheHostedParameterIsEdited) {
  // The control gets the hosted value's position within the range: 0.5 in 0.25..0.75 gives (0.5 -
  // 0.25) / 0.5 = 0.5. Values outside are clamped, 0.2 to 0 and 0.8 to 1. For 0.3..0.3 the
  // division would be by zero, and the control takes 0.3, the bound itself.
  const struct {
    double min, max, hosted, control;
  } rows[] = {{0.25, 0.75, 0.5, 0.5}, {0.25, 0.75, 0.2, 0.0}, {0.25, 0.75, 0.8, 1.0}, {0.3, 0.3, 0.9, 0.3}};
  for (const auto& row : rows) {
    // A fresh skin for each row, so c0 starts at 0 and nothing carries over from the row before.
    SlotSkin s;
    auto action = s.Make();
    ASSERT_TRUE(action->Link(s.skin));
    CParamsPlugin& plugin = CSkinObjects::Load(s.property, Plugin(2));
    s.SetTable({{{3, 1, row.min, row.max}}});
    ASSERT_EQ(action->GetMappedParameterCount(), 1u);
    plugin.Param(1).SetValue(0.6);
    // Pumping before the check matters: without it, a wrongly posted change would still wait in
    // the queue and the test would pass.
    s.skin.invoker.Pump();
    EXPECT_EQ(s.P("c0").GetValue(), 0.0) << "outside an edit the control stays";
    plugin.Param(1).BeginCapture();
    plugin.Param(1).SetValue(row.hosted);
    plugin.Param(1).EndCapture();
    s.skin.invoker.Pump();
    EXPECT_NEAR(s.P("c0").GetValue(), row.control, 1e-12)
        << row.min << ".." << row.max << " at " << row.hosted;
    // Whatever capture the action opens on the control has to be closed once the hosted edit ends,
    // or the control would stay in an edit.
    EXPECT_FALSE(s.P("c0").IsCapturing());
  }
}

TEST(LoadAudioPluginAction, SkinNotAliveIgnoresHostedEdits) {
  SlotSkin s;
  auto action = s.Make();
  ASSERT_TRUE(action->Link(s.skin));
  CParamsPlugin& plugin = CSkinObjects::Load(s.property, Plugin(2));
  s.SetTable({{{3, 0, 0.0, 1.0}}});
  // Set to 0 only after Link, so the slot is fully bound and mapped, and it is the value of alive
  // that holds the edit back.
  s.aliveParam->SetValue(0.0);
  plugin.Param(0).BeginCapture();
  plugin.Param(0).SetValue(0.7);
  plugin.Param(0).EndCapture();
  s.skin.invoker.Pump();
  EXPECT_EQ(s.P("c0").GetValue(), 0.0);
}

TEST(LoadAudioPluginAction, LearnModeMapsTouchedParametersInOrder) {
  SlotSkin s;
  auto action = s.Make();
  ASSERT_TRUE(action->Link(s.skin));
  CParamsPlugin& plugin = CSkinObjects::Load(s.property, Plugin(5));
  action->SetLearnMode(true);
  // Touched in the order 4, 1, 3, which differs from index order, so the entries below show that
  // controls are given out by time of touch. A plain value change is enough; no capture is opened.
  for (int p : {4, 1, 3}) plugin.Param(p).SetValue(0.5);
  s.skin.invoker.Pump();
  ASSERT_EQ(s.Table().GetCount(), 3);
  EXPECT_EQ(s.Table().GetAt(0).pairs, (PairList{{3, 4, 0.0, 1.0}}));
  EXPECT_EQ(s.Table().GetAt(1).pairs, (PairList{{3, 1, 0.0, 1.0}}));
  EXPECT_EQ(s.Table().GetAt(2).pairs, (PairList{{3, 3, 0.0, 1.0}}));
  // Learning must release the lock as often as it takes it, or this count would not be 0.
  EXPECT_EQ(s.lock.held, 0);
  // All three controls are taken by now, so a fourth parameter can only produce the message.
  plugin.Param(0).SetValue(0.5);
  s.skin.invoker.Pump();
  EXPECT_EQ(s.Name("message"), "Mapping failed: no control available.");
}

TEST(LoadAudioPluginAction, MapAllParamsStopsAtTheLastControlTheSameEachTime) {
  SlotSkin s("c0;c1;c2;c3");
  auto action = s.Make();
  ASSERT_TRUE(action->Link(s.skin));
  CSkinObjects::Load(s.property, Plugin(10));
  // The second round starts from a full table. If mapping all worked as a toggle, like
  // ApplyParameterAssignment, it would remove the four pairs; it has to end with P0 to P3 on the
  // four controls again.
  for (int round = 0; round < 2; ++round) {
    action->MapAllParams();
    ASSERT_EQ(s.Table().GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Table().GetAt(i).pairs, (PairList{{3, i, 0.0, 1.0}})) << round;
    EXPECT_EQ(s.Name("message"), "Not enough controls for all parameters.");
  }
}

TEST(LoadAudioPluginAction, DestroyedWithPostsQueuedRunsNone) {
  SlotSkin s;
  auto action = s.Make();
  ASSERT_TRUE(action->Link(s.skin));
  CParamsPlugin& plugin = CSkinObjects::Load(s.property, Plugin(2));
  s.SetTable({{{3, 0, 0.0, 1.0}}});
  action->SetLearnMode(true);
  // Makes the invoker treat the calls as coming from another thread, so the action's work is
  // queued instead of run at once.
  s.skin.invoker.current = false;
  // Two kinds of work are started: an edit on the mapped parameter 0 and, through learn mode, a
  // touch of the unmapped parameter 1.
  plugin.Param(0).BeginCapture();
  plugin.Param(1).SetValue(0.2);
  // With an empty queue the Pump below would prove nothing, so the test stops here in that case.
  ASSERT_FALSE(s.skin.invoker.queue.empty());
  // The queued posts outlive the action, so they must not reach it any more: running one after
  // this line would use a destroyed object.
  action.reset();
  s.skin.invoker.Pump();
  EXPECT_EQ(s.P("c0").GetValue(), 0.0);
  EXPECT_TRUE(s.change.runs.empty()) << "the change posted from the plug-in's thread was dropped";
}

// ---- The generic editor of plug-ins without their own

class CFakeEditor : public Wexel::Audio::Plugin::IPluginEditor {
 public:
  // The stubs give fixed answers, as the tests tell editors apart by address only.
  Wexel::Core::C2DSize GetSize() override { return {10, 10}; }
  Wexel::Core::IEventProvider& GetSizeEvents() override { return events; }
  bool Open(void*) override { return true; }
  void Close() override {}
  bool SetScaleFactor(double) override { return false; }
  void Idle() override {}
  Wexel::Core::CEventProvider events;
};

// Written to by the editors' destructors, so it must outlive them; tests declare it before the
// action that owns the editors.
struct CGenericLog {
  int made = 0, destroyed = 0;
  std::vector<std::string> paths;
  std::vector<Wexel::Audio::Plugin::IAudioPlugin*> plugins;
};

class CFakeGenericEditor : public Wexel::Audio::Plugin::IHostedPluginEditor {
 public:
  CFakeGenericEditor(CGenericLog& log, Wexel::Audio::Plugin::IAudioPlugin& plugin) : m_log(log) {
    ++log.made;
    log.plugins.push_back(&plugin);
  }
  ~CFakeGenericEditor() override { ++m_log.destroyed; }
  void SetEditedPlugin(Wexel::Audio::Plugin::IAudioPlugin*) override {}
  void SetSkinFilePath(const std::string& path) override { m_log.paths.push_back(path); }
  // A member of this object, so the returned editor lives exactly as long as its host.
  Wexel::Audio::Plugin::IPluginEditor& GetPluginEditor() override { return editor; }
  CFakeEditor editor;

 private:
  CGenericLog& m_log;
};

class CEditorPlugin : public CParamsPlugin {
 public:
  Wexel::Audio::Plugin::IPluginEditor* GetEditor() override { return &own; }
  CFakeEditor own;
};

// The maker captures the log by reference and must not be called once that log is gone.
Wexel::Audio::Plugin::HostedEditorMaker GenericMaker(CGenericLog& log) {
  return [&log](Wexel::Audio::Plugin::IAudioPlugin& plugin) {
    return std::make_unique<CFakeGenericEditor>(log, plugin);
  };
}

// The generic editor needs three things together: a skin path that is not empty, a maker, and a
// plug-in that returns no editor of its own. Each of the last three rows takes away one of them.
TEST(LoadAudioPluginAction, OnlyPluginsWithoutAnEditorGetTheGenericOne) {
  const struct {
    const char* path;
    bool ownEditor, maker;
    bool generic;
  } rows[] = {
      {"skins/generic.xml", false, true, true},
      {"skins/generic.xml", true, true, false},
      {"", false, true, false},
      {"skins/generic.xml", false, false, false},
  };
  for (const auto& row : rows) {
    SlotSkin s;
    s.attributes->Set("generic_editor_skin_path", row.path);
    CGenericLog log;
    auto action = s.Make();
    if (row.maker) action->SetHostedEditorMaker(GenericMaker(log));
    ASSERT_TRUE(action->Link(s.skin));
    std::unique_ptr<CParamsPlugin> owned = row.ownEditor ? std::make_unique<CEditorPlugin>() : Plugin(1);
    // Ownership moves into the property here; the reference stays valid while the property holds
    // the plug-in.
    CParamsPlugin& plugin = CSkinObjects::Load(s.property, std::move(owned));
    Wexel::Audio::Plugin::IPluginEditor* editor = action->GetEditor(plugin);
    if (row.ownEditor) {
      EXPECT_EQ(editor, &static_cast<CEditorPlugin&>(plugin).own);
    } else if (row.generic) {
      ASSERT_NE(action->GetGenericEditor(), nullptr);
      EXPECT_EQ(editor, &action->GetGenericEditor()->GetPluginEditor());
    } else {
      EXPECT_EQ(editor, nullptr) << row.path;
    }
    // A count of 0 shows that the generic editor was not even built, which the returned pointer
    // alone would not tell.
    EXPECT_EQ(log.made, row.generic ? 1 : 0) << row.path << row.ownEditor;
  }
}

TEST(LoadAudioPluginAction, TheGenericEditorIsMadeOnceAndGoesWithItsPlugin) {
  SlotSkin s;
  s.attributes->Set("generic_editor_skin_path", "skins/generic.xml");
  CGenericLog log;
  auto action = s.Make();
  action->SetHostedEditorMaker(GenericMaker(log));
  ASSERT_TRUE(action->Link(s.skin));
  CParamsPlugin& first = CSkinObjects::Load(s.property, Plugin(1));
  Wexel::Audio::Plugin::IPluginEditor* editor = action->GetEditor(first);
  EXPECT_EQ(action->GetEditor(first), editor);
  EXPECT_EQ(log.made, 1);
  EXPECT_EQ(log.paths, std::vector<std::string>{"skins/generic.xml"}) << "given the skin once, when made";
  EXPECT_EQ(log.plugins.front(), &first);

  // Loading another plug-in rebinds the slot. The old editor refers to the first plug-in, so it
  // must go at this point and not wait for the next GetEditor call.
  CParamsPlugin& second = CSkinObjects::Load(s.property, Plugin(2));
  EXPECT_EQ(log.destroyed, 1) << "unbinding the first plug-in destroys its editor";
  // The replacement is made on demand: until GetEditor is called for the second plug-in there is
  // none.
  EXPECT_EQ(action->GetGenericEditor(), nullptr);
  action->GetEditor(second);
  EXPECT_EQ(log.made, 2);
  EXPECT_EQ(log.plugins.back(), &second);
  // Unlink unbinds as well, so the second editor goes while the action itself still exists.
  action->Unlink();
  EXPECT_EQ(log.destroyed, 2);
}

}  // namespace
