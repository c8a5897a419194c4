// Groups, events and actions through their script proxies on hand-built dictionaries,
// and every kind's members on dead proxies, in both registration forms.
#include <angelscript/scriptdictionary.h>

#include "datamodel/Action.h"
#include "datamodel/ObjectsGroup.h"
#include "scripting/ASContainerProxies.h"
#include "tests/scripting/AppScriptTestSupport.h"

namespace {

using namespace Wexel;
using namespace Wexel::ScriptTest;
using namespace Wexel::AppEngineAngelScript;

struct CCounter : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

// Both groups use the aliases x and y, over a and b in one and c and d in the other, so a copy
// between them can match members by alias. The parameters are added first because the groups look
// them up by identifier.
class CContainerWorld : public CAppScriptWorld {
 public:
  CContainerWorld() : action(&counter, 0) {
    for (const char* id : {"a", "b", "c", "d"}) AddParam(id);
    first.Add("x", objects.GetObject("a"));
    first.Add("y", objects.GetObject("b"));
    second.Add("x", objects.GetObject("c"));
    second.Add("y", objects.GetObject("d"));
    objects.AddObject("first", builder.BuildGroupSerializer(&first, 0), 1);
    objects.AddObject("second", builder.BuildGroupSerializer(&second, 0), 1);
    objects.AddObject("empty", builder.BuildGroupSerializer(&empty, 0), 1);
    objects.AddObject("go", builder.BuildActionObject(&action, 0), 1);
    // The event of a's changes, as its own object.
    auto* event = new Runtime::CDynamicObject(1);
    event->AddPart<Core::IEventProvider>(
        &dynamic_cast<Core::IEventProvider&>(Param("a").GetValueChangedEvents()), 0,
        Core::IEventProvider::InterfaceId);
    objects.AddObject("changed", event, 1);
  }
  // The groups, the action and its counter are members of this class and are gone before the base
  // destructor runs. The engine and the dictionary that refer to them must therefore be emptied
  // here; the base then repeats both steps on nothing.
  ~CContainerWorld() {
    engine.reset();
    // The groups' members go with the dictionary.
    for (DataModel::CObjectsGroup* group : {&first, &second, &empty}) group->Disconnect();
    objects.Clear();
  }
  // The identifier must name a parameter, since the results are dereferenced unchecked. The
  // static_cast has to name the same interface that was asked for.
  DataModel::Objects::CCaptureParam& Param(const char* id) {
    return *dynamic_cast<DataModel::Objects::CCaptureParam*>(static_cast<DataModel::ICaptureParam*>(
        objects.GetObject(id)->GetInterface(Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get())));
  }

  DataModel::CObjectsGroup first, second, empty;
  CCounter counter;
  DataModel::Objects::CAction action;
};

// The convention is set before a test body makes its world, so the engine registers everything in
// the chosen form.
class ScriptContainers : public CConventionTest {};

constexpr char kListeners[] = R"(
class Listener { int runs = 0; void on() { runs++; } }
Listener one;
Listener two;
int plain = 0;
void onPlain() { plain++; }
void never() {}
)";

