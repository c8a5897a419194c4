// Constants as parameters, the two link models of custom objects, and custom actions
// wrapped as model actions and linked through the build's post-build commands.
#include <gtest/gtest.h>

#include "SkinModelTestSupport.h"
#include "appengine/document/AppModelConnect.h"
#include "appengine/document/CustomActionWrapper.h"
#include "datamodel/ConstantToCaptureParamAdapter.h"
#include "math/Constant.h"
#include "serialization/MemDataObject.h"
#include "serialization/MessageLog.h"

namespace WexelTest {
namespace {

// Counts how often it is executed, so a test can show that adding and removing it as a listener
// does not fire it.
struct CCounter : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

TEST(ConstantParameter, RoundTripCloneAndAdapter) {
  Math::CConstant constant(2.5);
  Serialization::CMemDataObject stream;
  ASSERT_TRUE(constant.SerializeTo(stream));
  // Exactly one item is written, so the key "value" read below is the whole stored form of a
  // constant.
  EXPECT_EQ(stream.GetItemCount(), 1u);
  double stored = 0;
  EXPECT_TRUE(stream.ReadDouble("value", stored));
  EXPECT_EQ(stored, 2.5);
  Math::CConstant read;
  ASSERT_TRUE(read.DeSerializeFrom(stream));
  EXPECT_EQ(read.GetValue(), 2.5);
  // Clone() returns a new object that the caller must delete, hence the unique_ptr and the check
  // that the address differs.
  std::unique_ptr<Math::IConstant> clone(constant.Clone());
  EXPECT_NE(clone.get(), &constant);
  EXPECT_EQ(clone->GetValue(), 2.5);
  EXPECT_STREQ(constant.GetTypeId(), "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}");

  // An adapter without a constant is a legal state and reads as 0.
  DataModel::Objects::CConstantToCaptureParamAdapter none;
  EXPECT_EQ(none.GetValue(), 0);
  // The last argument decides ownership. With 1 the adapter takes over the new constant; with 0,
  // as for the view further down, it only borrows it.
  DataModel::Objects::CConstantToCaptureParamAdapter adapter(new Math::CConstant(1.25), 1);
  EXPECT_EQ(adapter.GetValue(), 1.25);
  EXPECT_EQ(adapter.GetInfo().GetType(), DataModel::kReal);
  EXPECT_EQ(adapter.GetInfo().GetMax(), 0);
  EXPECT_STREQ(adapter.GetInfo().GetName(), "");
  EXPECT_FALSE(adapter.IsCapturing());
  // The text comes back as a new[] array owned by the caller, so it is held in a
  // unique_ptr<char[]> and not in a plain unique_ptr<char>.
  std::unique_ptr<char[]> text(adapter.GetValueAsText());
  EXPECT_STREQ(text.get(), "1.25");
  CCounter events;
  adapter.GetValueChangedEvents().AddListener(&events);
  adapter.GetBeginCaptureEvents().AddListener(&events);
  EXPECT_EQ(events.count, 0);
  adapter.GetValueChangedEvents().RemoveListener(&events);
  adapter.GetBeginCaptureEvents().RemoveListener(&events);
  // This constant lives on the stack, so the adapter below must be given 0; an owning adapter
  // would delete it at the end of the inner block.
  Math::CConstant borrowed(4);
  {
    DataModel::Objects::CConstantToCaptureParamAdapter view(&borrowed, 0);
    EXPECT_EQ(view.GetValue(), 4);
  }
  EXPECT_EQ(borrowed.GetValue(), 4);  // a borrowed constant outlives the adapter
}

// A custom action that writes 1 to the parameter named by "target" when it runs.
class CTestAction : public CBaseCustomAction {
 public:
  // The shared counter goes up here and down in the destructor, so *alive is the number of actions
  // in existence at that moment. It must outlive every action that points to it.
  CTestAction(std::string target, int* alive) : m_target(std::move(target)), m_alive(alive) { ++*m_alive; }
  ~CTestAction() override { --*m_alive; }
  int runs = 0;
  int links = 0;

