#include "platform/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystem.h"

extern char** environ;

namespace Wexel::Platform {
namespace {

std::vector<char*> MakeArgv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

bool WaitFor(pid_t pid, int* exitCode) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r != pid) return false;
  if (exitCode != nullptr) {
    if (WIFEXITED(status))
      *exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      *exitCode = 128 + WTERMSIG(status);
    else
      *exitCode = -1;
  }
  return true;
}

// Spawns with stdin from /dev/null and, when outFd >= 0, stdout and stderr into it.
bool Spawn(const std::vector<std::string>& args, int outFd, int closeFd, pid_t& pid) {
  if (args.empty() || args[0].empty()) return false;
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return false;
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outFd >= 0) {
    ::posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    ::posix_spawn_file_actions_adddup2(&actions, outFd, 2);
  }
  if (closeFd >= 0) ::posix_spawn_file_actions_addclose(&actions, closeFd);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  // The host's signal mask and ignored signals are not the program's business.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv = MakeArgv(args);
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

}  // namespace

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  // setsid --fork starts the program in a new session from a child that ends at
  // once; we reap that child, and the program itself is adopted by init.
  static const char* const kSetsid[] = {"/usr/bin/setsid", "/bin/setsid"};
  for (const char* setsid : kSetsid) {
    if (::access(setsid, X_OK) != 0) continue;
    std::vector<std::string> args{setsid, "--fork"};
    args.insert(args.end(), argv.begin(), argv.end());
    pid_t pid;
    if (!Spawn(args, -1, -1, pid)) return false;
    int exitCode = -1;
    return WaitFor(pid, &exitCode) && exitCode == 0;
  }
  // Without setsid the program stays our child: wait for it (xdg-open returns
  // once it has handed the request on).
  pid_t pid;
  if (!Spawn(argv, -1, -1, pid)) return false;
  int exitCode = -1;
  return WaitFor(pid, &exitCode) && exitCode == 0;
}

bool RunProgram(const std::vector<std::string>& argv, std::string* output, int* exitCode) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t pid;
  const bool started = Spawn(argv, fds[1], fds[0], pid);
  ::close(fds[1]);
  if (!started) {
    ::close(fds[0]);
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
    if (n > 0) {
      if (output != nullptr) output->append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(fds[0]);
  return WaitFor(pid, exitCode);
}

}  // namespace Wexel::Platform
