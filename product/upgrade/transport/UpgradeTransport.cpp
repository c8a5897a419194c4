// The upgrade check's transport: the product's one HTTPS request, on a thread of its own, in a
// library the check loads when it first runs (see UpgradeTransport.h). Everything the thread
// runs is here or in the system's libraries, and it touches nothing of the module that started
// it: the module may let go of it and be unloaded while its name query still waits.
#include "product/upgrade/UpgradeTransport.h"

#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <openssl/crypto.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>

namespace {

struct Request {
  enum class Phase { kResolving, kTalking, kDone };
  std::mutex mutex;
  std::condition_variable changed;
  std::string server, caFile, path;
  std::chrono::milliseconds deadline{0};
  std::chrono::steady_clock::time_point start;
  Phase phase = Phase::kResolving;
  bool abandoned = false;  // the caller let go
  bool exiting = false;    // the process ends
  int socket = -1;         // a duplicate of the connection's socket while talking, to cut it off
  int status = 0;
  std::string body;
  pthread_t thread{};
  int references = 2;  // the caller's and the thread's
};

// The requests under way, for the process's exit. Made once in this library's own storage and
// never destroyed: a request that ends while the process exits still finds it, and a library
// unloaded with no request under way takes it along.
struct Registry {
  std::mutex mutex;
  std::set<Request*> requests;
};

Registry& Requests() {
  alignas(Registry) static unsigned char storage[sizeof(Registry)];
  static Registry* const registry = new (storage) Registry;
  return *registry;
}

// At the process's exit, before OpenSSL's own clean-up (registered before this, when the
// transport was loaded): a request that talks is cut off and waited for, which takes only the
// local work of ending it; one still waiting for its name is left, and talks to no one after.
void CutOffAtExit() {
  Registry& registry = Requests();
  std::lock_guard lock(registry.mutex);
  for (Request* request : registry.requests) {
    std::unique_lock hold(request->mutex);
    request->exiting = true;
    if (request->socket >= 0) ::shutdown(request->socket, SHUT_RDWR);
    request->changed.wait(hold, [request] { return request->phase != Request::Phase::kTalking; });
  }
}

// "scheme://host:port" into host and port (the scheme's when none is given).
bool SplitServer(const std::string& server, std::string& host, std::string& port) {
  const std::size_t scheme = server.find("://");
  if (scheme == std::string::npos) return false;
  std::string rest = server.substr(scheme + 3);
  rest.resize(std::min(rest.size(), rest.find('/')));
  const std::size_t colon = rest.rfind(':');
  host = rest.substr(0, colon);
  port = colon == std::string::npos ? (server.compare(0, 6, "https:") == 0 ? "443" : "80")
                                    : rest.substr(colon + 1);
  return !host.empty() && !port.empty();
}

// The first address of the host as text; "" when it has none. Waits as long as the system's
// resolver does.
std::string ResolveAddress(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) return {};
  char text[NI_MAXHOST];
  const bool named =
      ::getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0;
  ::freeaddrinfo(found);
  return named ? std::string(text) : std::string();
}

// The GET itself, at the resolved address, the certificate checked against the host's name.
void Talk(Request& request, const std::string& host, const std::string& address, int& status,
          std::string& body) {
  try {
    httplib::Client client(request.server);
    if (!client.is_valid()) return;
    client.set_hostname_addr_map({{host, address}});
    client.set_socket_options([&request](int fd) {
      std::lock_guard lock(request.mutex);
      if (request.abandoned || request.exiting) {
        ::shutdown(fd, SHUT_RDWR);
        return;
      }
      if (request.socket >= 0) ::close(request.socket);
      request.socket = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    });
    client.enable_server_certificate_verification(true);
    if (!request.caFile.empty()) client.set_ca_cert_path(request.caFile.c_str());
    client.set_connection_timeout(0, 500000);
    client.set_read_timeout(5, 0);
    client.set_write_timeout(5, 0);
    client.set_follow_location(false);
    const auto result = client.Get(request.path.c_str());
    if (!result) return;
    status = result->status;
    body = result->body;
  } catch (...) {
    status = 0;  // no answer
  }
}

