// Address actions, action triggers (conditions, captures, pauses, asynchronous runs),
// timers, groups and the identifier lists seen through the saved model state.
#include "appengine/document/ModelState.h"
#include "appengine/model/ModelRuntime.h"
#include "datamodel/ObjectsGroup.h"
#include "tests/appengine/model/ModelFixture.h"

namespace {

using namespace ModelTest;

// The GUI's user capture: counts begins and ends.
class CUserCapture : public Core::ICapture {
 public:
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_begin; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_end; }
  // Captures nest, so this stays true until the outermost one has ended. Depth always equals
  // begins minus ends.
  bool IsCapturing() const override { return depth > 0; }
  void BeginCapture() override {
    ++depth;
    ++begins;
  }
  void EndCapture() override {
    --depth;
    ++ends;
  }
  // The two totals only grow. They let a test tell a capture that was begun and ended from one
  // that was never begun, which depth alone would show as 0 in both cases.
  int depth = 0, begins = 0, ends = 0;

 private:
  // Mutable because the const getters hand out non-const references. No code here raises either
  // event; the tests read the counters instead.
  mutable Core::CEventProvider m_begin, m_end;
};

// An application action type whose actions count their runs.
class CCountingActions : public ICustomActionFactory {
 public:
  explicit CCountingActions(int& runs) : m_runs(runs) {}
  // The copy shares the counter by reference, so actions made by any clone add to the same total.
  // The log is not carried over: a clone starts with none until SetMessageLog is called on it.
  ICustomActionFactory* Clone() const override { return new CCountingActions(m_runs); }
  // Stores the new log and returns the one it replaces, which is null on the first call.
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override {
    return new CAction(m_runs);
  }

 private:
  class CAction : public CBaseCustomAction {
   public:
    explicit CAction(int& runs) : m_runs(runs) {}

   protected:
    bool OnLink(IAppModelConnect&) override { return true; }
    void OnUnlink() override {}
    void Run() override { ++m_runs; }

   private:
    int& m_runs;
  };
  // A reference to the fixture's integer, passed on to each action, so that integer has to outlive
  // the factory, its clones and their actions.
  int& m_runs;
  Core::IMessageLog* m_log = nullptr;
};

// Outlives the model, which keeps objects over the user capture.
struct CCaptureHolder {
  int runs = 0;
  CUserCapture capture;
};

// The order of the bases matters. They are constructed left to right and destroyed in reverse, so
// the counter and the capture exist before the model fixture and are still there while it is torn
// down. Swapping them would leave the model's objects with a dangling capture.
class CTriggers : public CCaptureHolder, public CModelFixture {
 protected:
  CTriggers() {
    factory.RegisterActionFactory("Count", new CCountingActions(runs), true);
    factory.SetGuiCaptureContext(&capture);
  }
};

TEST_F(CTriggers, OneTriggerPerEventAndTheListWins) {
  ASSERT_TRUE(Build(R"(<ACTION id="count" type="Count"/>
<ACTION_TRIGGER action_id="count" event_ids="a.value_changed;b.value_changed" event_id="c.value_changed"/>
<PARAM id="a" max="9"/>
<PARAM id="b" max="9"/>
<PARAM id="c" max="9"/>)",
                    true))
      << testing::PrintToString(Messages());
  Param("a")->SetValue(1);
  Param("b")->SetValue(1);
  Param("c")->SetValue(1);
  // The changes of a and b give one run each. A total of 3 would mean that event_id was connected
  // as well, although event_ids is present.
  EXPECT_EQ(runs, 2);
}

TEST_F(CTriggers, AConditionAtZeroRunsNothingButEndsTheCaptureItBegan) {
  ASSERT_TRUE(Build(R"(<ACTION id="count" type="Count"/>
<ACTION_TRIGGER action_id="count" event_id="knob.value_changed" condition_formula="gate"/>
<PARAM id="knob" max="9"/>
<PARAM id="gate" type="boolean"/>)",
                    true))
      << testing::PrintToString(Messages());
  capture.BeginCapture();  // a user edit under way
  // The gate is still 0 here, so the trigger takes its capture, finds the condition unmet and
  // gives the capture back without running the action.
  Param("knob")->SetValue(1);
  EXPECT_EQ(runs, 0);
  // One begin is the user's edit and one is the trigger's. Only the trigger's has ended, so the
  // user's capture has to remain open, with depth 1.
  EXPECT_EQ(capture.begins, 2);
  EXPECT_EQ(capture.ends, 1);
  Param("gate")->SetValue(1);
  Param("knob")->SetValue(2);
  EXPECT_EQ(runs, 1);
  capture.EndCapture();
  // Equal totals alone could hide an end that came before its begin and was made up later, so the
  // depth is checked too.
  EXPECT_EQ(capture.begins, capture.ends);
  EXPECT_EQ(capture.depth, 0);
}

