// A GTK 3 window in a process of its own (the peer script), for drags to and from
// another toolkit. Its output lines are read without waiting.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace Wexel::GUI::Testing {

class CGtkPeer {
 public:
  // False when Debian's GTK 3 bindings are not installed.
  static bool Available() {
    return access("/usr/bin/python3", X_OK) == 0 &&
           access("/usr/lib/x86_64-linux-gnu/girepository-1.0/Gtk-3.0.typelib", R_OK) == 0;
  }
  CGtkPeer(const char* mode, int x, int y) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string xs = std::to_string(x), ys = std::to_string(y);
    m_pid = fork();
    if (m_pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      setenv("NO_AT_BRIDGE", "1", 1);
      execl("/usr/bin/python3", "python3", GTK_DND_PEER, mode, xs.c_str(), ys.c_str(), nullptr);
      _exit(127);
    }
    close(fds[1]);
    m_out = fds[0];
    fcntl(m_out, F_SETFL, O_NONBLOCK);
  }
  CGtkPeer(const CGtkPeer&) = delete;
  CGtkPeer& operator=(const CGtkPeer&) = delete;
  ~CGtkPeer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
  }
  // Everything it printed so far.
  const std::string& Output() {
    char buffer[4096];
    for (ssize_t n; (n = read(m_out, buffer, sizeof buffer)) > 0;)
      m_text.append(buffer, static_cast<std::size_t>(n));
    return m_text;
  }
  bool Said(const std::string& text) { return Output().find(text) != std::string::npos; }
  long Lines() {
    const std::string& text = Output();
    return std::count(text.begin(), text.end(), '\n');
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_text;
};

}  // namespace Wexel::GUI::Testing