 protected:
  // This lookup is the only place where the action asks for its target, so it serves both passes.
  // While preprocessing, GetObject() records the name and returns null; while linking, it returns
  // the real object. An object that does not offer ICaptureParam is treated like a missing one.
  bool OnLink(IAppModelConnect& connect) override {
    ++links;
    Runtime::IDynamicObject* object = connect.GetObject(m_target.c_str());
    m_param = object ? static_cast<ICaptureParam*>(
                           object->GetInterface(Runtime::TInterfaceIdentifier<ICaptureParam>::Get()))
                     : nullptr;
    if (!m_param) LogError((m_target + ": Unknown identifier (object does not exist).").c_str());
    return m_param != nullptr;
  }
  // Forgets the parameter, which the model owns and may destroy once the link is gone.
  void OnUnlink() override { m_param = nullptr; }
  // The tests expect runs to stay unchanged while the action is unlinked, so the link check
  // happens before this method is reached. The test of m_param is a second guard.
  void Run() override {
    ++runs;
    if (m_param) m_param->SetValue(1);
  }

 private:
  std::string m_target;
  int* m_alive;
  ICaptureParam* m_param = nullptr;
};

class CTestActionFactory : public virtual ICustomActionFactory {
 public:
  explicit CTestActionFactory(int* alive) : m_alive(alive) {}
  // The clone shares the counter of living actions but starts without a log and with last set to
  // null.
  ICustomActionFactory* Clone() const override { return new CTestActionFactory(m_alive); }
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  // Without a "target" the result is null, and CreateCustomAction() is then expected to return
  // false.
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override {
    const char* target = attributes.GetAttribute("target");
    if (!target) return nullptr;
    auto* action = new CTestAction(target, m_alive);
    // Only observes the action and does not own it. The throw-away action of the first pass is
    // destroyed at once, so read this pointer only after CreateCustomAction() has built an action
    // and while the model still holds it.
    last = action;
    return action;
  }
  CTestAction* last = nullptr;

 private:
  int* m_alive;
  Core::IMessageLog* m_log = nullptr;
};

// The least a model pass offers: the model, its exposure, its log and the post-build commands.
class CTestBuild : public virtual ISkinModelBuildContext {
 public:
  explicit CTestBuild(CSkinModel& model) : m_model(model) {}
  ISkinModel* GetSkinModel() override { return &m_model; }
  ISkinModelExposure& GetReferencedIdentifiers() override { return exposure; }
  Core::IMessageLog* GetMessageLog() override { return &log; }
  // Takes ownership of the raw pointer; the command lives until RunPostBuild() clears the list or
  // the build is destroyed.
  void AddPostBuildCommand(Core::TIReturnCommand<bool>* command) override { commands.emplace_back(command); }
  // Accepts all attributes and leaves the action untouched, so these tests depend only on what the
  // action type itself reads.
  bool ReadCommonActionAttributes(const Containers::IConstNamedAttributes&,
                                  DataModel::Objects::CAction&) override {
    return true;
  }
  bool RunPostBuild() {
    bool ok = true;
    // Execute() stands on the left of && so that each command runs even after an earlier one has
    // failed. With the operands swapped, the first failure would skip the remaining links.
    for (auto& command : commands) ok = command->Execute() && ok;
    // Destroys the commands, so a link is tried once per build and a second call with nothing
    // queued returns true.
    commands.clear();
    return ok;
  }
  CSkinModelExposure exposure;
  CoreUtilities::CMemMessageLog log;
  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> commands;

