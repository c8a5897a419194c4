// The host child (UpgradeHostChild.cpp) in a process of its own, for the tests and the benchmark
// of the upgrade check at unload and exit: the bundle, the real transport beside it and the
// blocked resolver (BlockedResolver.cpp) before the C library's, which holds the maker's name.
// Commands and answers are lines.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" char** environ;

namespace UpgradeExitTesting {

enum class Resolver {
  kHeld,         // the query waits until Release
  kHeldForever,  // the query never answers
  kCheckOff,     // the check is off: the resolver is never asked
};

// The child's signals as a host's are: SIGPIPE ends it (this process ignores it).
struct DefaultSignals {
  DefaultSignals() {
    posix_spawnattr_init(&attributes);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &set);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  ~DefaultSignals() { posix_spawnattr_destroy(&attributes); }
  posix_spawnattr_t attributes;
};

class CBlockedHost {
 public:
  CBlockedHost(const char* child, const char* resolver, const char* bundle, const std::string& home,
               Resolver mode) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (::pipe2(m_entered, O_CLOEXEC) != 0 || ::pipe2(m_release, O_CLOEXEC) != 0 ||
        ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
      return;
    std::vector<std::string> env;
    // The child's own check and sanitizer options replace the test's: a second entry of a name
    // is never read.
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      if (entry.rfind("SOLVARAVOCODER_UPGRADE_CHECK=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
        env.push_back(entry);
    }
    if (mode == Resolver::kCheckOff) env.emplace_back("SOLVARAVOCODER_UPGRADE_CHECK=off");
    env.push_back("HOME=" + home);
    env.push_back(std::string("LD_PRELOAD=") + resolver);
    // A sanitized child has its runtime behind the resolver.
    env.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
    env.emplace_back("BLOCKED_RESOLVER_HOST=download.qoravel.com");
    env.push_back("BLOCKED_RESOLVER_ENTERED_FD=" + std::to_string(m_entered[1]));
    if (mode != Resolver::kHeldForever)
      env.push_back("BLOCKED_RESOLVER_RELEASE_FD=" + std::to_string(m_release[0]));
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The resolver's two ends stay open in the child (a dup2 onto itself clears close-on-exec).
    posix_spawn_file_actions_adddup2(&actions, m_entered[1], m_entered[1]);
    posix_spawn_file_actions_adddup2(&actions, m_release[0], m_release[0]);
    char* argv[] = {const_cast<char*>(child), const_cast<char*>(bundle), nullptr};
    DefaultSignals signals;
    if (posix_spawn(&m_pid, child, &actions, &signals.attributes, argv, envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(m_entered[1]);
    ::close(m_release[0]);
    m_commands = ::fdopen(in[1], "w");
    m_answers = ::fdopen(out[0], "r");
  }
  ~CBlockedHost() {
    Release();
    if (m_commands) std::fclose(m_commands);
    if (m_answers) std::fclose(m_answers);
    ::close(m_entered[0]);
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  CBlockedHost(const CBlockedHost&) = delete;
  CBlockedHost& operator=(const CBlockedHost&) = delete;

  // The next answer line, "" when the child is gone.
  std::string Answer() {
    char line[512];
    if (!m_answers || !std::fgets(line, sizeof line, m_answers)) return "";
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  std::string Ask(const char* command) {
    if (!m_commands) return "";
    std::fprintf(m_commands, "%s\n", command);
    std::fflush(m_commands);
    return Answer();
  }
  // Whether the check's name query reached the resolver (false when the child ended first).
  bool QueryHeld() {
    char byte = 0;
    return ::read(m_entered[0], &byte, 1) == 1;
  }
  // Lets the held query go: it answers that the name is not known.
  void Release() {
    if (m_release[1] < 0) return;
    const char byte = 'g';
    [[maybe_unused]] const ssize_t written = ::write(m_release[1], &byte, 1);
    ::close(m_release[1]);
    m_release[1] = -1;
  }
  // Waits for the child's end: its exit status, or -1 when a signal ended it.
  int Ended() {
    int status = 0;
    if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid) return -2;
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int m_entered[2] = {-1, -1}, m_release[2] = {-1, -1};
  pid_t m_pid = -1;
  FILE* m_commands = nullptr;
  FILE* m_answers = nullptr;
};

}  // namespace UpgradeExitTesting