// Connecting onPlain twice makes two connections: the first change takes plain to 2, and one
// removal leaves a connection that takes it to 3. Removing a function that was not connected
// changes nothing.
TEST_P(ScriptContainers, CallbacksRunOncePerConnectionWhileAScriptRuns) {
  CContainerWorld world;
  ASSERT_TRUE(world.Load(kListeners)) << world.log.Joined();
  ASSERT_TRUE(world.Run(R"(changed += onPlain; changed += onPlain;
changed += Wz::CallbackFunc(one.on); changed += Wz::CallbackFunc(two.on);
a = 1;
if (plain != 2 || one.runs != 1 || two.runs != 1) throw("first");
changed -= onPlain; changed -= Wz::CallbackFunc(one.on); changed -= never;
a = 2;
if (plain != 3 || one.runs != 1 || two.runs != 2) throw("second");)"))
      << world.log.Joined();
  // Raised with no script running: nothing runs.
  world.Param("a").SetValue(3);
  ASSERT_TRUE(world.Run("if (plain != 3 || two.runs != 2) throw(\"outside\");")) << world.log.Joined();
  // The last connection gone, the proxy stops listening.
  ASSERT_TRUE(world.Run("changed -= onPlain; changed -= Wz::CallbackFunc(two.on); a = 4;"));
  // The change to 4 was made by a running script, unlike the change to 3, so here it is the
  // removals that keep the counts still.
  ASSERT_TRUE(world.Run("if (plain != 3 || two.runs != 2) throw(\"removed\");")) << world.log.Joined();
}

TEST_P(ScriptContainers, ACallbackThatThrowsLeavesTheOthersRunning) {
  CContainerWorld world;
  ASSERT_TRUE(world.Load(std::string(kListeners) + "void fail() { throw(\"inside\"); }"))
      << world.log.Joined();
  // The run itself succeeds although a callback threw: the exception reaches the log, not the
  // snippet that changed a.
  ASSERT_TRUE(world.Run("changed += fail; changed += onPlain; a = 1; if (plain != 1) throw(\"skipped\");"))
      << world.log.Joined();
  EXPECT_NE(world.log.Joined().find("Exception: inside"), std::string::npos) << world.log.Joined();
}

TEST_P(ScriptContainers, GroupsLookUpCopyAndEdit) {
  CContainerWorld world;
  ASSERT_TRUE(world.Load()) << world.log.Joined();
  world.Param("a").SetValue(0.25);
  world.Param("b").SetValue(0.5);
  // Writing through first["y"] sets b itself. The assignment then copies values, not members: a's
  // 0.25 goes to c through x, and b's 0.75 to d through y.
  ASSERT_TRUE(world.Run(R"(array<string>@ keys = empty.getKeys();
if (keys is null || keys.length() != 0) throw("empty");
if (first.getKeys().length() != 2) throw("keys");
cast<Wz::Param>(first["y"]) = 0.75;
second = first;)"))
      << world.log.Joined();
  EXPECT_NEAR(world.Param("b").GetValue(), 0.75, 1e-6);
  EXPECT_NEAR(world.Param("c").GetValue(), 0.25, 1e-6);
  EXPECT_NEAR(world.Param("d").GetValue(), 0.75, 1e-6);
  // An empty alias makes the identifier the key, while an unknown or empty identifier is refused.
  // Zeroing a and b after saving shows that loading really restores them.
  ASSERT_TRUE(world.Run(R"(if (!empty.add("c", "")) throw("add");
if (empty.add("none", "n") || empty.add("", "n")) throw("missing");
if (empty.getKeys()[0] != "c") throw("alias");
empty.remove("c");
if (empty.getKeys().length() != 0) throw("remove");
dictionary d;
if (!first.SaveTo(d)) throw("save");
a = 0; b = 0;
if (!first.LoadFrom(d)) throw("load");)"))
      << world.log.Joined();
  EXPECT_NEAR(world.Param("a").GetValue(), 0.25, 1e-6);
  EXPECT_NEAR(world.Param("b").GetValue(), 0.75, 1e-6);
}

TEST_P(ScriptContainers, EveryKindRaisesOnceDead) {
  CContainerWorld world;
  ASSERT_TRUE(world.Load(R"(Wz::Group@ g; Wz::Group@ h; Wz::Event@ e; Wz::Action@ act;
void keep() { @g = first; @h = second; @e = changed; @act = go; }
void f() {})"))
      << world.log.Joined();
  ASSERT_TRUE(world.Run("keep(); go();"));
  EXPECT_EQ(world.counter.count, 1);
  // The script's global handles outlive this call, so the cases below reach proxies whose objects
  // are gone.
  world.engine->Disconnect();
  const char* const cases[] = {"g.getKeys();",
                               "ref@ r = g[\"x\"];",
                               "g.add(\"a\", \"\");",
                               "g.remove(\"x\");",
                               "dictionary d; g.SaveTo(d);",
                               "dictionary d; g.LoadFrom(d);",
                               "h = g;",
                               "e += f;",
                               "e -= f;",
                               "act();"};
  for (const char* code : cases) {
    world.log.Clear();
    EXPECT_FALSE(world.Run(code)) << code;
    // A snippet that fails to compile also returns false, so the message is what proves the proxy
    // raised.
    EXPECT_NE(world.log.Joined().find("Exception: Dead object access"), std::string::npos) << code;
  }
  EXPECT_EQ(world.counter.count, 1);
  // The failed calls did not reach the native side: the command ran no second time and x still
  // leads to a.
  EXPECT_EQ(world.first.GetObjects().GetObject("x"), world.objects.GetObject("a"));
}

INSTANTIATE_TEST_SUITE_P(Conventions, ScriptContainers, testing::Bool(), ConventionName);

TEST(ScriptContainersNative, DictionaryTransfersNeedARunningScript) {
  CContainerWorld world;
  ASSERT_TRUE(world.Load());
  // Slots follow the sorted names, so first is at index 6 counting from 0, and another object in
  // the world may shift it. The casts are unchecked, which is why the kind is tested before use.
  auto** root = static_cast<void**>(world.engine->GetObjectSet()->GetRoot());
  // The names in order: a, b, c, changed, d, empty, first, go, second.
  auto* first = static_cast<CASConstObjectsGroupProxy*>(static_cast<CASProxyBase*>(root[6]));
  ASSERT_EQ(first->GetKind(), kGroupKind);
  AngelScript::CScriptDictionary* dictionary =
      AngelScript::CScriptDictionary::Create(world.engine->GetScriptEngine());
  // Called straight from C++, with no script running, the transfer reports failure.
  EXPECT_FALSE(first->SaveTo(*dictionary));
  // Create gave the test a reference, which must go before the world takes its engine down.
  dictionary->Release();
}

}  // namespace
