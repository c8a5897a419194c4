// The debug output: one line per call, handed to the installed sink.
#include <gtest/gtest.h>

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

}  // namespace
