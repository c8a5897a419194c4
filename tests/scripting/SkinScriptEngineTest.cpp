/*
 * Runs the script engine factory of skins against a temporary tree, first through a skin parser
 * and then directly through an engine it creates. The parser cases write a skin and its include,
 * load them with Parse, and compare the recorded element stream or the log with what the scripts
 * should yield. The last case takes one engine from its sections and commands through a failing
 * Build to execution, and then destroys the engine while a command is still held.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scripting/SkinScriptEngine.h"
#include "tests/appengine/document/SkinTestSupport.h"
#include "tests/scripting/ScriptTestSupport.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::CTempTree;

namespace {

struct SParsed {
  bool success;
  std::string stream;
  CLineLog log;
};

// The sandbox has user/skins/User as its skin folder, the same folder that the skin is read from.
// The factory is declared before the parser that points to it, so it is destroyed after it.
void Parse(const CTempTree& tree, const std::string& skin, SParsed& parsed) {
  CSkinScriptEngineFactory factory(tree.Sandbox(false));
  WexelTest::CStreamRecorder parser(&parsed.log);
  parser.SetRootElementName("SKIN");
  parser.SetScriptEngineFactory(&factory);
  parsed.success = parser.ParseFile(tree.Path("user/skins/User/" + skin).c_str());
  parsed.stream = parser.stream;
}

TEST(SkinScripts, BuildTimeIncludeFeedsScriptVariables) {
  CTempTree tree;
  tree.Write("user/skins/User/build.as",
             "string greeting() { return \"hi\"; }\nint twice(int x) { return 2 * x; }\n");
  tree.Write("user/skins/User/skin.xml",
             "<SKIN build_time_script_include=\"build.as\">\n"
             "  <VARIABLE id=\"G\" script=\"return greeting() + twice(21);\"/>\n"
             "  <OUT g=\"$G$\"/>\n</SKIN>\n");
  SParsed parsed;
  Parse(tree, "skin.xml", parsed);
  EXPECT_TRUE(parsed.success) << parsed.log.Joined();
  // twice(21) is 42 and is appended to "hi", so $G$ becomes hi42.
  EXPECT_EQ(parsed.stream, "SKIN build_time_script_include=build.as\n  OUT g=hi42\n  /OUT\n/SKIN\n");
}

TEST(SkinScripts, AFaultyIncludeIsLoggedAndTheSkinLoadsOn) {
  CTempTree tree;
  tree.Write("user/skins/User/bad.as", "int ok() { return 1; }\nint broken( { }\n");
  tree.Write("user/skins/User/skin.xml", "<SKIN build_time_script_include=\"bad.as\">\n  <OUT/>\n</SKIN>\n");
  SParsed parsed;
  Parse(tree, "skin.xml", parsed);
  EXPECT_NE(parsed.stream.find("  OUT\n"), std::string::npos);
  const std::string section = tree.Path("user/skins/User/bad.as");
  EXPECT_NE(parsed.log.Joined().find("Error: Expected data type in " + section + "(2:13)"), std::string::npos)
      << parsed.log.Joined();
}

TEST(SkinScripts, CommandsCompileWithTheModuleAndCallItsFunctions) {
  CTempTree tree;
  CSkinScriptEngineFactory factory(tree.Sandbox(false));
  std::unique_ptr<Wexel::AppEngine::IAppScriptEngine> engine(factory.CreateScriptEngine());
  ASSERT_TRUE(engine);
  CLineLog log;
  ASSERT_TRUE(
      engine->AddScriptSection("model#1", "int counter = 0;\nvoid bump() { counter += 1; }\n", &log, 0));
  std::unique_ptr<Wexel::Core::ICommand> bump(engine->CompileCommand("bump();", "gain", "model", 4, &log));
  std::unique_ptr<Wexel::Core::ICommand> broken(engine->CompileCommand("bump(;", "other", "model", 9, &log));
  ASSERT_TRUE(bump && broken);
  bump->Execute();  // not compiled yet: runs nothing
  // A command that does not compile fails the build, and runs nothing either.
  EXPECT_FALSE(engine->Build(&log));
  EXPECT_NE(log.Joined().find("model"), std::string::npos) << log.Joined();
  bump->Execute();
  bump->Execute();
  broken->Execute();
  char* text = nullptr;
  ASSERT_TRUE(engine->EvaluateToString("return \"\" + counter;", &text, &log)) << log.Joined();
  // The call before Build added nothing and the two after it count, although Build returned false.
  EXPECT_STREQ(text, "2");
  // The text comes back as an array that the caller must free.
  delete[] text;
  // Commands that outlive their engine run nothing.
  engine.reset();
  bump->Execute();
}

}  // namespace
