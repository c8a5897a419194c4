// Hostile scripts: each one is stopped by the budget it exhausts, which the test
// reads back as a count, and leaves a line in the log naming the script.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "scripting/ASEngine.h"
#include "scripting/ASScriptBudget.h"
#include "tests/scripting/ScriptTestSupport.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::Evaluate;

namespace {

struct SHostileScript {
  const char* name;
  const char* module;   // globals and functions, built first
  const char* run;      // the snippet that is run
  const char* message;  // the log line's start
  const char* count;    // a snippet reading what the run reached, as an int64
  long long atLeast;
  long long atMost;
  // What the census of the collector's objects may find past the run's budget, since it runs less
  // often as they grow.
  long long memorySlack = 0;
};

constexpr long long kStatements = static_cast<long long>(kScriptStatementBudget);
constexpr long long kRunBytes = kScriptRunMemoryBudget;

const SHostileScript kHostileScripts[] = {
    {"endless loop", "int passes = 0;", "while (true) { ++passes; }",
     "Script stopped: more than 1000000 statements in hostile.as(1:", "return passes;", kStatements / 3,
     kStatements},
    {"loop that catches", "int passes = 0;", "while (true) { try { while (true) { ++passes; } } catch {} }",
     "Script stopped: more than 1000000 statements in hostile.as(1:", "return passes;", kStatements / 3,
     kStatements},
    {"endless loop in exec", "int passes = 0;", "while (true) { ++passes; exec(\"while (true) {}\"); }",
     "Script stopped: more than 1000000 statements in _LocalScript_(", "return passes;", 1, 1},
    {"deep recursion", "int depth = 0;\nint dive() { ++depth; return dive() + 1; }", "dive();",
     "Exception: Stack overflow in hostile.as(", "return depth;", 100, kScriptCallDepthLimit},
    {"string doubling", "string s = \"x\";", "while (true) s += s;",
     "Exception: Out of script memory in hostile.as(", "return s.length();", kRunBytes / 4, kRunBytes},
    {"string doubling by addition", "string s = \"x\";", "while (true) s = s + s;",
     "Exception: Out of script memory in hostile.as(", "return s.length();", kRunBytes / 8, kRunBytes},
    {"copies of a large string", "string s; array<string> copies;",
     "s.resize(1 << 20); while (true) copies.insertLast(s);",
     "Exception: Out of script memory in hostile.as(", "return copies.length();", 64, 256},
    {"huge array", "array<double> a;", "a.resize(100000000);", "Exception: Out of memory in hostile.as(",
     "return a.length();", 0, 0},
    {"wide format", "string s;", "s = formatInt(1, \"\", 2000000000);",
     "Exception: Out of script memory in hostile.as(", "return s.length();", 0, 0},
    {"joined delimiters", "array<string> parts(1000000); string s;",
     "string d; d.resize(1 << 10); s = join(parts, d);", "Exception: Out of script memory in hostile.as(",
     "return s.length();", 0, 0},
    // The library's arrays grow by one element and copy all of them each time: 900,000 of them
    // held the host's thread 14 s, well inside the statement budget.
    {"array grown one at a time", "array<int> g;", "for (int i = 0; i < 900000; ++i) g.insertLast(i);",
     "Script stopped: more work than 1000000 statements in hostile.as(1:", "return g.length();", 5000, 20000},
    {"1 KB strings added one at a time", "array<string> g; string k;",
     "k.resize(1024); for (int i = 0; i < 400000; ++i) g.insertLast(k);",
     "Script stopped: more work than 1000000 statements in hostile.as(1:", "return g.length();", 2000, 20000},
    {"objects made for the collector", "array<any@> held;",
     "held.reserve(1000000); while (true) held.insertLast(any(1));",
     "Script stopped: more work than 1000000 statements in hostile.as(1:", "return held.length();", 50000,
     kStatements / 8},
    // The add-on keeps a dictionary's keys in a map of its own, out of the accounting's sight.
    {"dictionary of 16 KB keys", "dictionary d; string k;",
     "k.resize(16384); for (int i = 0; ; ++i) d.set(k + i, 0);",
     "Script stopped: more than 256 MB of script memory in one run in hostile.as(1:", "return d.getSize();",
     kRunBytes / 20000, kRunBytes * 13 / 10 / 16384, kRunBytes * 3 / 10},
};

void PrintTo(const SHostileScript& hostile, std::ostream* out) { *out << hostile.name; }

class HostileScript : public ::testing::TestWithParam<SHostileScript> {
 protected:
  void SetUp() override { ASSERT_TRUE(engine.Initialize(&log)); }
  CLineLog log;
  CASEngine engine;
};

TEST_P(HostileScript, StopsAtItsBudgetWithAMessage) {
  const SHostileScript& hostile = GetParam();
  ASSERT_TRUE(engine.AddScriptSection("hostile.as", hostile.module, &log, 0));
  ASSERT_TRUE(engine.Build(&log)) << log.Joined();
  std::unique_ptr<IASScript> script(engine.CompileScript(hostile.run, &log, "hostile.as", 0));
  ASSERT_NE(script, nullptr) << log.Joined();
  const std::int64_t before = ScriptMemoryInUse();
  EXPECT_FALSE(script->Execute(&log));
  // A stopped run may pass a few more statements on its way out.
  EXPECT_LE(engine.GetStatementCount(), kScriptStatementBudget + 16);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.front().rfind(hostile.message, 0), 0u) << log.Joined();
  // A warning: what ran it goes on without its result.
  EXPECT_EQ(log.types.front(), 1);
  EXPECT_TRUE(engine.WasStopped());
  EXPECT_LE(ScriptMemoryInUse() - before, kRunBytes + hostile.memorySlack);

