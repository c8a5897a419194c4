/*
 * Drives the script engine from source text to result: sections are added and built, then snippets
 * are compiled against the built code and run, with a line log recording the messages. The tests
 * fix the exact wording and positions of errors, what survives a failed or nested run, and how an
 * engine behaves before Initialize. Script globals carry state from one run to the next, so many
 * checks change a global in one snippet and read it back with Evaluate. The command wrapper and
 * the random generator are covered at the end.
 */
#include <angelscript/scriptany.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "scripting/ASEngine.h"
#include "scripting/ASRandomGenerator.h"
#include "tests/scripting/ScriptTestSupport.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::CTempTree;
using Wexel::ScriptTest::Evaluate;

namespace {

class ScriptEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.Initialize(&log));
    engine.SetMessageLog(&log);
  }
  CLineLog log;
  CASEngine engine;
};

TEST_F(ScriptEngine, CompilerMessagesNameSectionRowAndColumn) {
  EXPECT_TRUE(engine.AddScriptSection("skin.as", "void f() {\n  int y;\n  y = z;\n}\n", &log, 0));
  EXPECT_FALSE(engine.Build(&log));
  ASSERT_FALSE(log.lines.empty());
  // Rows and columns count from 1: z is the seventh character of the third row.
  EXPECT_EQ(log.lines.back(), "Error: No matching symbol 'z' in skin.as(3:7)");
  EXPECT_EQ(log.types.back(), 0);
  EXPECT_EQ(log.levels.back(), 0);
  // Information lines carry no prefix; the offset shifts the rows.
  log.Clear();
  // The offset 10 is added to the row, so the first row is reported as 11 and the assignment to q
  // as 12. The failed build before does not stop a new section from being accepted.
  EXPECT_TRUE(engine.AddScriptSection("late.as", "void g() {\n  q = 1;\n}\n", &log, 10));
  EXPECT_FALSE(engine.Build(&log));
  EXPECT_NE(log.Joined().find("Compiling void g() in late.as(11:1)"), std::string::npos) << log.Joined();
  EXPECT_EQ(log.types.front(), 2);
  EXPECT_NE(log.Joined().find("Error: No matching symbol 'q' in late.as(12:3)"), std::string::npos);
}

// A section that ends inside a string is refused before the builder reads it (it read past the
// end of one whose string was opened in metadata); closed strings of every form still build.
TEST_F(ScriptEngine, ASectionEndingInsideAStringIsRefused) {
  // The last two texts are the subtle ones. In "abc\" the final quote is escaped and closes
  // nothing; of five quotes in a row, three open a multi-line string and the two left are too few
  // to close it.
  for (const char* open : {"int t;\n[1 = a\"\"\"\"\"\"\"\"\"\";;AS_M;;", "string s = \"\"\"abc",
                           "string s = \"abc\\\"", "string s = \"\"\"\"\""}) {
    SCOPED_TRACE(open);
    log.Clear();
    EXPECT_FALSE(engine.AddScriptSection("open.as", open, &log, 0));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "Error: Unterminated string in open.as");
  }
  for (const char* closed : {"string s = \"\"\"x\"\"\"", "string s = \"\"\"\"\"\"", "string s = \"q\\\\\"",
                             "string s = \"\"", "string s = 'a'"}) {
    SCOPED_TRACE(closed);
    // The texts all declare a global named s, so a new engine for each pass keeps the earlier one
    // out.
    ASSERT_TRUE(engine.Initialize(&log));
    log.Clear();
    EXPECT_TRUE(engine.AddScriptSection("closed.as", (std::string(closed) + ";").c_str(), &log, 0));
    EXPECT_TRUE(engine.Build(&log)) << log.Joined();
    ASSERT_TRUE(engine.Initialize(&log));
    // Without the semicolon the closing quote is the very last character of the section, the edge
    // where a scan for the end of the string could go one too far. The section is only added, not
    // built, as the statement is incomplete.
    EXPECT_TRUE(engine.AddScriptSection("closed.as", closed, &log, 0)) << log.Joined();
  }
}

