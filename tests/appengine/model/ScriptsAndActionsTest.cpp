// Script elements through a recording engine, and ACTION elements of scripts and of
// registered action types.
#include <sys/stat.h>

#include <algorithm>

#include "appengine/document/CustomActionWrapper.h"
#include "tests/appengine/model/ModelFixture.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace scriptsAndActionsTest {

namespace {

using namespace ModelTest;

// The compiled commands are counted through a pointer the engine keeps beside the one it returns,
// so a test can read the count while the model holds the command.
struct CCounter : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

// Records what the factory hands it; its commands count their runs.
class CRecordingEngine : public IAppScriptEngine {
 public:
  struct CSection {
    std::string name;
    std::string code;
    int firstLine;
  };
  struct CCompiled {
    std::string code;
    std::string name;
    std::string path;
    int firstLine;
    CCounter* command;
  };
  void Disconnect() override {}
  // Files handed over by path are recorded without being opened, so a test can tell this route
  // from the preprocessed one, which arrives through ReadScriptFile and AddScriptSection.
  bool AddScriptFile(const char* path, Core::IMessageLog*) override {
    files.emplace_back(path);
    return true;
  }
  // A sandbox that refuses one path, as the real engines' do.
  bool ReadScriptFile(const char* path, std::string& text, Core::IMessageLog* log) override {
    // The path is noted before the refusal, so reads shows each attempt, including the refused
    // one.
    reads.emplace_back(path);
    if (refused == path) {
      log->Log(Core::kMessageError, "SCRIPT: access refused", 0);
      return false;
    }
    // A path that is not refused gets the base class's real reading, with its own checks and
    // messages.
    return IAppScriptEngine::ReadScriptFile(path, text, log);
  }
  bool AddScriptSection(const char* name, const char* code, Core::IMessageLog*, int firstLine) override {
    sections.push_back({name, code, firstLine});
    return true;
  }
  Core::ICommand* CompileCommand(const char* code, const char* name, const char* path, int firstLine,
                                 Core::IMessageLog*) override {
    auto* command = new CCounter();
    // A null name or path is stored as an empty string, since a std::string cannot be built from
    // null. The command pointer is kept for looking at only; the caller receives the same object.
    compiled.push_back({code, name ? name : "", path ? path : "", firstLine, command});
    return command;
  }
  bool Build(Core::IMessageLog*) override {
    ++builds;
    // The three build steps write to one list, so a test can check their order as well as what
    // each was given.
    calls.push_back("build");
    return true;
  }
  static std::string Names(const Runtime::IConstDynamicObjectsDictionary& objects) {
    std::vector<std::string> names;
    // The dictionary hands out a new iterator that the caller must delete, hence the unique_ptr.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(objects.CreateNamesIterator());
    for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
    // Sorting makes the joined text independent of the dictionary's own order, so that objects b
    // and a give "a,b".
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    return joined;
  }
  bool PreCompile(const Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog*) override {
    calls.push_back("pre-compile " + Names(objects));
    return true;
  }
  bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary& exposed) override {
    calls.push_back("script model " + Names(exposed));
    return true;
  }
  bool EvaluateToString(const char*, char**, Core::IMessageLog*) override { return false; }
  bool DeclareObjectClass(const char* object, const char* name) override {
    classes.emplace_back(std::string(object) + ":" + name);
    return true;
  }
  std::vector<std::string> files;
  std::vector<std::string> reads;
  std::string refused;
  std::vector<CSection> sections;
  std::vector<CCompiled> compiled;
  std::vector<std::string> classes;
  std::vector<std::string> calls;
  int builds = 0;
};

// The engine belongs to whoever asked for it, and last merely points at the newest one. It is null
// until an engine has been created.
class CRecordingEngineFactory : public IAppScriptEngineFactory {
 public:
  IAppScriptEngine* CreateScriptEngine() override {
    last = new CRecordingEngine();
    // The refused path is copied at creation, so a test has to set it on the factory before the
    // engine is made; a later change does not reach an existing engine.
    last->refused = refused;
    return last;
  }
  CRecordingEngine* last = nullptr;
  std::string refused;
};

