/*
 * Prints the reason on stderr, a null as empty text, and ends the process.
 */
#include "core/ThreadRole.h"

#include <cstdio>
#include <cstdlib>

namespace Wexel::System {

void ThreadRoleViolation(const char* what) noexcept {
  std::fprintf(stderr, "Thread role violation: %s\n", what ? what : "");
  std::fflush(stderr);
  std::abort();
}

}  // namespace Wexel::System
