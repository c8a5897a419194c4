// Where a Debian package installed a file, for tests that use other makers' plug-ins
// when their packages are present.
#pragma once

#include <cstdio>
#include <string>

namespace TestKit {

// The installed path of `package` that ends in "/" + `file`, or "" when there is none.
inline std::string InstalledPackageFile(const std::string& package, const std::string& file) {
  // The package names are the tests' own, never outside text.
  FILE* pipe = popen(("dpkg -L " + package + " 2>/dev/null").c_str(), "r");
  if (!pipe) return "";
  std::string found;
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    std::string path(line);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.size() > file.size() &&
        path.compare(path.size() - file.size() - 1, std::string::npos, "/" + file) == 0)
      found = path;
  }
  pclose(pipe);
  return found;
}

}  // namespace TestKit
