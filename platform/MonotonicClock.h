// The monotonic clock in nanoseconds: the performance counter of this platform.
#pragma once

#include <cstdint>

namespace Wexel::Platform {

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t MonotonicNanoseconds() noexcept;
// Counter ticks per second of MonotonicNanoseconds.
constexpr std::int64_t kMonotonicFrequency = 1'000'000'000;

}  // namespace Wexel::Platform
