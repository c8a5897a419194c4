// What a test guest was told, one line a call, appended to the file WEXEL_FIXTURE_LOG names, so a
// test reads it back however and wherever the guest was loaded (through a deliverable's slot
// too); nothing is written while the variable is unset.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Fixture {

// The log's file, or null while nothing is logged: a guest's block path asks first, so that it
// allocates nothing unless a test reads its log.
inline const char* LogPath() {
  const char* path = std::getenv("WEXEL_FIXTURE_LOG");
  return path && *path ? path : nullptr;
}

inline void LogCall(const std::string& line) {
  const char* path = LogPath();
  if (!path) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

}  // namespace Fixture
