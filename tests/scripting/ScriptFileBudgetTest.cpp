// What a user skin's scripts take of the host's files, each stopped at a counted budget of the
// skin with one message: the files they hold open, the bytes they write and the files they make.
// The budgets belong to the skin: every world of it shares them, and closing a world gives its
// descriptors back.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>

#include "scripting/ASEngine.h"
#include "scripting/ASScriptBudget.h"
#include "tests/scripting/ScriptTestSupport.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::CTempTree;
using Wexel::ScriptTest::Evaluate;

namespace {

std::size_t OpenDescriptors() {
  return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                   std::filesystem::directory_iterator()));
}

struct SFileHostile {
  const char* name;
  const char* module;
  const char* run;  // returns what it reached, as an int
  int reached;
  const char* message;
  int reachedAgain = 0;  // by a second world of the skin
};

const SFileHostile kFileHostiles[] = {
    {"holds files open", "array<file@> held;",
     "for (int i = 0; i < 30000; ++i) { file f; if (f.open(\"data.txt\", \"r\") < 0) break; "
     "held.insertLast(f); }"
     " return held.length();",
     kScriptOpenFilesLimit, "file.open: refused: this skin's scripts hold 32 files open"},
    {"writes without end", "",
     "file f; f.open(\"big.bin\", \"w\"); string s; s.resize(1 << 20); int n = 0;"
     " while (f.writeString(s) > 0) ++n; return n;",
     int(kScriptWrittenBytesQuota >> 20), "file.write: refused: this skin's scripts have written 64 MiB"},
    {"makes files without end", "",
     "int n = 0; for (int i = 0; i < 10000; ++i) { file f; if (f.open(\"f\" + i + \".txt\", \"w\") < 0) "
     "break;"
     " ++n; } return n;",
     kScriptMadeFilesQuota, "file.open: refused: this skin's scripts have made 256 files",
     kScriptMadeFilesQuota},  // it opens again the files it made
    {"makes folders without end", "",
     "filesystem fs; int n = 0; while (n < 10000 && fs.makeDir(\"d\" + n) == 0) ++n; return n;",
     kScriptMadeFilesQuota, "filesystem.makeDir: refused: this skin's scripts have made 256 files"},
    {"copies without end", "",
     "file f; f.open(\"mb.bin\", \"w\"); string s; s.resize(1 << 20); f.writeString(s); f.close();"
     " filesystem fs; int n = 0; while (n < 10000 && fs.copyFile(\"mb.bin\", \"c\" + n) == 0) ++n; return n;",
     int(kScriptWrittenBytesQuota >> 20) - 1,
     "filesystem.copyFile: refused: this skin's scripts have written 64 MiB"},
};

void PrintTo(const SFileHostile& hostile, std::ostream* out) { *out << hostile.name; }

class FileHostile : public ::testing::TestWithParam<SFileHostile> {
 protected:
  void SetUp() override {
    tree.Write("user/skins/User/data.txt", "inside\n");
    engine.SetSandbox(sandbox);
    ASSERT_TRUE(engine.Initialize(&log));
    engine.SetMessageLog(&log);
  }
  CTempTree tree;
  CScriptSandbox sandbox = tree.Sandbox(false);
  CLineLog log;
  CASEngine engine;
};

TEST_P(FileHostile, StopsAtTheSkinsBudgetWithOneMessage) {
  const SFileHostile& hostile = GetParam();
  const std::size_t descriptors = OpenDescriptors();
  if (*hostile.module) {
    ASSERT_TRUE(engine.AddScriptSection("hostile.as", hostile.module, &log, 0));
    ASSERT_TRUE(engine.Build(&log)) << log.Joined();
  }
  int reached = -1;
  ASSERT_TRUE(Evaluate(engine, hostile.run, "int", reached)) << log.Joined();
  EXPECT_EQ(reached, hostile.reached);
  ASSERT_EQ(log.lines.size(), 1u) << log.Joined();
  EXPECT_EQ(log.lines.front(), hostile.message);
  EXPECT_EQ(log.types.front(), 1);  // a warning: the skin goes on loading
  // Another world of the same skin finds the budget spent, and says nothing more.
  CASEngine second;
  second.SetSandbox(sandbox);
  ASSERT_TRUE(second.Initialize(&log));
  int more = -1;
  ASSERT_TRUE(Evaluate(second, std::string(hostile.module) + "\n" + hostile.run, "int", more))
      << log.Joined();
  EXPECT_EQ(more, hostile.reachedAgain);
  EXPECT_EQ(log.lines.size(), 1u) << log.Joined();
  // Closing the worlds closes what their scripts held open.
  second.Shutdown();
  engine.Shutdown();
  EXPECT_EQ(OpenDescriptors(), descriptors);
  std::uintmax_t written = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Path("user/skins/User")))
    if (entry.is_regular_file()) written += entry.file_size();
  EXPECT_LE(written, std::uintmax_t(kScriptWrittenBytesQuota) + 16);
}

INSTANTIATE_TEST_SUITE_P(Budgets, FileHostile, ::testing::ValuesIn(kFileHostiles), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

// A file that its script lets go, or closes, gives its place back at once.
TEST(ScriptFiles, FilesLetGoOrClosedGiveTheirPlaceBack) {
  CTempTree tree;
  tree.Write("user/skins/User/data.txt", "inside\n");
  CASEngine engine;
  engine.SetSandbox(tree.Sandbox(false));
  CLineLog log;
  ASSERT_TRUE(engine.Initialize(&log));
  int opened = 0;
  ASSERT_TRUE(
      Evaluate(engine,
               "int n = 0; for (int i = 0; i < 1000; ++i) { file f; if (f.open(\"data.txt\", \"r\") >= 0)"
               " ++n; if (i % 2 == 0) f.close(); } return n;",
               "int", opened))
      << log.Joined();
  EXPECT_EQ(opened, 1000);
  EXPECT_TRUE(log.lines.empty()) << log.Joined();
  EXPECT_EQ(engine.GetOpenFiles().Count(), 0u);
}

}  // namespace
