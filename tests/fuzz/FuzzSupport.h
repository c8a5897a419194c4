// What the fuzz targets share: a private folder for the files an input becomes, and the
// entry point every target defines (libFuzzer's, also called by the corpus driver).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace WexelFuzz {

// One folder per process, removed at exit.
inline const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexel-fuzz-XXXXXX").string();
    const std::string made = ::mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    static struct CRemove {
      std::string path;
      ~CRemove() {
        std::error_code ignored;
        if (path != "/tmp") std::filesystem::remove_all(path, ignored);
      }
    } remove{made};
    return made;
  }();
  return folder;
}

inline std::string WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  return path;
}

}  // namespace WexelFuzz
