/*
 * Calls the engine's built-in script functions from real scripts and checks their results, side
 * effects and log lines. The fixture sets the sandbox, initializes the engine and builds a module
 * with one variable, in that order; Evaluate then runs each snippet and hands its result back. The
 * variable global keeps its value between snippets of a test, and some expected numbers depend on
 * that.
 */
#include <angelscript/scriptany.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "scripting/ASEngine.h"
#include "tests/scripting/ScriptTestSupport.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::CTempTree;
using Wexel::ScriptTest::Evaluate;

namespace {

class BaseFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetSandbox(tree.Sandbox(true));
    ASSERT_TRUE(engine.Initialize(&log));
    engine.SetMessageLog(&log);
    ASSERT_TRUE(engine.AddScriptSection("b.as", "int global = 0;\n", &log, 0));
    ASSERT_TRUE(engine.Build(&log));
  }
  // Runs a snippet returning an int.
  int Int(const std::string& code) {
    // A value that no test expects, so a snippet that fails to run cannot pass by chance.
    int value = -12345;
    EXPECT_TRUE(Evaluate(engine, code, "int", value)) << code << "\n" << log.Joined();
    return value;
  }
  CTempTree tree;
  // Declared before the engine, which holds a pointer to it, and so destroyed after it.
  CLineLog log;
  CASEngine engine;
};

TEST_F(BaseFunctions, EvalWrapsAnExpressionInAnAny) {
  const struct {
    const char* code;
    int expected;  // -1: a null handle
  } cases[] = {
      {"1+2", 3},
      {"1+2;", 3},
      {"return any(4);", 4},
      {"1; 2", -1},                 // two statements become one broken return
      {"returned + 1", -1},         // "return" inside a word: not rewritten
      {"\"return\".length()", -1},  // "return" inside a literal: not rewritten
  };
  for (const auto& c : cases) {
    std::string escaped;
    // The code is placed inside a script string literal, so its quotes need a backslash.
    for (const char ch : std::string(c.code)) escaped += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    const std::string snippet =
        "any@ a = eval(\"" + escaped + "\");\nint64 v = -1; if (a !is null) a.retrieve(v); return int(v);";
    EXPECT_EQ(Int(snippet), c.expected) << c.code;
  }
}

TEST_F(BaseFunctions, ExecRunsInTheModulesScope) {
  EXPECT_EQ(Int("bool ok = exec(\"int local = 3\"); return ok ? 1 : 0;"), 1);
  EXPECT_EQ(Int("exec(\"global = 41;\"); return global;"), 41);
  EXPECT_EQ(Int("return exec(\"global = ;\") ? 1 : 0;"), 0);
  // A compile error is logged under the local script's own section name, at its first line.
  EXPECT_NE(log.Joined().find("in _LocalScript_(1:"), std::string::npos) << log.Joined();
  EXPECT_EQ(Int("return exec(\"throw('x');\") ? 1 : 0;"), 0);
}

TEST_F(BaseFunctions, BytecodeRunsThroughEvalAndExec) {
  // 112 is 100 for the successful exec, 10 for the null from eval, and 2 for global: eval ran the
  // statement too, though it had no value to return.
  EXPECT_EQ(Int("bytecode@ b = compile(\"global += 1;\");\n"
                "bool ran = exec(b);\nany@ a = eval(b);\n"
                "return (ran ? 100 : 0) + (a is null ? 10 : 0) + global;"),
            112);
  EXPECT_EQ(Int("bytecode@ b = compile(\"global = ;\"); return b is null ? 1 : 0;"), 1);
  // global is still 2 from the first snippet, so 2 + 5 = 7; the two evals must return separate
  // objects.
  EXPECT_EQ(Int("bytecode@ b = compileEval(\"global + 5\");\n"
                "any@ x = eval(b); any@ y = eval(b);\n"
                "int64 v = 0; x.retrieve(v); return (x is y ? 1000 : 0) + int(v);"),
            7);
}

TEST_F(BaseFunctions, RandStaysInsideItsBounds) {
  double low = 2, high = -1;
  for (int i = 0; i < 2000; ++i) {
    double value = 0;
    ASSERT_TRUE(Evaluate(engine, "return rand();", "double", value));
    low = std::min(low, value);
    high = std::max(high, value);
  }
  EXPECT_GE(low, 0.0);
  EXPECT_LE(high, 1.0);
  // With 2000 even draws, the chance that none falls below 0.01 is about 2 in a billion.
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);
  double same = 0;
  ASSERT_TRUE(Evaluate(engine, "return rand(2.5, 2.5);", "double", same));
  EXPECT_EQ(same, 2.5);
}

TEST_F(BaseFunctions, PrintGoesToTheLog) {
  EXPECT_EQ(Int("print(\"hello\"); print(\"\"); return 0;"), 0);
  ASSERT_GE(log.lines.size(), 2u);
  // Counted from the end, since building may have logged earlier lines.
  EXPECT_EQ(log.lines[log.lines.size() - 2], "hello");
  EXPECT_EQ(log.lines.back(), "");
  EXPECT_EQ(log.types.back(), 2);
}

TEST_F(BaseFunctions, SystemRunsCommandsOfFactorySkins) {
  EXPECT_EQ(Int("return system(\"exit 3\");"), 3);
  std::string output;
  // The second form collects both output streams in one text.
  ASSERT_TRUE(
      Evaluate(engine, "string text; system(\"echo x; echo y 1>&2\", text); return text;", "string", output))
      << log.Joined();
  EXPECT_EQ(output, "x\ny\n");
}

}  // namespace