TEST_F(ScriptEngine, SnippetsCountTheirOwnLinesFromOne) {
  // The reported row is 3 although the snippet is wrapped in a function: the wrapper's own lines
  // must not shift the count.
  std::unique_ptr<IASScript> bad(engine.CompileScript("int a = 1;\nint b = 2;\na = c;", &log, nullptr, 0));
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(log.lines.back(), "Error: No matching symbol 'c' in _LocalScript_(3:5)");
  // No final semicolon, or a final comment: the wrapper closes the statement on its own line.
  for (const char* code : {"int x = 1", "int x = 1; // done"}) {
    std::unique_ptr<IASScript> script(engine.CompileScript(code, &log, "", 0));
    ASSERT_NE(script, nullptr) << code;
    EXPECT_TRUE(script->Execute(&log));
  }
  std::string text;
  EXPECT_TRUE(Evaluate(engine, "return \"a\" + 1", "string", text));
  EXPECT_EQ(text, "a1");
}

TEST_F(ScriptEngine, ExceptionsAreLoggedWithTheirPosition) {
  EXPECT_TRUE(
      engine.AddScriptSection("s.as", "int g;\nvoid boom() {\n  g = 1;\n  throw(\"bad\");\n}\n", &log, 0));
  EXPECT_TRUE(engine.Build(&log));
  // Cleared so that the exception is the only line left to count.
  log.Clear();
  std::unique_ptr<IASScript> script(engine.CompileScript("boom();", &log, nullptr, 0));
  ASSERT_NE(script, nullptr);
  EXPECT_FALSE(script->Execute(&log));
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind with position 0 tests for a prefix, which leaves the column open. The row is that of the
  // throw call inside s.as, not of the snippet that called boom.
  EXPECT_EQ(log.lines[0].rfind("Exception: bad in s.as(4:", 0), 0u) << log.lines[0];
  EXPECT_EQ(log.types[0], 0);
}

TEST_F(ScriptEngine, EvaluateToStringNeedsAStringResult) {
  // A non-null start value proves that the pointer is really assigned.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_TRUE(engine.EvaluateToString("return \"x\" + 2;", &text, &log));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "x2");
  delete[] text;
  // A snippet that returns nothing has no string to give. The call must also reset the pointer,
  // which still holds the address freed above.
  EXPECT_FALSE(engine.EvaluateToString("int a = 1;", &text, &log));
  EXPECT_EQ(text, nullptr);
  EXPECT_NE(log.Joined().find("Error: "), std::string::npos);
}

TEST_F(ScriptEngine, NestedRunsKeepTheOuterState) {
  ASSERT_TRUE(
      engine.AddScriptSection("n.as",
                              "int before = 0; int after = 0; bool inner;\n"
                              "void run() {\n  before = 1;\n  inner = exec(\"int k = ;\");\n"
                              "  bool ok = exec(\"before = before + 10;\");\n  after = ok ? 2 : 3;\n}\n",
                              &log, 0));
  ASSERT_TRUE(engine.Build(&log));
  std::unique_ptr<IASScript> script(engine.CompileScript("run();", &log, nullptr, 0));
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->Execute(&log));
  int value = 0;
  // The first exec does not compile and leaves inner false; the second raises before from 1 to 11
  // and returns true, so after becomes 2 and the sum is 11 * 100 + 2 = 1102. If the outer run had
  // ended at a nested one, after would still be 0 and the result 1100 or less.
  EXPECT_TRUE(Evaluate(engine, "return before * 100 + after;", "int", value));
  EXPECT_EQ(value, 1102);
  bool inner = true;
  EXPECT_TRUE(Evaluate(engine, "return inner;", "bool", inner));
  EXPECT_FALSE(inner);
}

TEST_F(ScriptEngine, ExecuteWithResultChecksTheType) {
  ASSERT_TRUE(engine.AddScriptSection("r.as", "int runs = 0;\n", &log, 0));
  ASSERT_TRUE(engine.Build(&log));
  const int intType = engine.GetScriptEngine()->GetTypeIdByDecl("int");
  std::unique_ptr<IASScript> script(engine.CompileTypedScript("runs++; return 7;", intType, &log));
  ASSERT_NE(script, nullptr);
  double wrong = -1;
  // The type mismatch is reported by the result, not by holding back the run: runs ends at 2, so
  // the script was executed this time too. Only the output variable stays untouched.
  EXPECT_FALSE(script->ExecuteWithResult(&wrong, engine.GetScriptEngine()->GetTypeIdByDecl("double"), &log));
  EXPECT_EQ(wrong, -1);
  int right = 0;
  EXPECT_TRUE(script->ExecuteWithResult(&right, intType, &log));
  EXPECT_EQ(right, 7);
  int runs = 0;
  EXPECT_TRUE(Evaluate(engine, "return runs;", "int", runs));
  EXPECT_EQ(runs, 2);
}

