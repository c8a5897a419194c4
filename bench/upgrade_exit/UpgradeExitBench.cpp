// How long a host process takes to make an instance of the bundle, release it, unload the module
// and end, with the upgrade check off and on. On, the maker's name goes to a resolver of the
// benchmark's own that never answers (nothing leaves the machine): a host whose resolver does not
// answer. Each case runs in fresh processes; the figures are medians in milliseconds: create
// (process start to the instance made), unload (the instance released and the module unloaded)
// and exit (the last command to the process's end), and their total. A last case ends a process
// 50 ms after its check began, against a server on the loopback that takes the connection and
// never answers: the process's whole time.
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/Bench.h"
#include "tests/adapters/vst3/upgrade-exit/BlockedHost.h"

namespace {

using UpgradeExitTesting::CBlockedHost;
using UpgradeExitTesting::Resolver;

double Milliseconds(Bench::Clock::time_point from, Bench::Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

void Run(const char* name, Resolver mode, int processes) {
  if (!Bench::Selected(name)) return;
  std::vector<double> create, unload, exit, total;
  char pattern[] = "/tmp/upgrade-exit-XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  if (folder == nullptr) return;
  for (int p = 0; p < processes; ++p) {
    const std::string home = std::string(folder) + "/home" + std::to_string(p);
    std::filesystem::create_directories(home);
    const auto t0 = Bench::Clock::now();
    CBlockedHost host(UPGRADE_HOST_CHILD, UPGRADE_BLOCKED_RESOLVER, UPGRADE_EXIT_BUNDLE, home, mode);
    if (host.Answer() != "created") {
      std::printf("BENCH name=%s skipped=1 reason=no_instance\n", name);
      std::filesystem::remove_all(folder);
      return;
    }
    const auto t1 = Bench::Clock::now();
    const bool unloaded = host.Ask("unload") == "unloaded";
    const auto t2 = Bench::Clock::now();
    const bool ended = host.Ask("exit") == "exiting" && host.Ended() == 0;
    const auto t3 = Bench::Clock::now();
    if (!unloaded || !ended) {
      std::printf("BENCH name=%s skipped=1 reason=did_not_end_well\n", name);
      std::filesystem::remove_all(folder);
      return;
    }
    create.push_back(Milliseconds(t0, t1));
    unload.push_back(Milliseconds(t1, t2));
    exit.push_back(Milliseconds(t2, t3));
    total.push_back(Milliseconds(t0, t3));
  }
  std::filesystem::remove_all(folder);
  std::printf(
      "BENCH name=%s processes=%d create_ms=%.1f unload_ms=%.1f exit_ms=%.1f total_ms=%.1f "
      "max_total_ms=%.1f\n",
      name, processes, Median(create), Median(unload), Median(exit), Median(total),
      *std::max_element(total.begin(), total.end()));
}

// A loopback port whose connections the kernel takes and no one answers; 0 when none.
int StalledListener(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return fd < 0 ? 0 : (::close(fd), 0);
  port = ntohs(address.sin_port);
  return fd;
}

void RunStalledServer(const char* name, int processes) {
  if (!Bench::Selected(name)) return;
  int port = 0;
  const int listener = StalledListener(port);
  if (listener <= 0) {
    std::printf("BENCH name=%s skipped=1 reason=no_loopback_port\n", name);
    return;
  }
  const std::string server = "https://localhost:" + std::to_string(port);
  std::vector<double> total;
  for (int p = 0; p < processes; ++p) {
    char* argv[] = {
        const_cast<char*>(UPGRADE_EXIT_CHILD), const_cast<char*>(server.c_str()), const_cast<char*>(""),
        const_cast<char*>(UPGRADE_TRANSPORT),  const_cast<char*>("50"),           nullptr};
    const auto t0 = Bench::Clock::now();
    pid_t pid = -1;
    int status = 0;
    UpgradeExitTesting::DefaultSignals signals;
    if (posix_spawn(&pid, UPGRADE_EXIT_CHILD, nullptr, &signals.attributes, argv, environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("BENCH name=%s skipped=1 reason=did_not_end_well\n", name);
      ::close(listener);
      return;
    }
    total.push_back(Milliseconds(t0, Bench::Clock::now()));
  }
  ::close(listener);
  std::printf("BENCH name=%s processes=%d total_ms=%.1f max_total_ms=%.1f\n", name, processes, Median(total),
              *std::max_element(total.begin(), total.end()));
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  Run("upgrade_exit_check_off", Resolver::kCheckOff, 7);
  Run("upgrade_exit_check_on_resolver_never_answers", Resolver::kHeldForever, 7);
  RunStalledServer("upgrade_exit_check_on_loopback_server_never_answers", 7);
  return 0;
}
