// A temporary folder for one test, removed with everything in it afterwards; environment
// variables set for one test and restored afterwards; and temporary homes built of the two.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace WexelTest {

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexel-test-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) m_root = made;
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree() {
    std::error_code ignored;
    if (!m_root.empty()) std::filesystem::remove_all(m_root, ignored);
  }
  const std::string& Root() const { return m_root; }
  std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
  void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
  void MakeFile(const std::string& relative, const std::string& content = "x") const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << content;
  }

 private:
  std::string m_root;
};

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
  // A null value unsets the variable.
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// A home for one test: HOME, the XDG data, config and cache folders and TMPDIR point into it while it
// lives; then the variables are restored and the folder is removed.
class TempHome {
 public:
  TempHome() {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"})
      m_env.Set(name, m_tree.Root().c_str());
  }
  const std::string& Root() const { return m_tree.Root(); }

 private:
  TempTree m_tree;
  ScopedEnv m_env;
};

// One home for the whole process, for fixtures whose modules stay loaded and keep files for the
// life of the process; removed at exit. ctest runs every test in a process of its own, so a
// home per process that nobody removed was left behind by every test of every run.
inline const std::string& ProcessHome() {
  static TempHome home;
  return home.Root();
}

}  // namespace WexelTest