class CScripts : public CModelFixture {
 protected:
  // To be called before Build. A test that leaves it out gets the behaviour of a model without any
  // script engine.
  void UseEngine() { model.SetScriptEngineFactory(&engines); }
  CRecordingEngineFactory engines;
};

TEST_F(CScripts, SectionsAreNamedAfterTheirFileAndStartAtTheElementsLine) {
  UseEngine();
  Write("lib.as", "void f() {}\n");
  // The file holds one variable that the preprocessor supplies itself, $_FILE_$, and one that the
  // test sets, so the expected text proves that both were replaced.
  Write("pre.as", "// from $_FILE_$\nint level = $LEVEL$;\n");
  factory.SetVariable("LEVEL", "3");
  const std::string modelPath = (folder / "test.model").string();
  ASSERT_TRUE(Build(R"(<SCRIPT script="void a() {}" requires="gain"/>
<SCRIPT script="void b() {}"/>
<SCRIPT src="lib.as"/>
<SCRIPT src="lib.as"/>
<SCRIPT src="pre.as" preprocess="true"/>
<SCRIPT src="pre.as" preprocess="1"/>
<SCRIPT src=""/>
<PARAM id="shown" exposed="true"/>
<PARAM id="hidden"/>)"))
      << testing::PrintToString(Messages());
  CRecordingEngine& engine = *engines.last;
  const std::string lib = (folder / "lib.as").string();
  const std::string pre = (folder / "pre.as").string();
  // Two inline scripts and two readings of pre.as make four sections. lib.as is passed by path and
  // adds none, and the empty src adds nothing and does not fail the build.
  ASSERT_EQ(engine.sections.size(), 4u);
  // The number after # counts the sections of one file, not of the whole model: the inline scripts
  // get 1 and 2 under the model's path, and pre.as starts again at 1.
  EXPECT_EQ(engine.sections[0].name, modelPath + "#1");
  EXPECT_EQ(engine.sections[0].code, "void a() {}");
  EXPECT_EQ(engine.sections[0].firstLine, 1);
  EXPECT_EQ(engine.sections[1].name, modelPath + "#2");
  EXPECT_EQ(engine.sections[1].firstLine, 2);
  EXPECT_EQ(engine.sections[2].name, pre + "#1");
  EXPECT_EQ(engine.sections[2].code, "// from " + pre + "\nint level = 3;\n");
  // The text of a preprocessed file starts at that file's own first line, so its offset is 0
  // wherever the SCRIPT element stands.
  EXPECT_EQ(engine.sections[2].firstLine, 0);
  EXPECT_EQ(engine.sections[3].name, pre + "#2");
  // Without preprocessing the file goes to the engine by path, each time.
  EXPECT_EQ(engine.files, (std::vector<std::string>{lib, lib}));
  EXPECT_EQ(engine.builds, 1);
  // Before the model is complete the engine sees what is exposed, then it builds the
  // scripts' view of the exposed objects and compiles.
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"pre-compile shown", "script model shown", "build"}));
  // Without a pre-parse the builder exposes what the script requires.
  EXPECT_TRUE(model.GetExposedIdentifiers().IsExposed("gain"));
}

TEST_F(CScripts, ValueChangeScriptsScriptActionsAndObjectClasses) {
  UseEngine();
  ASSERT_TRUE(Build(R"(<PARAM id="gain" max="1" on_value_changed_script="print(gain);"/>
<ACTION id="go" type="Script" script="run();" name="Go" enabled="false"/>
<SCRIPT_OBJECT_CLASS object_id="gain" class_name="Knob"/>
<REQUIRED_OBJECTS object_ids="gain;go;go.enabled"/>)",
                    true))
      << testing::PrintToString(Messages());
  CRecordingEngine& engine = *engines.last;
  // One command comes from the parameter's change script and one from the action, in the order of
  // the elements. Each is named after its object's id and carries the model's path and line, which
  // lets an engine report errors at the right place.
  ASSERT_EQ(engine.compiled.size(), 2u);
  const std::string path = (folder / "test.model").string();
  EXPECT_EQ(engine.compiled[0].code, "print(gain);");
  EXPECT_EQ(engine.compiled[0].name, "gain");
  EXPECT_EQ(engine.compiled[0].path, path);
  EXPECT_EQ(engine.compiled[0].firstLine, 1);
  EXPECT_EQ(engine.compiled[1].name, "go");
  EXPECT_EQ(engine.compiled[1].firstLine, 2);
  // Two different values in a row are two changes, so the command has to run twice.
  Param("gain")->SetValue(0.5);
  Param("gain")->SetValue(0.7);
  EXPECT_EQ(engine.compiled[0].command->count, 2);
  auto* go = Find<DataModel::Objects::IConstAction>("go");
  ASSERT_TRUE(go);
  EXPECT_STREQ(go->GetInfo().GetName(), "Go");
  EXPECT_FALSE(go->IsEnabled());
  // The action's enabled state can be changed through its own parameter after the build. The
  // attribute only gave the starting value, here false.
  Param("go.enabled")->SetValue(1);
  EXPECT_TRUE(go->IsEnabled());
  // Executed after it was enabled, so the single run counted below comes from this call.
  go->Execute();
  EXPECT_EQ(engine.compiled[1].command->count, 1);
  EXPECT_EQ(engine.classes, (std::vector<std::string>{"gain:Knob"}));
}