TEST_F(CTriggers, APausedTriggerRunsOnceWhenResumed) {
  ASSERT_TRUE(Build(R"(<ACTION id="count" type="Count"/>
<ACTION_TRIGGER action_id="count" event_id="knob.value_changed"/>
<PARAM id="knob" max="9"/>)",
                    true));
  // A disabled model pauses its connections.
  model.Enable(false);
  // Three changes arrive while the connections are paused. They are remembered as a single pending
  // run, not as three.
  for (int i = 1; i <= 3; ++i) Param("knob")->SetValue(i);
  EXPECT_EQ(runs, 0);
  model.Enable(true);
  EXPECT_EQ(runs, 1);
  // Enabling a model that is already enabled must not replay the run, since the pending one was
  // used up by the call before.
  model.Enable(true);
  EXPECT_EQ(runs, 1);
}

TEST_F(CTriggers, AsynchronousRunsWaitForTheInvokerAndKeepCapturesBalanced) {
  ASSERT_TRUE(Build(R"(<ACTION id="count" type="Count"/>
<ACTION_TRIGGER action_id="count" event_id="knob.value_changed" async="true"/>
<PARAM id="knob" max="9"/>)",
                    true));
  capture.BeginCapture();
  Param("knob")->SetValue(1);
  Param("knob")->SetValue(2);
  EXPECT_EQ(runs, 0);
  // Asynchronous runs are not merged: two changes make two queue entries, unlike the changes made
  // during a pause.
  EXPECT_EQ(invoker.queue.size(), 2u);
  invoker.Pump();
  EXPECT_EQ(runs, 2);
  capture.EndCapture();
  // One capture belongs to the user and one to each queued run, so 1 + 2 = 3. Each run's capture
  // begins when it is posted and ends once it has been pumped.
  EXPECT_EQ(capture.begins, 3);
  EXPECT_EQ(capture.ends, 3);
  // A refused post ends the capture it began at once.
  invoker.refuse = true;
  capture.BeginCapture();
  Param("knob")->SetValue(3);
  // Only the user's capture is left. A depth of 2 would mean that the trigger kept a capture for a
  // run that will never take place.
  EXPECT_EQ(capture.depth, 1);
  capture.EndCapture();
}

TEST_F(CTriggers, AClosedSkinRunsNoneOfItsQueuedRuns) {
  ASSERT_TRUE(Build(R"(<ACTION id="count" type="Count"/>
<ACTION_TRIGGER action_id="count" event_id="knob.value_changed" async="1"/>
<PARAM id="knob" max="9"/>)",
                    true));
  capture.BeginCapture();
  Param("knob")->SetValue(1);
  Param("knob")->SetValue(2);
  ASSERT_EQ(invoker.queue.size(), 2u);
  model.Reset();  // the skin closes: its triggers are disconnected and destroyed
  // Pumping has to come after the reset: whatever is still queued now executes with its trigger
  // gone, and must neither count a run nor end a capture a second time.
  invoker.Pump();
  EXPECT_EQ(runs, 0);
  // Disconnecting ended the captures the queued runs had begun.
  capture.EndCapture();
  // The depth goes from 3, the user's capture and two queued runs, to 1 at the reset and to 0
  // here. A second end for a queued run would make it negative.
  EXPECT_EQ(capture.depth, 0);
}

TEST_F(CTriggers, TimersTickOnlyWhileEnabled) {
  ASSERT_TRUE(Build(R"(<TIMER id="clock" enabled="false" refresh_time_ms="50"/>
<ACTION id="count" type="Count"/>
<ACTION_TRIGGER action_id="count" event_id="clock.elapsed"/>
<REQUIRED_OBJECTS object_ids="clock.enabled;clock.refresh_time_ms"/>)",
                    true))
      << testing::PrintToString(Messages());
  // A timer declared with enabled="false" registers nothing with the timer service until its
  // enabled parameter is set.
  EXPECT_TRUE(timers.entries.empty());
  Param("clock.enabled")->SetValue(1);
  ASSERT_EQ(timers.entries.size(), 1u);
  EXPECT_EQ(timers.entries[0].periodMs, 50);
  timers.Fire();
  timers.Fire();
  EXPECT_EQ(runs, 2);
  Param("clock.refresh_time_ms")->SetValue(20);
  // Still one entry after the new period: the 50 ms registration is replaced, not joined by a
  // second one that would tick alongside it.
  ASSERT_EQ(timers.entries.size(), 1u);
  EXPECT_EQ(timers.entries[0].periodMs, 20);
  Param("clock.enabled")->SetValue(0);
  EXPECT_TRUE(timers.entries.empty());
}

