// Files that are not regular files, for the tests of readers that take paths from
// outside input: a FIFO with no writer, a link to /dev/zero and a folder, each under a
// name with the extension a reader chooses by.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace WexelTest {

class CSpecialFiles {
 public:
  CSpecialFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexel-special-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_folder = pattern;
  }
  ~CSpecialFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  CSpecialFiles(const CSpecialFiles&) = delete;
  CSpecialFiles& operator=(const CSpecialFiles&) = delete;

  // A FIFO, a link to /dev/zero and a folder, each named "<kind><extension>".
  std::vector<std::string> Make(const std::string& extension) {
    const std::string fifo = m_folder + "/fifo" + extension;
    const std::string zero = m_folder + "/zero" + extension;
    const std::string folder = m_folder + "/folder" + extension;
    ::mkfifo(fifo.c_str(), 0600);
    std::error_code ignored;
    std::filesystem::create_symlink("/dev/zero", zero, ignored);
    std::filesystem::create_directory(folder, ignored);
    m_fifos.push_back(fifo);
    return {fifo, zero, folder};
  }

  // Runs the read on a thread of its own. A reader that blocks on a FIFO is released
  // after a few seconds by a writer that opens and closes it: the test fails then,
  // instead of hanging. True when the read came back by itself.
  bool ReturnsByItself(const std::function<void()>& read) {
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    for (const std::string& fifo : m_fifos) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    done.wait();
    return false;
  }

  const std::string& Folder() const noexcept { return m_folder; }

 private:
  std::string m_folder;
  std::vector<std::string> m_fifos;
};

}  // namespace WexelTest