// A script with code gives a warning here, whereas a class declaration or a script action gives an
// error. The last action shows that type names are compared with case: "script" is not "Script"
// and is reported as unknown.
TEST_F(CScripts, WithoutAnEngineTheElementsSaySoAndBuildNothingElse) {
  EXPECT_FALSE(Build(R"(<SCRIPT script="void a() {}"/>
<SCRIPT/>
<SCRIPT_OBJECT_CLASS object_id="gain" class_name="Knob"/>
<ACTION id="go" type="Script" script="run();"/>
<ACTION id="lower" type="script"/>
<PARAM id="gain" on_value_changed_script="print(gain);"/>)"));
  EXPECT_EQ(
      Messages(),
      (std::vector<std::string>{
          "warning test.model:2: SCRIPT: current engine does not supports scripts.",
          "error test.model:3: SCRIPT: missing mandatory src attribute.",
          "error test.model:4: SCRIPT_OBJECT_CLASS: no script engine available, the class is not declared.",
          "error test.model:5: no script engine available, cannot use script actions.",
          "error test.model:6: script: unkown action type",
          "error Fatal error: model parsing failed",
      }));
  // The parameter is built although the parse failed and its change script had no engine to
  // compile it. The action, which is nothing without its script, is not created.
  EXPECT_TRUE(Has("gain"));
  EXPECT_FALSE(Has("go"));
}

TEST_F(CScripts, ScriptFilesThatCannotBeReadAndScriptsInsideACollection) {
  UseEngine();
  // A preprocessed file that cannot be opened is reported as an error, yet the build still
  // succeeds and just adds no section.
  ASSERT_TRUE(Build(R"(<SCRIPT src="missing.as" preprocess="true"/>)"));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"error test.model:2: Failed to open file '" +
                                                  (folder / "missing.as").string() + "'"}));
  EXPECT_TRUE(engines.last->sections.empty());
  // A collection item's factory has the collection's model as parent.
  CSkinModel item(&timers, &invoker, nullptr, &log);
  CSkinParser itemParser(&log);
  // The log takes the file and line of its messages from the parser it points to, so it has to
  // follow the item's parser for "item.model:2" to appear.
  log.parser = &itemParser;
  // The last argument, the parent model, is what makes this factory behave as one for a collection
  // item and refuse the SCRIPT element.
  CSkinModelFactory itemFactory(&log, &itemParser, &item, &model);
  const std::string path = Write("item.model", "<MODEL>\n<SCRIPT script=\"x();\"/>\n</MODEL>\n");
  EXPECT_FALSE(itemFactory.Parse(path.c_str(), false));
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "error item.model:2: cannot use SCRIPT tag inside of a collection - tag is ignored.",
                "error Fatal error: model parsing failed"}));
  // The item's parser is a local of this test while the log lives on in the fixture, so the log is
  // pointed back before the local goes away.
  log.parser = &parser;
}

