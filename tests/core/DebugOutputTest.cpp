// The debug output: one line per call, handed to the installed sink.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/DebugOutput.h"

using namespace Wexel::System;

namespace {

void Collect(const char* line, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(line);
}

TEST(DebugOutput, LinesReachTheInstalledSinkWithoutTheirLineFeed) {
  std::vector<std::string> lines;
  DebugSink previous = &Collect;
  void* previousContext = &lines;
  SetDebugSink(&Collect, &lines, &previous, &previousContext);
  EXPECT_EQ(previous, nullptr);  // stderr
  OutputDebugLine("error: one\n");
  OutputDebugLine("two");
  OutputDebugLine(nullptr);
  OutputDebugLine("\n");
  SetDebugSink(nullptr, nullptr, &previous, &previousContext);
  EXPECT_EQ(previous, &Collect);
  EXPECT_EQ(previousContext, &lines);
  OutputDebugLine("to stderr");
  EXPECT_EQ(lines, (std::vector<std::string>{"error: one", "two", "", ""}));
}

// The state lives in the library's own data, not on the heap, so that a plug-in module its host
// unloads takes it along instead of leaving it behind at each load. A fresh process, so that no
// earlier line has made it.
TEST(DebugOutputDeathTest, ItsStateTakesNothingFromTheHeap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::size_t before = mallinfo2().uordblks;
        OutputDebugLine("x");
        std::_Exit(mallinfo2().uordblks == before ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