  long long reached = -1;
  ASSERT_TRUE(Evaluate(engine, hostile.count, "int64", reached)) << log.Joined();
  EXPECT_GE(reached, hostile.atLeast);
  EXPECT_LE(reached, hostile.atMost);
}

TEST_F(HostileScript, AStoppedScriptStaysStoppedAndOthersStillRun) {
  std::unique_ptr<IASScript> endless(engine.CompileScript("while (true) {}", &log, "endless.as", 0));
  ASSERT_NE(endless, nullptr);
  EXPECT_FALSE(endless->Execute(&log));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_FALSE(endless->Execute(&log));
  EXPECT_EQ(log.lines.size(), 1u) << log.Joined();
  // Work well inside the budget, and a string of a few megabytes, still finish.
  long long sum = 0;
  EXPECT_TRUE(
      Evaluate(engine, "int64 n = 0; for (int i = 0; i < 200000; ++i) n += i; return n;", "int64", sum));
  EXPECT_EQ(sum, 199999LL * 200000 / 2);
  long long length = 0;
  EXPECT_TRUE(Evaluate(engine, "string s = \"ab\"; while (s.length() < 8000000) s += s; return s.length();",
                       "int64", length));
  EXPECT_EQ(length, 8388608);
  EXPECT_EQ(log.lines.size(), 1u) << log.Joined();
}

// What no count foresaw is bounded by the run's time, read between statements from the engine's
// clock: here one that moves a two-thousandth of the limit at each reading.
TEST_F(HostileScript, ARunIsStoppedPastItsTime) {
  engine.SetMessageLog(&log);
  std::chrono::nanoseconds now{0};
  engine.SetClock([&] { return now += kScriptRunTimeLimit / 2000; });
  std::string text;
  EXPECT_FALSE(Evaluate(engine, "while (true) {} return \"\";", "string", text));
  EXPECT_TRUE(engine.WasStopped());
  ASSERT_EQ(log.lines.size(), 1u) << log.Joined();
  const std::string stopped =
      "Script stopped: ran longer than " + std::to_string(kScriptRunTimeLimit.count()) + " ms in ";
  EXPECT_EQ(log.lines.front().rfind(stopped, 0), 0u) << log.Joined();
  EXPECT_LT(engine.GetStatementCount(), kScriptStatementBudget);
  // The next run has its whole time again.
  int value = 0;
  EXPECT_TRUE(Evaluate(engine, "int n = 0; for (int i = 0; i < 100000; ++i) ++n; return n;", "int", value));
  EXPECT_EQ(value, 100000);
}

