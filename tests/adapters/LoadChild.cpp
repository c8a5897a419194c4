// A process of its own that loads one module as a host's scan does, so that what the module
// brings in is not hidden by libraries a larger program has already mapped: prints the
// milliseconds dlopen took and how many shared libraries it mapped besides the module, and with
// --list after the module's path, those libraries, one a line.
#include <dlfcn.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

std::set<std::string> MappedLibraries() {
  std::set<std::string> libraries;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
      libraries.insert(line.substr(slash));
  }
  return libraries;
}

}  // namespace

int main(int argc, char** argv) {
  const bool list = argc == 3 && std::string(argv[2]) == "--list";
  if (argc != 2 && !list) return 2;
  const std::set<std::string> before = MappedLibraries();
  const auto t0 = std::chrono::steady_clock::now();
  void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (handle == nullptr) return 1;
  char module[PATH_MAX];
  if (realpath(argv[1], module) == nullptr) return 1;
  std::set<std::string> added;
  for (const std::string& library : MappedLibraries())
    if (before.count(library) == 0 && library != module) added.insert(library);
  std::printf("%.3f %zu\n", ms, added.size());
  if (list)
    for (const std::string& library : added) std::printf("%s\n", library.c_str());
  return 0;
}
