/*
 * Walks the arguments as pairs of option and value, writes each value straight into the caller's
 * options and checks the ranges once at the end.
 */
#include "testing/RenderOptions.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace TestKit {

bool ParseRenderOptions(int argc, char** argv, int first, bool timed, RenderOptions& options) {
  for (int i = first; i < argc; i += 2) {
    // An option without a value fails the parse, but the pairs before it are already written.
    if (i + 1 >= argc) return false;
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--block") {
      options.block = std::atoi(value);
    } else if (option == "--notes") {
      options.notes.clear();
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');) options.notes.push_back(std::atoi(item.c_str()));
    } else if (timed && option == "--on") {
      options.onSeconds = std::atof(value);
    } else if (timed && option == "--off") {
      options.offSeconds = std::atof(value);
    } else {
      return false;
    }
  }
  // atoi gives 0 for text without a number, so "--block x" is refused here.
  if (options.block < 1 || options.block > 65536) return false;
  for (int note : options.notes)
    if (note < 0 || note > 127) return false;
  return true;
}

}  // namespace TestKit