 private:
  // Borrowed, so the model must be declared before the build and outlive it.
  CSkinModel& m_model;
};

Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  Containers::CNamedAttributes attributes;
  for (const auto& [name, value] : pairs) attributes.SetAttribute(name, value);
  return attributes;
}

TEST(AppModelConnect, PreProcessingRecordsAndLinkingAnswers) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CTestBuild build(model);
  CPreProAppModel prepro(build);
  // Preprocessing answers null for the name but exposes it together with each dotted prefix:
  // "dsp.input1.gain" also gives "dsp.input1" and "dsp". The sibling "dsp.input2" stays unexposed.
  EXPECT_EQ(prepro.GetObject("dsp.input1.gain"), nullptr);
  EXPECT_TRUE(build.exposure.IsExposed("dsp.input1.gain"));
  EXPECT_TRUE(build.exposure.IsExposed("dsp.input1"));
  EXPECT_TRUE(build.exposure.IsExposed("dsp"));
  EXPECT_FALSE(build.exposure.IsExposed("dsp.input2"));
  ASSERT_TRUE(model.AddParam("gain", NewParam("gain", 0, 1, 0), nullptr, 1));
  CLinkAppModel link(build);
  // The linking side answers from the model's dictionary with the same pointer, and with null for
  // an unknown name.
  EXPECT_EQ(link.GetObject("gain"), model.GetObjectsDictionary().GetObject("gain"));
  EXPECT_EQ(link.GetObject("missing"), nullptr);
}

TEST(CustomAction, TwoPassesExposeThenBuildAndLink) {
  int alive = 0;
  {
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    CTestBuild build(model);
    // The type takes over the factory through the 1 passed on the next line; the raw pointer is
    // kept only to reach factory->last.
    auto* factory = new CTestActionFactory(&alive);
    CCustomActionType type("TestAction", factory, 1);
    type.SetBuildContext(&build);
    const auto attributes = Attributes({{"id", "go"}, {"target", "gain"}});
    // First pass: the throw-away action exposes what it asks for and is gone.
    EXPECT_TRUE(type.PrepareCustomAction(attributes));
    EXPECT_TRUE(build.exposure.IsExposed("gain"));
    EXPECT_EQ(alive, 0);
    // Creation skips an action that nothing refers to, so this reference is what gets "go" built,
    // along with its "go.running" object.
    build.exposure.Expose("go.running");
    CCaptureParam* gain = NewParam("gain", 0, 1, 0);
    ASSERT_TRUE(model.AddParam("gain", gain, nullptr, 1));
    EXPECT_TRUE(type.CreateCustomAction(attributes));
    EXPECT_EQ(alive, 1);
    auto* go = static_cast<DataModel::Objects::IConstAction*>(
        model.GetObjectsDictionary().GetObject("go")->GetInterface(
            DataModel::Objects::IConstAction::InterfaceId));
    ASSERT_NE(go, nullptr);
    EXPECT_NE(model.GetObjectsDictionary().GetObject("go.running"), nullptr);
    go->Execute();  // not linked yet: nothing
    EXPECT_EQ(factory->last->runs, 0);
    // CreateCustomAction() only queues the link. Running the queue here finds "gain", so the next
    // Execute() changes it from 0 to 1.
    EXPECT_TRUE(build.RunPostBuild());
    go->Execute();
    EXPECT_EQ(gain->GetValue(), 1);
    // The model's disconnect unlinks: a later run reaches the unlinked action, which does nothing.
    gain->SetValue(0);
    model.Disconnect();
    go->Execute();
    EXPECT_EQ(gain->GetValue(), 0);
    // Reading last is still valid here, because the model keeps the disconnected action until the
    // enclosing block ends.
    EXPECT_FALSE(factory->last->IsLinked());
  }
  EXPECT_EQ(alive, 0);  // destroyed with the model, once
}