TEST_F(CTriggers, AddressActionsOpenALiteralOrAModelString) {
  std::vector<std::string> opened;
  auto previous = COpenUrlFunctionWrapperCommand::SetOpener([&](const char* address) {
    opened.emplace_back(address);
    return true;
  });
  const bool built =
      Build(R"(<FUNCTION_INVOKE_ACTION id="site" function="OpenUrl" arg_url="'https://example.com/help'"/>
<FUNCTION_INVOKE_ACTION id="chosen" function="OpenUrl" arg_url="address"/>
<STRING id="address" default="https://example.com/preset"/>)");
  EXPECT_TRUE(built) << testing::PrintToString(Messages());
  ASSERT_TRUE(Find<DataModel::Objects::IConstAction>("site") &&
              Find<DataModel::Objects::IConstAction>("chosen"));
  Find<DataModel::Objects::IConstAction>("site")->Execute();
  Find<DataModel::Objects::IConstAction>("chosen")->Execute();
  // Single quotes mark a literal, and they are stripped before the opener is called. Without
  // quotes the attribute is the identifier of a string object, whose value, here its default, is
  // opened.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/help", "https://example.com/preset"}));
  // The setter is static and the lambda refers to the local vector, so the earlier opener goes
  // back before that vector is destroyed.
  COpenUrlFunctionWrapperCommand::SetOpener(std::move(previous));
}

