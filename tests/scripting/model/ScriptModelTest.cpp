// Script models of skin models built from MODEL texts by the real model factory, whose
// default script engine factory is the plug-in's.
#include <algorithm>

#include "scripting/ASAppScriptEngine.h"
#include "scripting/ASCallingConvention.h"
#include "tests/appengine/model/ModelFixture.h"

namespace {

using namespace ModelTest;
using Wexel::AppEngineAngelScript::CASAppScriptEngine;

// The fixture skin: two parameters under dsp, a collection of two presets, a group of
// both parameters, the gain's change event and a script action.
constexpr char kSkin[] = R"(<PARAM id="dsp.gain" max="1" exposed="true"/>
<PARAM id="dsp.mix" max="1" exposed="true"/>
<COLLECTION id="presets" count="2" exposed="true"><PARAM id="$item_id$.level" max="1" exposed="true"/></COLLECTION>
<GROUP id="both" object_ids="dsp.gain;dsp.mix" exposed="true"/>
<EXPOSED_OBJECTS object_ids="dsp.gain.value_changed;dsp.gain.default"/>
<SCRIPT script="int changes = 0; void onChange() { changes++; } Wz::Param@ kept;"/>
<ACTION id="go" type="Script" script="dsp.gain = 0.75;" exposed="true"/>)";

