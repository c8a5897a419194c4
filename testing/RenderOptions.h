#pragma once
// The command line the demo renderers share: a block length and the chord held through the
// voice, and for the filter renderer when the chord starts and ends.

#include <vector>

namespace TestKit {

struct RenderOptions {
  int block = 256;
  std::vector<int> notes = {48, 55, 60, 64, 67, 71, 74, 79};
  double onSeconds = 0.0;
  double offSeconds = -1.0;  // below zero: held to the end
};

// Reads "--block N", "--notes 48,55,60" and, where timed, "--on S" and "--off S" from
// argv[first] on. False for any other option or a block or note out of range.
bool ParseRenderOptions(int argc, char** argv, int first, bool timed, RenderOptions& options);

}  // namespace TestKit
