// The application script engine on hand-built dictionaries: object scripts, the script
// types of the model's nodes, and layouts that do not match their types.
#include "appengine/document/SkinCollection.h"
#include "scripting/ASContainerProxies.h"
#include "tests/scripting/AppScriptTestSupport.h"

namespace {

using namespace Wexel;
using namespace Wexel::ScriptTest;
using namespace Wexel::AppEngineAngelScript;

// The declared type of a global variable, "" when there is none.
std::string GlobalType(CASAppScriptEngine& engine, const char* name) {
  // A name that was never registered gives a negative index, and the short circuit then keeps that
  // index from reaching the second call. Callers can therefore compare the result directly: ""
  // simply differs from the type they expect.
  asIScriptEngine* script = engine.GetScriptEngine();
  const int index = script->GetGlobalPropertyIndexByName(name);
  int typeId = 0;
  if (index < 0 || script->GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId) < 0) return {};
  // The second argument asks for the namespace too, so a plain parameter reads "Wz::Param" and not
  // "Param".
  return script->GetTypeDeclaration(typeId, true);
}

// The replacement works on plain text and knows nothing of the language's tokens. Identifiers that
// merely contain the word, such as _this or this2, stay as they are, but the word inside a string
// literal is replaced. An empty identifier leaves the code unchanged, and a dotted one is inserted
// without parentheses.
TEST(ObjectScripts, ThisBecomesTheObjectsIdentifierAsAWholeWord) {
  struct Case {
    const char* code;
    const char* id;
    const char* expected;
  } cases[] = {
      {"this.max; x = this;", "gain", "gain.max; x = gain;"},
      {"thisValue = _this + this2;", "gain", "thisValue = _this + this2;"},
      {"this", "gain", "gain"},
      {"(this)+this", "a.b", "(a.b)+a.b"},
      {"print('this');", "gain", "print('gain');"},
      {"this.max", "", "this.max"},
      {"thisthis this", "g", "thisthis g"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceThis(c.code, c.id), c.expected) << c.code;
}

TEST(ObjectScripts, TheModuleIsBuiltOnceAndLaterScriptsCompileNext) {
  CAppScriptWorld world;
  auto& gain = world.AddParam("gain", 0);
  world.Prepare();
  world.engine->AddScriptSection("lib", "double step = 0.25;", &world.log, 0);
  // A command may be made before the build. Until then it holds its script and executing it has no
  // effect.
  std::unique_ptr<Core::ICommand> first(
      world.engine->CompileCommand("this += step;", "gain", "skin", 3, nullptr));
  first->Execute();  // not compiled yet: nothing
  EXPECT_EQ(gain.GetValue(), 0);
  ASSERT_TRUE(world.engine->Build(&world.log)) << world.log.Joined();
  std::unique_ptr<Core::ICommand> second(
      world.engine->CompileCommand("this = step * 4;", "gain", "skin", 4, nullptr));
  // A section added after the build is never built.
  world.engine->AddScriptSection("late", "double late = 1;", &world.log, 0);
  // The script names a variable the built module does not have, so the next build has exactly one
  // script that must fail.
  std::unique_ptr<Core::ICommand> third(
      world.engine->CompileCommand("this = late;", "gain", "skin", 5, nullptr));
  // Cleared so that the search below can only find a message of the second build.
  world.log.Clear();
  EXPECT_FALSE(world.engine->Build(&world.log));
  // The line number handed to CompileCommand counts from zero and messages count from one: 5 is
  // reported as 6.
  EXPECT_NE(world.log.Joined().find("in skin(6:"), std::string::npos) << world.log.Joined();
  // 0 + 0.25 = 0.25. Had the run before the build been stored and replayed, the value would be
  // 0.5.
  first->Execute();
  EXPECT_EQ(gain.GetValue(), 0.25);
  // 0.25 * 4 = 1. This script works although the build that returned false also covered it: one
  // bad script does not hold back the others.
  second->Execute();
  EXPECT_EQ(gain.GetValue(), 1);
  // A command whose script failed to compile can still be executed and leaves the value alone.
  third->Execute();
  EXPECT_EQ(gain.GetValue(), 1);
  // A command that outlives its engine runs nothing.
  world.engine.reset();
  // The command objects are deleted at the end of the test, after their engine, so their
  // destructors must cope with its absence as well.
  second->Execute();
  EXPECT_EQ(gain.GetValue(), 1);
}

TEST(ObjectScripts, TheFactorysEnginesHaveTheGuiInterface) {
  CAppScriptWorld world;
  ASSERT_TRUE(world.Load());
  // The script is only compiled, never run, so the test needs the names to be registered but no
  // real keyboard or mouse.
  std::unique_ptr<AngelScriptEngine::IASScript> script(world.engine->GetEngine().CompileScript(
      "bool alt = Wz::Keyboard::IsAltKeyDown(); int x = Wz::Mouse::GetXPosition();", &world.log, "gui", 0));
  EXPECT_TRUE(script) << world.log.Joined();
}

TEST(ScriptTypes, EqualMembersShareATypeAndClassesKeepTheFirstName) {
  CAppScriptWorld world;
  // a and b both have the members x and y, c adds z, d has only x and e only w. plain has no
  // members and so keeps the standard type.
  for (const char* id : {"a.x", "a.y", "b.x", "b.y", "c.x", "c.y", "c.z", "d.x", "e.w", "plain"})
    world.AddParam(id);
  // Classes are declared before the load. A second name for the same object is refused at once,
  // whereas e may ask for Dsp because its differing members only come to light during the load.
  EXPECT_TRUE(world.engine->DeclareObjectClass("d", "Dsp"));
  EXPECT_FALSE(world.engine->DeclareObjectClass("d", "Other"));
  EXPECT_TRUE(world.engine->DeclareObjectClass("e", "Dsp"));
  ASSERT_TRUE(world.Load()) << world.log.Joined();
  const std::string a = GlobalType(*world.engine, "a");
  // Only the prefix is compared, so the test does not depend on how generated types are told
  // apart.
  EXPECT_EQ(a.rfind("Wz::_ObjectClass", 0), 0u) << a;
  EXPECT_EQ(GlobalType(*world.engine, "b"), a);
  EXPECT_NE(GlobalType(*world.engine, "c"), a);
  EXPECT_EQ(GlobalType(*world.engine, "plain"), "Wz::Param");
  EXPECT_EQ(GlobalType(*world.engine, "d"), "Dsp");
  // e has other members: it keeps its generated type, with a warning.
  EXPECT_EQ(GlobalType(*world.engine, "e").rfind("Wz::_ObjectClass", 0), 0u);
  EXPECT_NE(world.log.Joined().find("e is incompatible with previous definition of Dsp:\n"
                                    "Object{Wz::Param w;}\nvs\nObject{Wz::Param x;}"),
            std::string::npos)
      << world.log.Joined();
  // A declared class name can be used in scripts like any type, and its handles still convert to
  // the common Wz::Object.
  EXPECT_TRUE(world.Run("Dsp@ d2 = d; d2.x = 1; Wz::Object@ o = d2;")) << world.log.Joined();
}

// A world whose dictionary also holds a collection, owned by the world itself under the name
// "list".
class CCollectionWorld : public CAppScriptWorld {
 public:
  explicit CCollectionWorld(int count) : list("list") {
    list.SetCount(count);
    objects.AddObject("list", builder.BuildConstCollectionObject(&list, 0), 1);
  }
  ~CCollectionWorld() {
    // Members of this class die before those of the base. Without this body, list would be gone
    // while the base's engine and dictionary still referred to it, so both are emptied here, the
    // engine first.
    engine.reset();
    objects.Clear();
  }
  AppEngine::CSkinCollection list;
};

class ScriptCollections : public CConventionTest {};

// As text "list[10]" sorts before "list[2]", because '1' is less than '2'. The element type is
// therefore taken from element 10 and has the member a but not b.
TEST_P(ScriptCollections, TheElementTypeComesFromTheFirstIndexInTextOrder) {
  // Eleven elements make 0 to 10 the valid indices: 3 is valid but has no object, 11 is out of
  // range, and the two give different messages below.
  CCollectionWorld world(11);
  world.AddParam("list[10].a", 1);
  world.AddParam("list[2].b", 2);
  world.AddParam("empty.count");
  // default is a reserved word of the script language, so the member is reached as defaultValue
  // further down.
  world.AddParam("dsp.default", 3);
  AppEngine::CSkinCollection none("none");
  world.objects.AddObject("none", world.builder.BuildConstCollectionObject(&none, 0), 1);
  ASSERT_TRUE(world.Load());
  EXPECT_EQ(world.Number("list[10].a"), 1);
  // Element 2 is laid out from the element type: it has no member a.
  EXPECT_FALSE(world.Run("double v = list[2].a;"));
  EXPECT_NE(world.log.Joined().find("Null pointer access"), std::string::npos) << world.log.Joined();
  EXPECT_FALSE(world.Run("list[3].a = 1;"));
  EXPECT_NE(world.log.Joined().find("Uninitialized element at Index"), std::string::npos);
  EXPECT_FALSE(world.Run("list[11].a = 1;"));
  EXPECT_NE(world.log.Joined().find("Index out of bounds"), std::string::npos);
  EXPECT_EQ(world.Number("dsp.defaultValue"), 3);
  // A collection without elements has the standard type, which is never registered.
  EXPECT_NE(world.log.Joined().find("Wz::Collection none: cannot create script object;"), std::string::npos)
      << world.log.Joined();
}

// Element 0 sets the type {a, b}. Element 1 has a string for a and an undeclared c, and element 2
// has no a.
TEST_P(ScriptCollections, LayoutsThatDoNotMatchTheirTypesStayInsideTheirBlocks) {
  CCollectionWorld world(3);
  world.AddParam("list[0].a", 1);
  world.AddParam("list[0].b", 2);
  world.AddString("list[1].a", "not a number");
  world.AddParam("list[1].c", 4);
  world.AddParam("list[2].b", 5);
  world.AddParam("list[99999999].a", 6);
  // Malformed names must neither fail the load nor disturb the well-formed ones.
  for (const char* id : {"bad[x", "bad[1]x", "a..b", "list[].a", ".lead", "trail."}) world.AddParam(id);
  ASSERT_TRUE(world.Load()) << world.log.Joined();
  // The string where a parameter is declared is a dead parameter, the missing member null.
  EXPECT_FALSE(world.Run("double v = list[1].a;"));
  EXPECT_NE(world.log.Joined().find("Dead object access"), std::string::npos) << world.log.Joined();
  EXPECT_FALSE(world.Run("double v = list[2].a;"));
  EXPECT_EQ(world.Number("list[2].b"), 5);
  EXPECT_EQ(world.Number("list[0].a + list[0].b"), 3);
  // The stray index made no element: the elements are the index names found.
  EXPECT_FALSE(world.Run("list[5].a = 1;"));
  EXPECT_NE(world.log.Joined().find("Index out of bounds"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Conventions, ScriptCollections, testing::Bool(), ConventionName);

// out and in are reserved words, string is a type and 3d starts with a digit. Each refusal must
// stay with its own object, so that dsp.gain remains usable beside its refused siblings.
TEST(ScriptTypes, NamesTheLanguageRefusesLeaveTheOtherObjectsScriptable) {
  CCollectionWorld world(0);
  for (const char* id : {"out", "print", "string", "dsp.in", "dsp.gain", "dsp.3d", "odd.x"})
    world.AddParam(id, 1);
  AppEngine::CSkinCollection none("none");
  world.objects.AddObject("dsp.none", world.builder.BuildConstCollectionObject(&none, 0), 1);
  world.engine->DeclareObjectClass("odd", "string");
  ASSERT_TRUE(world.Load("double twice() { return dsp.gain * 2; }")) << world.log.Joined();
  // 1 * 2 + 1 = 3. odd.x is reachable even though the class name wanted for odd was taken.
  EXPECT_EQ(world.Number("twice() + odd.x"), 3);
  for (const char* line :
       {"Wz::Param out: cannot create script object;", "Wz::Param print: cannot create script object;",
        "Wz::Param string: cannot create script object;", "string: not a free name for a script class;"})
    EXPECT_NE(world.log.Joined().find(line), std::string::npos) << line << "\n" << world.log.Joined();
}

}  // namespace