TEST(CustomAction, BuildErrorsAndUnreferencedActions) {
  int alive = 0;
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CTestBuild build(model);
  CCustomActionType type("TestAction", new CTestActionFactory(&alive), 1);
  // Without a build, or with attributes the factory refuses.
  EXPECT_FALSE(type.PrepareCustomAction(Attributes({{"id", "go"}, {"target", "gain"}})));
  type.SetBuildContext(&build);
  EXPECT_FALSE(type.CreateCustomAction(Attributes({{"id", "go"}})));
  EXPECT_FALSE(type.CreateCustomAction(Attributes({{"target", "gain"}})));
  // Two creations were refused but only one error is logged: the null from the factory adds none,
  // the empty id does.
  ASSERT_EQ(build.log.CountMessages(Core::kMessageError), 1);
  EXPECT_STREQ(build.log.GetRecords()[0].text.CStr(),
               "Cannot create action of type TestAction: id field is empty.");
  // Nothing refers to it: not built, success.
  EXPECT_TRUE(type.CreateCustomAction(Attributes({{"id", "unused"}, {"target", "gain"}})));
  EXPECT_EQ(model.GetObjectsDictionary().GetObject("unused"), nullptr);
  // Neither the refused creations nor the unreferenced one may leave an action behind.
  EXPECT_EQ(alive, 0);
  // A missing object: the link fails and its message goes to the build's log.
  build.exposure.Expose("go");
  // Creation succeeds although the target does not exist, because the lookup waits for the
  // post-build command.
  EXPECT_TRUE(type.CreateCustomAction(Attributes({{"id", "go"}, {"target", "missing"}})));
  EXPECT_FALSE(build.RunPostBuild());
  EXPECT_STREQ(build.log.GetRecords().back().text.CStr(),
               "missing: Unknown identifier (object does not exist).");
  // A second action under a taken identifier is refused and leaves no link behind; the
  // model keeps it until Reset, with the first.
  EXPECT_FALSE(type.CreateCustomAction(Attributes({{"id", "go"}, {"target", "missing"}})));
  EXPECT_TRUE(build.commands.empty());
  EXPECT_EQ(alive, 2);
  model.Reset();
  EXPECT_EQ(alive, 0);
}

TEST(CustomActionWrapper, RunsDisconnectsAndDestroysItsAction) {
  int alive = 0;
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CTestBuild build(model);
  CCaptureParam* gain = NewParam("gain", 0, 1, 0);
  ASSERT_TRUE(model.AddParam("gain", gain, nullptr, 1));
  {
    auto* action = new CTestAction("gain", &alive);
    // The wrapper owns the action from here on. Nothing else deletes it, and the count of living
    // actions is expected to be 0 after the block.
    CCustomActionWrapper wrapper(action);
    EXPECT_EQ(wrapper.GetCustomAction(), action);
    // Works on the action that the wrapper owns, so it is declared after the wrapper and destroyed
    // before it.
    CCustomActionConnect connect(build, *action);
    EXPECT_TRUE(connect.Execute());
    wrapper.Execute();
    EXPECT_EQ(action->runs, 1);
    EXPECT_EQ(gain->GetValue(), 1);
    // Disabling stops the call in the wrapper and leaves the link alone, so Enable(true) needs no
    // new connect.
    wrapper.Enable(false);
    wrapper.Execute();
    EXPECT_EQ(action->runs, 1);
    wrapper.Enable(true);
    wrapper.Disconnect();
    gain->SetValue(0);
    wrapper.Execute();  // reaches the unlinked action, which does nothing
    EXPECT_EQ(action->runs, 0 + 1);
    EXPECT_EQ(gain->GetValue(), 0);
    // The same connect command can link again after a disconnect; the next run raises the count
    // from 1 to 2 and writes 1 to the parameter.
    EXPECT_TRUE(connect.Execute());
    wrapper.Execute();
    EXPECT_EQ(action->runs, 2);
    EXPECT_EQ(gain->GetValue(), 1);
  }
  EXPECT_EQ(alive, 0);
  // A wrapper without an action must accept both calls and do nothing.
  CCustomActionWrapper empty(nullptr);
  empty.Execute();
  empty.Disconnect();
}

}  // namespace
}  // namespace WexelTest