TEST_F(CTriggers, BrokenElementsReportAndTheParseGoesOn) {
  EXPECT_FALSE(Build(R"(<ACTION_TRIGGER event_id="x"/>
<ACTION_TRIGGER action_id="count"/>
<ACTION_TRIGGER action_id="count" event_id="knob.value_changed" condition_formula="1+*"/>
<ACTION_TRIGGER script="x();" event_id="knob.value_changed"/>
<TIMER refresh_time_ms="5"/>
<FUNCTION_INVOKE_ACTION function="OpenUrl"/>
<FUNCTION_INVOKE_ACTION id="f"/>
<FUNCTION_INVOKE_ACTION id="g" function="Beep"/>
<FUNCTION_INVOKE_ACTION id="h" function="OpenUrl"/>
<FUNCTION_INVOKE_ACTION id="quote" function="OpenUrl" arg_url="'"/>
<ACTION id="none" type="Nothing"/>
<ACTION id="count" type="Count"/>
<PARAM id="knob" max="9"/>)"));
  EXPECT_EQ(
      Messages(),
      (std::vector<std::string>{
          "error test.model:2: Cannot create action trigger: empty 'action_id' and 'script' attributes.",
          "error test.model:3: Cannot create action trigger: 'event_id' field is empty.",
          "error test.model:4: Cannot create action trigger, invalid condition formula.",
          "error test.model:5: no script engine available, cannot use script actions.",
          "error test.model:6: Cannot create timer, id field is empty.",
          "error test.model:7: Cannot create action, id field is empty.",
          "error test.model:8: Cannot create action, 'function' field is empty.",
          "error test.model:9: Beep: unkown function",
          "error test.model:10: Cannot create action, 'arg_url' field is empty.",
          "error test.model:12: Nothing: unkown action type",
          // The script trigger without an engine binds the empty action name.
          "error test.model:15: : Unknown identifier (object does not exist).",
          // One quote is no literal: it names a string at the link step.
          "error test.model:15: ': Unknown identifier (object does not exist).",
          "error Fatal error: model parsing failed",
      }));
  // The trigger with the broken condition runs without one.
  Param("knob")->SetValue(1);
  // Of the four triggers only the third has both an event and a known action, hence one run. The
  // objects stay usable even though Build returned false.
  EXPECT_EQ(runs, 1);
}

class CGroups : public CModelFixture {
 protected:
  // Returns the names under which a group lists its members, or an empty list if the object is no
  // group. The identifier must exist in the model's dictionary, because the lookup result is used
  // unchecked.
  std::vector<std::string> Members(const char* id) {
    auto* group = dynamic_cast<DataModel::IConstObjectsGroup*>(
        static_cast<DataModel::IObjectsGroup*>(model.GetObjectsDictionary().GetObject(id)->GetInterface(
            Runtime::TInterfaceIdentifier<DataModel::IObjectsGroup>::Get())));
    std::vector<std::string> names;
    if (!group) return names;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(
        group->GetObjects().CreateNamesIterator());
    for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
    // Sorted so that the expectations do not depend on the order in which the group's iterator
    // delivers its names.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CGroups, AliasesByPositionAndPatternsThatCatchLaterObjects) {
  ASSERT_TRUE(Build(R"(<GROUP id="mix" object_ids="gain;pan" object_aliases="g"/>
<GROUP id="levels" object_ids="osc*_level" object_aliases="level*"/>
<GROUP id="plain" object_ids="*osc?_level"/>
<PARAM id="gain"/>
<PARAM id="pan"/>
<PARAM id="osc1_level"/>)"))
      << testing::PrintToString(Messages());
  // Aliases pair with identifiers by position: gain takes "g", while pan has no second alias to
  // take and keeps its own name.
  EXPECT_EQ(Members("mix"), (std::vector<std::string>{"g", "pan"}));
  // The text matched by the star in the identifier pattern fills the star in the alias: osc1_level
  // matches with "1" and becomes level1.
  EXPECT_EQ(Members("levels"), (std::vector<std::string>{"level1"}));
  model.AddParam("osc2_level", new DataModel::Objects::CCaptureParam(), nullptr, 1);
  EXPECT_EQ(Members("levels"), (std::vector<std::string>{"level1", "level2"}));
  // Without an alias a member keeps its identifier; "?" takes one character.
  EXPECT_EQ(Members("plain"), (std::vector<std::string>{"osc1_level", "osc2_level"}));
  model.AddParam("osc10_level", new DataModel::Objects::CCaptureParam(), nullptr, 1);
  EXPECT_EQ(Members("plain"), (std::vector<std::string>{"osc1_level", "osc2_level"}));
  model.RemoveObject("osc2_level");
  // The star also matched the two characters of osc10_level, giving level10, and removing
  // osc2_level from the model took level2 out of the group.
  EXPECT_EQ(Members("levels"), (std::vector<std::string>{"level1", "level10"}));
}

TEST_F(CGroups, AnEmptyAliasIsReportedOnceAndTheMemberKeepsItsIdentifier) {
  EXPECT_FALSE(Build(R"(<GROUP id="g" object_ids="a;b" object_aliases=";x"/>
<GROUP object_ids="a"/>
<PARAM id="a"/>
<PARAM id="b"/>)"));
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"error test.model:2: Cannot create group with empty alias.",
                                      "error test.model:3: Cannot create group, id field is empty.",
                                      "error Fatal error: model parsing failed"}));
  // The empty first alias leaves a under its identifier without shifting the list, so b still gets
  // "x". The group exists despite the failed build.
  EXPECT_EQ(Members("g"), (std::vector<std::string>{"a", "x"}));
}

TEST_F(CGroups, TheIdentifierListsDecideWhatTheStateSavesAndWhatIsShown) {
  ASSERT_TRUE(Build(R"(<PERSISTENT_PARAMS param_ids="a" object_ids="b"/>
<PERSISTENT_OBJECTS object_ids="title"/>
<EXPOSED_OBJECTS object_ids="b"/>
<REQUIRED_OBJECTS object_ids="c"/>
<PARAM id="a" max="9" default="1"/>
<PARAM id="b" max="9" default="2"/>
<PARAM id="c" max="9" default="3"/>
<PARAM id="unused"/>
<STRING id="title" default="hello"/>)",
                    true))
      << testing::PrintToString(Messages());
  // The lists require their objects; nothing else is built.
  EXPECT_TRUE(Has("a") && Has("b") && Has("c") && Has("title"));
  EXPECT_FALSE(Has("unused"));
  CModelState state;
  ASSERT_TRUE(model.SaveState(state, nullptr, false));
  std::vector<std::string> saved;
  for (const auto& entry : state.GetParams()) saved.push_back(entry.name);
  // Strings are recorded with their values and parameters by name only, so the list checks the
  // saved text as well as which objects were saved.
  for (const auto& entry : state.GetStrings()) saved.push_back(entry.name + "=" + entry.value);
  std::sort(saved.begin(), saved.end());
  // In the build pass PERSISTENT_PARAMS takes param_ids only.
  EXPECT_EQ(saved, (std::vector<std::string>{"a", "title=hello"}));
  // Exposure and persistence are separate: b is exposed but not saved, and a is saved but not
  // exposed.
  EXPECT_NE(model.GetExposedObjects().GetObject("b"), nullptr);
  EXPECT_EQ(model.GetExposedObjects().GetObject("a"), nullptr);
}

}  // namespace