TEST_F(HostileScript, AWorldStopsRunningAfterRepeatedStops) {
  engine.SetMessageLog(&log);
  int finished = 0;
  for (unsigned i = 0; i < 3 * kScriptStopsPerWorld; ++i) {
    std::string text;
    finished += Evaluate(engine, "while (true) {} return \"\";", "string", text);
  }
  EXPECT_EQ(finished, 0);
  ASSERT_EQ(log.lines.size(), kScriptStopsPerWorld + 1) << log.Joined();
  EXPECT_EQ(log.lines.back(), "Scripts not run: this skin's scripts were stopped too often");
  // A new world starts afresh.
  ASSERT_TRUE(engine.Initialize(&log));
  int value = 0;
  EXPECT_TRUE(Evaluate(engine, "return 7;", "int", value));
  EXPECT_EQ(value, 7);
}

// A world whose globals were not all made runs nothing more, and the load that built it goes on.
TEST_F(HostileScript, GlobalInitialisersAreBudgetedToo) {
  for (const char* endless : {"int forever() { while (true) {} return 1; }\nint x = forever();",
                              "string grow() { string s = \"x\"; while (true) s += s; return s; }\n"
                              "string x = grow();"}) {
    SCOPED_TRACE(endless);
    ASSERT_TRUE(engine.Initialize(&log));
    log.lines.clear();
    log.types.clear();
    ASSERT_TRUE(engine.AddScriptSection("globals.as", endless, &log, 0));
    EXPECT_TRUE(engine.Build(&log)) << log.Joined();
    ASSERT_FALSE(log.lines.empty());
    EXPECT_TRUE(log.lines.front().rfind("Script stopped: more than 1000000 statements in globals.as(1:", 0) ==
                    0 ||
                log.lines.front().rfind("Exception: Out of script memory in globals.as(1:", 0) == 0)
        << log.Joined();
    EXPECT_EQ(log.lines.back(), "Scripts not run: this skin's scripts were stopped as they started");
    for (int type : log.types) EXPECT_NE(type, 0) << "no error: " << log.Joined();
    std::string text = "untouched";
    EXPECT_FALSE(Evaluate(engine, "return \"ran\";", "string", text));
    EXPECT_EQ(text, "untouched");
  }
}

// A run stopped inside a loop lets its function's locals go, whatever form the loop has; loops
// without a condition still run as written.
TEST_F(HostileScript, ARunStoppedInALoopReleasesItsLocals) {
  for (const char* loop : {"for (;;) {}", "for (int i = 0; ; ++i) {}", "for (int i = 0; /* ; */ ; ) {}",
                           "while (true) {}", "do {} while (true);"}) {
    SCOPED_TRACE(loop);
    const std::int64_t before = ScriptMemoryInUse();
    const std::string module =
        std::string("void run() {\n  string held;\n  held.resize(4096);\n  ") + loop + "\n}\n";
    ASSERT_TRUE(engine.AddScriptSection("locals.as", module.c_str(), &log, 0));
    ASSERT_TRUE(engine.Build(&log)) << log.Joined();
    std::unique_ptr<IASScript> script(engine.CompileScript("run();", &log, "locals.as", 0));
    ASSERT_NE(script, nullptr) << log.Joined();
    EXPECT_FALSE(script->Execute(&log));
    EXPECT_TRUE(engine.WasStopped());
    script.reset();
    // (The library lets a stopped run's stack go when its context is next used, or ends.)
    ASSERT_TRUE(engine.Initialize(&log));
    EXPECT_EQ(ScriptMemoryInUse(), before);
  }
  long long passes = 0;
  EXPECT_TRUE(Evaluate(
      engine, "int64 n = 0; for (string t = \"for (;;)\"; ; n += 2) { if (++n > 7) break; } return n;",
      "int64", passes))
      << log.Joined();
  EXPECT_EQ(passes, 10);
}

// A build-time evaluation that ran out gives no text, and is no failure of its caller.
TEST_F(HostileScript, AStoppedEvaluationGivesNoTextAndNoFailure) {
  char* text = nullptr;
  EXPECT_TRUE(engine.EvaluateToString("while (true) {} return \"x\";", &text, &log));
  EXPECT_EQ(text, nullptr);
  EXPECT_TRUE(engine.WasStopped());
  EXPECT_FALSE(engine.EvaluateToString("return undefinedName;", &text, &log));
  EXPECT_FALSE(engine.WasStopped());
  EXPECT_TRUE(engine.EvaluateToString("return \"y\";", &text, &log));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "y");
  delete[] text;
}

INSTANTIATE_TEST_SUITE_P(Budgets, HostileScript, ::testing::ValuesIn(kHostileScripts), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

}  // namespace