void Finish(Request& request, int status, std::string body) {
  bool last = false;
  {
    std::lock_guard lock(request.mutex);
    if (request.socket >= 0) ::close(request.socket);
    request.socket = -1;
    // An answer after the deadline is dropped, as if none had come.
    if (std::chrono::steady_clock::now() - request.start > request.deadline) status = 0, body.clear();
    request.status = status;
    request.body = std::move(body);
    request.phase = Request::Phase::kDone;
    request.changed.notify_all();
    last = --request.references == 0;
  }
  {
    Registry& registry = Requests();
    std::lock_guard lock(registry.mutex);
    registry.requests.erase(&request);
  }
  if (last) delete &request;
}

void* Run(void* argument) {
  Request& request = *static_cast<Request*>(argument);
  std::string host, port, address;
  if (SplitServer(request.server, host, port)) address = ResolveAddress(host, port);
  bool talk = false;
  {
    std::lock_guard lock(request.mutex);
    talk = !address.empty() && !request.abandoned && !request.exiting;
    if (talk) request.phase = Request::Phase::kTalking;
  }
  int status = 0;
  std::string body;
  if (talk) {
    Talk(request, host, address, status, body);
    // What OpenSSL keeps for this thread goes now, before a process's exit that waits for this
    // request goes on, not at the thread's end.
    OPENSSL_thread_stop();
  }
  Finish(request, status, std::move(body));
  return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* SolvaraVocoderUpgradeStart(const char* server,
                                                                                   const char* caFile,
                                                                                   const char* path,
                                                                                   int deadlineMs) {
  static_assert(std::is_same_v<decltype(&SolvaraVocoderUpgradeStart), SOLVARAVOCODER::UpgradeStartFunction>);
  try {
    [[maybe_unused]] static const bool cutOffAtExit = (std::atexit(&CutOffAtExit), true);
    auto request = std::make_unique<Request>();
    request->server = server ? server : "";
    request->caFile = caFile ? caFile : "";
    request->path = path ? path : "";
    request->deadline = std::chrono::milliseconds(deadlineMs);
    request->start = std::chrono::steady_clock::now();
    Registry& registry = Requests();
    std::lock_guard lock(registry.mutex);
    // The thread takes no signal of the host's: a write to a connection cut off at exit fails
    // with an error instead of raising SIGPIPE in the process.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const int made = ::pthread_create(&request->thread, nullptr, &Run, request.get());
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (made != 0) return nullptr;
    ::pthread_setname_np(request->thread, "upgrade-check");
    registry.requests.insert(request.get());
    return request.release();
  } catch (...) {
    return nullptr;  // nothing may leave through the C entry point
  }
}

extern "C" __attribute__((visibility("default"))) int SolvaraVocoderUpgradePoll(void* handle, int wait,
                                                                                char* body,
                                                                                std::size_t capacity,
                                                                                std::size_t* size) {
  static_assert(std::is_same_v<decltype(&SolvaraVocoderUpgradePoll), SOLVARAVOCODER::UpgradePollFunction>);
  auto& request = *static_cast<Request*>(handle);
  std::unique_lock lock(request.mutex);
  if (wait) request.changed.wait(lock, [&] { return request.phase == Request::Phase::kDone; });
  if (request.phase != Request::Phase::kDone) return -1;
  *size = request.body.size();
  std::memcpy(body, request.body.data(), std::min(capacity, request.body.size()));
  return request.status;
}

extern "C" __attribute__((visibility("default"))) int SolvaraVocoderUpgradeRelease(void* handle) {
  static_assert(
      std::is_same_v<decltype(&SolvaraVocoderUpgradeRelease), SOLVARAVOCODER::UpgradeReleaseFunction>);
  auto* request = static_cast<Request*>(handle);
  bool done = false;
  pthread_t thread{};
  {
    std::lock_guard lock(request->mutex);
    request->abandoned = true;
    if (request->socket >= 0) ::shutdown(request->socket, SHUT_RDWR);
    done = request->phase == Request::Phase::kDone;
    --request->references;
    thread = request->thread;
  }
  if (!done) {
    // The thread frees the request when it ends; nothing waits for it.
    ::pthread_detach(thread);
    return 0;
  }
  // Ended but for its last steps: joined, so that none of its code runs once this returns.
  ::pthread_join(thread, nullptr);
  delete request;
  return 1;
}
