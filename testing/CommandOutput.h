// What a shell command of a test's own writes to its standard output, for checks that let a
// system tool (xmllint, sort) judge a file the code wrote.
#pragma once

#include <cstdio>
#include <string>

namespace TestKit {

// The commands are the tests' own, never outside text; "" when the shell cannot be started.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

}  // namespace TestKit