// A preprocessed script is read by the engine (whose sandbox may refuse it), whole, and
// only when it is a regular file: a FIFO is refused at once instead of holding the load.
TEST_F(CScripts, PreprocessedScriptsAreReadThroughTheEngineAndOnlyFromRegularFiles) {
  // Set before UseEngine, because the factory copies it into the engine when that is created.
  engines.refused = "/etc/passwd";
  UseEngine();
  const std::string pipe = (folder / "pipe.as").string();
  // Nothing ever writes to this pipe. Opening it for reading in the ordinary way would wait for a
  // writer, so the test would hang instead of failing if the file's kind were not checked first.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_TRUE(Build(R"(<SCRIPT src="/etc/passwd" preprocess="true"/>
<SCRIPT src="pipe.as" preprocess="true"/>)"));
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "error test.model:2: SCRIPT: access refused",
                            "error test.model:3: Failed to load file '" + pipe + "': not a regular file"}));
  // Both paths went through the engine, so the refusal and the check for a regular file both apply
  // there. An absolute src is used as it stands, and a relative one is joined to the model's
  // folder.
  EXPECT_EQ(engines.last->reads, (std::vector<std::string>{"/etc/passwd", pipe}));
  EXPECT_TRUE(engines.last->sections.empty());
}

// Actions of a registered type record the type's name when they run.
class CNamedAction : public CBaseCustomAction {
 public:
  // The list is held by reference and belongs to the test, so it must still exist whenever the
  // action runs.
  CNamedAction(std::string name, std::vector<std::string>& runs) : m_name(std::move(name)), m_runs(runs) {}

 protected:
  bool OnLink(IAppModelConnect&) override { return true; }
  void OnUnlink() override {}
  void Run() override { m_runs.push_back(m_name); }

 private:
  std::string m_name;
  std::vector<std::string>& m_runs;
};

class CNamedActions : public ICustomActionFactory {
 public:
  CNamedActions(std::string name, std::vector<std::string>& runs) : m_name(std::move(name)), m_runs(runs) {}
  // The copy writes to the same list, so runs are recorded whichever copy of the factory made the
  // action. The message log is not carried over; a copy starts without one.
  ICustomActionFactory* Clone() const override { return new CNamedActions(m_name, m_runs); }
  // Returns the log that was set before, which lets a caller put it back afterwards.
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override {
    return new CNamedAction(m_name, m_runs);
  }

 private:
  std::string m_name;
  std::vector<std::string>& m_runs;
  Core::IMessageLog* m_log = nullptr;
};

TEST_F(CScripts, ActionsOfARegisteredTypeTheApplicationsFirst) {
  std::vector<std::string> runs;
  // Both factories claim the type "Beep" and differ only in the name they record, so the list of
  // runs shows which of them was asked.
  factory.RegisterBuiltInActionFactory("Beep", new CNamedActions("built-in", runs), true);
  factory.RegisterActionFactory("Beep", new CNamedActions("application", runs), true);
  ASSERT_TRUE(Build(R"(<ACTION id="go" type="Beep" name="Go" comment="Says so" enabled="0" persistent="true"/>
<ACTION id="quiet" type="Beep"/>
<REQUIRED_OBJECTS object_ids="quiet;go.enabled"/>)",
                    true))
      << testing::PrintToString(Messages());
  auto* go = Find<DataModel::Objects::IConstAction>("go");
  ASSERT_TRUE(go && Find<DataModel::Objects::IConstAction>("quiet"));
  EXPECT_STREQ(go->GetInfo().GetName(), "Go");
  EXPECT_STREQ(go->GetInfo().GetComment(), "Says so");
  // The spelling "0" disables the action just as "false" does in the script action test, and the
  // action's parameter agrees with it below.
  EXPECT_FALSE(go->IsEnabled());
  // Without an enabled attribute an action starts enabled.
  EXPECT_TRUE(Find<DataModel::Objects::IConstAction>("quiet")->IsEnabled());
  EXPECT_EQ(Param("go.enabled")->GetValue(), 0);
  EXPECT_NE(model.GetPersistentObjects().GetObject("go"), nullptr);
  // The enabled action is the one executed. The single entry "application" shows that the built-in
  // factory did not make it.
  Find<DataModel::Objects::IConstAction>("quiet")->Execute();
  EXPECT_EQ(runs, (std::vector<std::string>{"application"}));
}

}  // namespace
}  // namespace scriptsAndActionsTest