// Once with native registrations and once through the generic wrappers.
class CScriptModel : public CModelFixture, public testing::WithParamInterface<bool> {
 protected:
  // A reference cannot be null, so a missing engine, or one of another class, ends the test with
  // an exception instead of being dereferenced.
  CASAppScriptEngine& Engine() {
    auto* engine = dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
    if (!engine) throw std::runtime_error("no script engine");
    return *engine;
  }
  void SetUp() override {
    CModelFixture::SetUp();
    // Set before Build, because the engine under test comes with the model that Build loads.
    Wexel::AppEngineAngelScript::ForceGenericConvention(GetParam());
    ASSERT_TRUE(Build(kSkin)) << testing::PrintToString(Messages());
    ASSERT_TRUE(model.GetScriptEngine());
    // Logged searches the fixture's messages, so what the engine reports while scripts run has to
    // arrive in the same log.
    Engine().GetEngine().SetMessageLog(&log);
  }
  // Runs code in the module's scope; true when it finished.
  bool Run(const std::string& code) {
    // A script that does not compile and one that stops on an exception both give false, which is
    // why tests of a particular exception also ask Logged. The script object is gone on return;
    // what must last from one Run to the next is kept in the module's variables, kept and changes.
    std::unique_ptr<AngelScriptEngine::IASScript> script(
        Engine().GetEngine().CompileScript(code.c_str(), &log, "run", 0));
    return script && script->Execute(&log);
  }
  // Matches a part of a line, so callers need not know what a message carries around the
  // exception's text.
  bool Logged(const std::string& text) {
    const std::vector<std::string> lines = Messages();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  // Reads the native parameter rather than asking a script, so a check shows that a script's write
  // reached the model.
  double Value(const char* id) { return Param(id)->GetValue(); }
  void TearDown() override {
    // The switch is not part of the fixture, so it is put back for tests that run later.
    Wexel::AppEngineAngelScript::ForceGenericConvention(false);
    CModelFixture::TearDown();
  }
};

TEST_P(CScriptModel, ScriptsChangeModelValuesAndScriptActionsRun) {
  ASSERT_TRUE(Run("dsp.gain = 0.5; dsp.mix = dsp.gain + 0.25;")) << testing::PrintToString(Messages());
  EXPECT_DOUBLE_EQ(Value("dsp.gain"), 0.5);
  // The second statement already reads the new gain: 0.5 + 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(Value("dsp.mix"), 0.75);
  // The action's script is started from native code here, and below as a function that scripts can
  // call; it moves the gain from 0.5 to 0.75.
  Find<DataModel::Objects::IConstAction>("go")->Execute();
  EXPECT_DOUBLE_EQ(Value("dsp.gain"), 0.75);
  ASSERT_TRUE(Run("go();"));
  // "default" is a word of the language: the member is called defaultValue.
  EXPECT_TRUE(Run("double d = dsp.gain.defaultValue;")) << testing::PrintToString(Messages());
}

TEST_P(CScriptModel, GetObjectByIdFollowsGlobalsAndHandles) {
  // Each check in the script throws when it fails, so the result of Run covers them all. An
  // unknown or empty id gives a null handle and no exception. Assigning to p without @ sets the
  // value of the parameter it refers to and does not rebind the handle.
  ASSERT_TRUE(Run(R"(ref@ d = getObjectById("dsp"); ref@ g = getObjectById("dsp.gain");
Wz::Param@ p = cast<Wz::Param>(g);
if (d is null || p is null) throw("missing");
p = 0.25;
if (getObjectById("") !is null || getObjectById("nothing") !is null || getObjectById("dsp.none") !is null)
  throw("found");
// An index part is looked up as a property name, which no type declares.
if (getObjectById("presets[0].level") !is null) throw("indexed");)"))
      << testing::PrintToString(Messages());
  // The handle found by id stands for the live parameter, so the write through it shows up here.
  EXPECT_DOUBLE_EQ(Value("dsp.gain"), 0.25);
}

TEST_P(CScriptModel, CollectionElementsFollowTheCount) {
  // With @ the handle itself is stored. It sits in a module variable and so outlives this snippet,
  // which lets later runs compare it and write through it.
  ASSERT_TRUE(Run("presets[1].level = 0.5; @kept = presets[1].level;")) << testing::PrintToString(Messages());
  EXPECT_DOUBLE_EQ(Value("presets[1].level"), 0.5);
  // With a count of 2 the valid indexes are 0 and 1.
  EXPECT_FALSE(Run("presets[2].level = 1;"));
  EXPECT_TRUE(Logged("Exception: Index out of bounds"));
  Param("presets.count")->SetValue(4);
  // The elements follow the count through work queued on the invoker, so it is pumped before the
  // new ones are looked up.
  invoker.Pump();
  ASSERT_TRUE(Has("presets[3].level"));
  // Items 0 and 1 keep their script objects; the new ones are there.
  ASSERT_TRUE(Run("if (kept !is presets[1].level) throw(\"replaced\"); presets[3].level = 0.25;"))
      << testing::PrintToString(Messages());
  EXPECT_DOUBLE_EQ(Value("presets[3].level"), 0.25);
  // The handle now refers to item 3, one of those that the next count removes.
  ASSERT_TRUE(Run("@kept = presets[3].level;"));
  Param("presets.count")->SetValue(1);
  invoker.Pump();
  // The handle is still set, but the element behind it is gone: the access raises an exception and
  // writes nothing.
  EXPECT_FALSE(Run("kept = 1;"));
  EXPECT_TRUE(Logged("Exception: Dead object access"));
  // Reached by index instead of by handle, a removed element fails the bounds check first, so the
  // message differs from the one above.
  EXPECT_FALSE(Run("presets[1].level = 1;"));
  EXPECT_TRUE(Logged("Exception: Index out of bounds"));
  // Item 0 lies within every count used here and stays writable after growing and shrinking.
  EXPECT_TRUE(Run("presets[0].level = 0.125;"));
  EXPECT_DOUBLE_EQ(Value("presets[0].level"), 0.125);
}

TEST_P(CScriptModel, GroupsLookUpListAndAddMembers) {
  // The keys start as the two ids in object_ids. Looking up an unknown or empty key gives null.
  // Adding an object that does not exist returns false and leaves the group alone, so the length
  // goes from 2 to 3 and not to 4. A member added with an empty second argument goes by its own
  // id, as the later remove shows.
  ASSERT_TRUE(Run(R"(array<string>@ keys = both.getKeys();
if (keys.length() != 2) throw("keys");
Wz::Param@ g = cast<Wz::Param>(both["dsp.gain"]);
g = 0.5;
if (both["none"] !is null || both[""] !is null) throw("found");
if (!both.add("presets.count", "") || both.add("nothing", "x")) throw("add");
if (both.getKeys().length() != 3) throw("added");
both.remove("presets.count");
if (both.getKeys().length() != 2) throw("removed");)"))
      << testing::PrintToString(Messages());
  EXPECT_DOUBLE_EQ(Value("dsp.gain"), 0.5);
}

TEST_P(CScriptModel, EventCallbacksRunInsideScriptsOnly) {
  // Adding the same function twice registers it twice, so one change of the gain calls it two
  // times.
  ASSERT_TRUE(Run("dsp.gain.value_changed += onChange; dsp.gain.value_changed += onChange;"));
  ASSERT_TRUE(Run("dsp.gain = 0.5; if (changes != 2) throw(\"twice\");"))
      << testing::PrintToString(Messages());
  // One removal takes away one of the two registrations; the next change adds a single call, 2 + 1
  // = 3.
  ASSERT_TRUE(Run("dsp.gain.value_changed -= onChange; dsp.gain = 0.25; if (changes != 3) throw(\"once\");"))
      << testing::PrintToString(Messages());
  // Raised from native code, with no script running: no callback.
  Param("dsp.gain")->SetValue(0.125);
  // The count is read before the second registration is removed, so the native change above is
  // checked while a callback was still in place.
  ASSERT_TRUE(Run("if (changes != 3) throw(\"outside\"); dsp.gain.value_changed -= onChange;"))
      << testing::PrintToString(Messages());
  // Every assignment in this test gives the gain a new value, so a counter that stands still
  // cannot be put down to an unchanged parameter.
  ASSERT_TRUE(Run("dsp.gain = 1; if (changes != 3) throw(\"removed\");"));
}

TEST_P(CScriptModel, ASecondBuildOfTheSameLoadKeepsTheObjectsTheBuiltScriptsSee) {
  // A skin links its model at the MODEL element's end and again at the skin's end.
  ASSERT_TRUE(Run("@kept = presets[1].level;"));
  // The count changes between the two builds, so the second one meets a third element that did not
  // exist at the first.
  Param("presets.count")->SetValue(3);
  invoker.Pump();
  // Passing the engine its own dictionary again stands for the second link of the same load.
  ASSERT_TRUE(Engine().BuildScriptModel(*Engine().GetDictionary()));
  // Three ways to reach an object are tried after the rebuild: a global name, a handle taken
  // before it, and an element added since the first build.
  ASSERT_TRUE(Run("dsp.gain = 0.5; kept = 0.25; presets[2].level = 0.125;"))
      << testing::PrintToString(Messages());
  EXPECT_DOUBLE_EQ(Value("dsp.gain"), 0.5);
  EXPECT_DOUBLE_EQ(Value("presets[1].level"), 0.25);
  EXPECT_DOUBLE_EQ(Value("presets[2].level"), 0.125);
}

TEST_P(CScriptModel, UnlinkedModelsLeaveDeadObjects) {
  ASSERT_TRUE(Run("@kept = dsp.gain;"));
  // Only the model's links are cut. The engine remains, so the next Run can still compile and the
  // handle in kept is still there to be tried.
  model.Disconnect();
  // The write has to end in a script exception, because the parameter that the handle stood for is
  // no longer linked.
  EXPECT_FALSE(Run("kept = 1;"));
  EXPECT_TRUE(Logged("Exception: Dead object access"));
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Conventions, CScriptModel, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           // The parameter goes to ForceGenericConvention, so true is the run
                           // through the wrappers. The result becomes part of the test's name,
                           // where GoogleTest accepts only letters, digits and underscores.
                           return info.param ? "generic" : "native";
                         });

// These tests take no parameter: each builds a body of its own in place of kSkin and leaves the
// calling convention as it is.
class CScriptValues : public CModelFixture {};

TEST_F(CScriptValues, CurvesSurfacesAndPropertiesThroughScripts) {
  ASSERT_TRUE(Build(R"(<FORMULA_CURVE id="square" formula="x*x" exposed="true"/>
<FORMULA_SURFACE id="product" formula="x-2*y" exposed="true"/>
<CURVE id="shape" exposed="true"/>
<PROPERTY id="prop" exposed="true"/>
<PROPERTY id="copy" exposed="true"/>
<PARAM id="sum" min="-10" max="10" exposed="true"/>
<SCRIPT script="void unused() {}"/>)"))
      << testing::PrintToString(Messages());
  // A skin without scripts would have no engine.
  ASSERT_TRUE(model.GetScriptEngine());
  auto& engine = *dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
  engine.GetEngine().SetMessageLog(&log);
  std::unique_ptr<AngelScriptEngine::IASScript> script(engine.GetEngine().CompileScript(
      R"(sum = square(0.5) + product(3, 1);
shape = square;
prop = shape;
dictionary d;
if (!prop.SaveTo(d)) throw("saved");
if (!copy.LoadFrom(d)) throw("loaded");)",
      &log, "run", 0));
  ASSERT_TRUE(script && script->Execute(&log)) << testing::PrintToString(Messages());
  // square(0.5) is 0.25 and product(3, 1) is 3 - 2 * 1 = 1, together 1.25. The range of -10 to 10
  // given to sum leaves room for it.
  EXPECT_DOUBLE_EQ(Param("sum")->GetValue(), 1.25);
  // The assignment gave the curve the formula itself and not a single value, so it can be
  // evaluated at another point: 3 * 3 = 9.
  EXPECT_DOUBLE_EQ(Find<ICaptureCurve>("shape")->GetValue().Evaluate(3), 9);
  // prop got its value from the curve, and copy got it only by way of the dictionary, so equal
  // results show that saving and loading kept the function.
  for (const char* id : {"prop", "copy"}) {
    const auto& value = Find<ICaptureCustomProperty>(id)->GetValue();
    // A property can hold values of various kinds, so the function is asked for by its interface
    // identifier, and null means that the value is not one.
    const auto* function =
        static_cast<const Math::IFunction*>(value.GetConstInterface(Math::IFunction::InterfaceId));
    ASSERT_TRUE(function) << id;
    EXPECT_DOUBLE_EQ(function->Evaluate(0.5), 0.25) << id;
  }
}

// The model's own log, information lines included.
class CAllLines : public Core::IMessageLog {
 public:
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    // The type stands in front of the text so that one search checks both, as in "0 Error: ..."
    // for a broken script and "2 Compiling Scripts..." for a loading step.
    lines.push_back(std::to_string(type) + " " + text);
  }
  std::vector<std::string> lines;
};

TEST_F(CScriptValues, LoadingStepsBrokenObjectScriptsAndConflictingClasses) {
  // A model, parser and factory of the test's own are used so that their messages go to this log
  // from the start.
  CAllLines all;
  CSkinModel own(&timers, &invoker, nullptr, &all);
  CSkinParser ownParser(&all);
  CSkinModelFactory ownFactory(&all, &ownParser, &own, nullptr);
  const std::string path = Write("own.model", R"(<MODEL>
<PARAM id="a.x" max="1" exposed="true"/>
<PARAM id="b.y" max="1" exposed="true" on_value_changed_script="a.x = this;"/>
<SCRIPT_OBJECT_CLASS object_id="a" class_name="Part"/>
<SCRIPT_OBJECT_CLASS object_id="b" class_name="Part"/>
<ACTION id="broken" type="Script" script="a.x = ;" exposed="true"/>
<PARAM id="c" max="1"/>
<ACTION_TRIGGER event_id="c.value_changed" script="b.y = 0.25;"/>
</MODEL>
)");
  // One broken script is enough for Parse to return false, yet the model and its engine remain
  // usable, as the end of the test shows.
  ASSERT_FALSE(ownFactory.Parse(path.c_str(), false));
  // Gives the position of the first line that contains the text, so the order of two steps can be
  // checked by comparing iterators.
  auto at = [&](const std::string& text) {
    return std::find_if(all.lines.begin(), all.lines.end(),
                        [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  const auto pre = at("2 Pre-Compiling Script Model...");
  const auto build = at("2 Building Script Model...");
  const auto compile = at("2 Compiling Scripts...");
  ASSERT_NE(pre, all.lines.end());
  EXPECT_LT(pre, build);
  EXPECT_LT(build, compile);
  // Object a comes first and fixes Part as a class with x. Object b has y instead and cannot share
  // it, so the message shows b's members and then the earlier ones.
  EXPECT_NE(at("1 b is incompatible with previous definition of Part:\nObject{Wz::Param "
               "y;}\nvs\nObject{Wz::Param x;}"),
            all.lines.end())
      << testing::PrintToString(all.lines);
  // The broken script names its element's line; the rest of the skin works.
  EXPECT_NE(at("0 Error: Expected expression value in " + path + "(6:"), all.lines.end())
      << testing::PrintToString(all.lines);
  ASSERT_TRUE(own.GetScriptEngine());
  auto* y = FindObjectOrReport<ICaptureParam>(own.GetObjectsDictionary(), "b.y", false);
  // This change comes from native code, and the object script still runs, unlike a callback added
  // with +=. It copies b.y to a.x, so both end at 0.5.
  y->SetValue(0.5);
  EXPECT_DOUBLE_EQ(FindObjectOrReport<ICaptureParam>(own.GetObjectsDictionary(), "a.x", false)->GetValue(),
                   0.5);
}

TEST_F(CScriptValues, ScriptFilesAreReadInsideTheFactorysSandboxOnly) {
  // Lands in the fixture's folder, which the second half of the test makes the skin folder.
  Write("lib.as", "double fromFile = 0.5;");
  constexpr char kBody[] = R"(<PARAM id="g" max="1" exposed="true"/>
<SCRIPT src="lib.as"/>
<ACTION id="go" type="Script" script="g = fromFile;" exposed="true"/>)";
  // By default nothing may be read.
  EXPECT_FALSE(Build(kBody));
  // The path between the two parts depends on the test's folder, so they are searched for
  // separately.
  EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
    return line.find("script include: access to '") != std::string::npos &&
           line.find("refused") != std::string::npos;
  })) << testing::PrintToString(Messages());
  // This is a shared instance, and models created without a factory of their own use it. A sandbox
  // set here therefore affects later models until it is replaced.
  auto& factories = Wexel::AppEngineAngelScript::CASAppScriptEngineFactory::Instance();
  AngelScriptEngine::CScriptSandbox sandbox;
  sandbox.SetSkinFolder(folder.string());
  factories.SetSandbox(sandbox);
  // A fresh model, parser and factory are used, so nothing of the refused build takes part in this
  // one.
  CSkinModel inside(&timers, &invoker, nullptr, &log);
  CSkinParser insideParser(&log);
  CSkinModelFactory insideFactory(&log, &insideParser, &inside, nullptr);
  const bool built = insideFactory.Parse(
      Write("inside.model", std::string("<MODEL>\n") + kBody + "\n</MODEL>\n").c_str(), false);
  // The empty sandbox is put back before the result is asserted, because a failed ASSERT leaves
  // the test at once and later tests would inherit the opened folder.
  factories.SetSandbox(AngelScriptEngine::CScriptSandbox());
  ASSERT_TRUE(built) << testing::PrintToString(Messages());
  FindObjectOrReport<DataModel::Objects::IConstAction>(inside.GetObjectsDictionary(), "go", false)->Execute();
  // The value 0.5 exists only in lib.as, so it can reach the parameter only if the file was read
  // and compiled into the module.
  EXPECT_DOUBLE_EQ(FindObjectOrReport<ICaptureParam>(inside.GetObjectsDictionary(), "g", false)->GetValue(),
                   0.5);
}

