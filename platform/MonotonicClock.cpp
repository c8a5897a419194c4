#include "platform/MonotonicClock.h"

#include <time.h>

namespace Wexel::Platform {

std::int64_t MonotonicNanoseconds() noexcept {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace Wexel::Platform
