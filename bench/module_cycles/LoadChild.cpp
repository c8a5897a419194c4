// A process of its own that loads one module as a host's scan does, so that what the module
// brings in is not hidden by libraries a larger program has already mapped: prints the
// milliseconds dlopen took and how many shared libraries it mapped besides the module.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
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
  if (argc != 2) return 2;
  const std::set<std::string> before = MappedLibraries();
  const auto t0 = std::chrono::steady_clock::now();
  void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (handle == nullptr) return 1;
  std::size_t added = 0;
  for (const std::string& library : MappedLibraries()) added += before.count(library) == 0 ? 1 : 0;
  std::printf("%.3f %zu\n", ms, added - 1);
  return 0;
}