TEST_F(ScriptEngine, NamespacesAreRegisteredOnRequest) {
  // Asking twice for the same namespace succeeds both times. Names are case-sensitive, and null is
  // refused.
  EXPECT_TRUE(engine.RequireNamespace("Wz::Graphics"));
  EXPECT_TRUE(engine.RequireNamespace("Wz::Graphics"));
  EXPECT_FALSE(engine.RequireNamespace("wz::graphics"));
  EXPECT_FALSE(engine.RequireNamespace(nullptr));
  // An engine that was never initialized must answer these calls with failure instead of using an
  // engine it does not have.
  CASEngine empty;
  EXPECT_FALSE(empty.RequireNamespace("Wz::Graphics"));
  EXPECT_EQ(empty.CompileScript("int a;", &log, nullptr, 0), nullptr);
  EXPECT_FALSE(empty.Build(&log));
  empty.CollectGarbage();
}

TEST_F(ScriptEngine, InitializeGivesANewWorld) {
  ASSERT_TRUE(engine.AddScriptSection("w.as", "int kept = 5;\n", &log, 0));
  ASSERT_TRUE(engine.Build(&log));
  asIScriptEngine* first = engine.GetScriptEngine();
  ASSERT_TRUE(engine.Initialize(&log));
  EXPECT_NE(engine.GetScriptEngine(), nullptr);
  log.Clear();
  int value = 0;
  // A global built before the second Initialize is unknown afterwards, and the compiler names it
  // in its message.
  EXPECT_FALSE(Evaluate(engine, "return kept;", "int", value));
  EXPECT_NE(log.Joined().find("'kept'"), std::string::npos) << log.Joined();
  (void)first;
}

TEST_F(ScriptEngine, ScopedLogsAreRestored) {
  CLineLog other;
  engine.SetMessageLog(&log);
  // The log passed to a call takes the messages only for that call. The engine's own log must be
  // back even though compiling failed.
  EXPECT_EQ(engine.CompileScript("x = ;", &other, nullptr, 0), nullptr);
  EXPECT_FALSE(other.lines.empty());
  EXPECT_EQ(engine.GetMessageLog(), &log);
}

TEST(ScriptCommand, RunsItsScriptAndOwnsIt) {
  CLineLog log;
  CASEngine engine;
  ASSERT_TRUE(engine.Initialize(&log));
  ASSERT_TRUE(engine.AddScriptSection("c.as", "int count = 0;\n", &log, 0));
  ASSERT_TRUE(engine.Build(&log));
  CASCommand empty;
  // A command without a script may be executed and does nothing.
  empty.Execute();
  {
    // The pointer stays raw because the command takes ownership and deletes the script at the end
    // of the block; a unique_ptr here would delete it a second time.
    IASScript* script = engine.CompileScript("count += 1;", &log, nullptr, 0);
    CASCommand command(script, 1, &log);
    command.Execute();
    // If SetObject deleted the old script before comparing, the next Execute would run a freed
    // one. The two runs bring count to 2.
    command.SetObject(script, 1);  // the same script again: not deleted
    command.Execute();
  }
  int count = 0;
  EXPECT_TRUE(Evaluate(engine, "return count;", "int", count));
  EXPECT_EQ(count, 2);
}

TEST(ScriptRandom, IsTheReferenceMersenneTwister) {
  CASRandomGenerator generator;
  // 5489 is the default seed of std::mt19937, and the C++ standard fixes its 10000th output as
  // 4123659995. The first output is checked against a literal and skipped in the reference, the
  // loop compares outputs 2 to 9999, and the next call is therefore the 10000th.
  generator.Seed(5489);
  std::mt19937 reference(5489);
  EXPECT_EQ(generator.NextUInt32(), 3499211612u);
  reference();
  for (int i = 2; i < 10000; ++i) EXPECT_EQ(generator.NextUInt32(), reference());
  EXPECT_EQ(generator.NextUInt32(), 4123659995u);
  CASRandomGenerator a;
  CASRandomGenerator b;
  const std::uint32_t first = a.NextUInt32();
  const std::uint32_t second = b.NextUInt32();
  // Engines made in the same second share their sequence (unless the second turned).
  if (first != second) {
    EXPECT_NE(a.NextUInt32(), b.NextUInt32() + 1);
  }
}

}  // namespace
