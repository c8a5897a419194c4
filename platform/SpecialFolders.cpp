#include "platform/SpecialFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/FileSystem.h"

namespace Wexel::Platform {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An environment value counts only when it is an absolute path (the XDG rule).
bool AbsoluteEnv(const char* name, std::string& out) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return false;
  out = WithoutTrailingSlashes(value);
  return true;
}

// Reads the value of one key of user-dirs.dirs: KEY="$HOME/rest" or KEY="/abs".
bool ReadUserDir(const std::string& file, const char* key, const std::string& home, std::string& out) {
  std::ifstream in(file);
  if (!in) return false;
  std::string prefix = key;
  prefix += '=';
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(start + prefix.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string path;
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      path = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      path = value;
    } else {
      continue;
    }
    path = WithoutTrailingSlashes(path);
    // A directory equal to home means the entry is switched off.
    if (path == home) continue;
    out = path;
    found = true;  // the last valid line wins, as when the file is sourced
  }
  return found;
}

}  // namespace

std::string GetHomeFolder() {
  std::string home;
  if (AbsoluteEnv("HOME", home)) return home;
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && result->pw_dir[0] == '/')
    return WithoutTrailingSlashes(result->pw_dir);
  return GetPrivateTempFolder();
}

std::string GetDataHomeFolder() {
  std::string folder;
  if (AbsoluteEnv("XDG_DATA_HOME", folder)) return folder;
  return GetHomeFolder() + "/.local/share";
}

std::string GetConfigHomeFolder() {
  std::string folder;
  if (AbsoluteEnv("XDG_CONFIG_HOME", folder)) return folder;
  return GetHomeFolder() + "/.config";
}

std::string GetDocumentsFolder() {
  const std::string home = GetHomeFolder();
  std::string folder;
  if (ReadUserDir(GetConfigHomeFolder() + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR", home, folder))
    return folder;
  return home + "/Documents";
}

}  // namespace Wexel::Platform
