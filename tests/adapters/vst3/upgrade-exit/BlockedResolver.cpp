// A name resolution that does not answer for one host until the test releases it: getaddrinfo,
// put before the C library's by LD_PRELOAD. For the host BLOCKED_RESOLVER_HOST it writes one
// byte to the descriptor BLOCKED_RESOLVER_ENTERED_FD, then waits for one byte (or the writer's
// end) on BLOCKED_RESOLVER_RELEASE_FD, or for ever without one, and answers that the name is not
// known: no query for it leaves the process. Every other name goes to the C library's resolver.
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// What a host child looks for before it makes anything that could ask.
extern "C" {
__attribute__((visibility("default"))) int BlockedResolverActive = 1;
}

extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service,
                                                                  const addrinfo* hints, addrinfo** res) {
  const char* blocked = std::getenv("BLOCKED_RESOLVER_HOST");
  if (node != nullptr && blocked != nullptr && std::strcmp(node, blocked) == 0) {
    if (const char* fd = std::getenv("BLOCKED_RESOLVER_ENTERED_FD")) {
      const char entered = 'r';
      [[maybe_unused]] const ssize_t written = ::write(std::atoi(fd), &entered, 1);
    }
    if (const char* fd = std::getenv("BLOCKED_RESOLVER_RELEASE_FD")) {
      char released = 0;
      while (::read(std::atoi(fd), &released, 1) < 0 && errno == EINTR) {
      }
    } else {
      for (;;) ::pause();
    }
    return EAI_NONAME;
  }
  using Resolve = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto real = reinterpret_cast<Resolve>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  return real != nullptr ? real(node, service, hints, res) : EAI_FAIL;
}
