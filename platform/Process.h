// Starting other programs with an argument vector. No text ever passes through a
// shell: each argument reaches the program as it is.
#pragma once

#include <string>
#include <vector>

namespace Wexel::Platform {

// Starts the program (argv[0], looked up in PATH when it holds no "/") in a
// session of its own and does not wait for it; the program is not our child once
// this returns, so nothing is left to reap. True when it was started.
bool SpawnDetached(const std::vector<std::string>& argv);

// Runs the program, collects its standard output and standard error together
// into output (when given) and waits for its end. Standard input is /dev/null.
// True when it ran; exitCode receives its exit status (128 + signal number when
// a signal ended it).
bool RunProgram(const std::vector<std::string>& argv, std::string* output, int* exitCode);

}  // namespace Wexel::Platform