TEST_F(CScriptValues, NestedCollectionsFollowTheirOwnCounts) {
  // The inner collection's id starts with the row's id, so every row has its own cells and its own
  // cells.count.
  ASSERT_TRUE(Build(R"(<COLLECTION id="rows" item_name="row" count="2" max_count="4" exposed="true">
<COLLECTION id="$row_id$.cells" item_name="cell" count="2" max_count="4" exposed="true">
<PARAM id="$cell_id$.v" max="1" exposed="true"/></COLLECTION></COLLECTION>
<SCRIPT script="Wz::Param@ kept;"/>)"))
      << testing::PrintToString(Messages());
  auto& engine = *dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
  engine.GetEngine().SetMessageLog(&log);
  // Does what Run does in the other fixture: false stands for a failed compile as well as for an
  // exception.
  auto run = [&](const char* code) {
    std::unique_ptr<AngelScriptEngine::IASScript> script(
        engine.GetEngine().CompileScript(code, &log, "run", 0));
    return script && script->Execute(&log);
  };
  ASSERT_TRUE(run("rows[1].cells[1].v = 0.5; @kept = rows[1].cells[1].v;"))
      << testing::PrintToString(Messages());
  EXPECT_DOUBLE_EQ(Param("rows[1].cells[1].v")->GetValue(), 0.5);
  // Only row 1 grows, from 2 cells to 3. The new cell has index 2, and the handle to cell 1 must
  // still be the same object.
  Param("rows[1].cells.count")->SetValue(3);
  invoker.Pump();
  ASSERT_TRUE(run("rows[1].cells[2].v = 0.25; if (kept !is rows[1].cells[1].v) throw(\"replaced\");"))
      << testing::PrintToString(Messages());
  EXPECT_DOUBLE_EQ(Param("rows[1].cells[2].v")->GetValue(), 0.25);
  // The outer collection drops the row, and with it the row's cells.
  Param("rows.count")->SetValue(1);
  invoker.Pump();
  // kept refers to a cell of row 1. Nothing changed that row's own count this time; the cell went
  // because its row did.
  EXPECT_FALSE(run("kept = 1;"));
  EXPECT_TRUE(run("rows[0].cells[0].v = 1;")) << testing::PrintToString(Messages());
  // With one row left, index 1 already fails at the outer collection.
  EXPECT_FALSE(run("rows[1].cells[0].v = 1;"));
}

TEST_F(CScriptValues, AModelResetWithHandlesInScriptVariablesFreesEverything) {
  ASSERT_TRUE(Build(R"(<PARAM id="dsp.gain" max="1" exposed="true"/>
<EXPOSED_OBJECTS object_ids="dsp.gain.value_changed"/>
<SCRIPT script="Wz::Param@ kept; Wz::Object@ node; void f() {}"/>)"))
      << testing::PrintToString(Messages());
  auto& engine = *dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
  // Leaves handles to a parameter and to a node in module variables, and a script function
  // registered with a model event, so script and model hold on to each other when the reset comes.
  std::unique_ptr<AngelScriptEngine::IASScript> script(engine.GetEngine().CompileScript(
      "@kept = dsp.gain; @node = dsp; dsp.gain.value_changed += f;", &log, "run", 0));
  ASSERT_TRUE(script && script->Execute(&log)) << testing::PrintToString(Messages());
  // The compiled script is released while its engine still exists. After the reset the engine
  // reference above must not be used either.
  script.reset();
  // The engine goes with the model's objects; the handles in the module's variables go last.
  model.Reset();
  EXPECT_EQ(model.GetScriptEngine(), nullptr);
}
