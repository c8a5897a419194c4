/*
 * Sets up and resets a delay line that uses just the first delay values of its buffer as a ring.
 * Create must succeed before a nonzero delay is accepted.
 */
#include "product/engines/common/LatencyDelay.h"

#include <algorithm>
#include <new>

namespace Qor::Engines {

bool LatencyDelayCreate(LatencyDelay& line, double sampleRate) {
  line = LatencyDelay{};
  // The upper bound keeps the cast within int; NaN fails both comparisons and gives 0.
  const int length = sampleRate > 0.0 && sampleRate < 1e7 ? static_cast<int>(sampleRate) : 0;
  if (length <= 0) return false;
  line.buffer.reset(new (std::nothrow) float[static_cast<std::size_t>(length)]());
  if (!line.buffer) return false;
  line.length = length;
  return true;
}

void LatencyDelaySet(LatencyDelay& line, int delay) noexcept {
  // Setting the current delay again keeps the samples in flight.
  if (delay < 0 || delay > line.length || delay == line.delay) return;
  line.delay = delay;
  line.writeIndex = 0;
  // Only the first `delay` values are read before being written again.
  if (!line.clean) std::fill(line.buffer.get(), line.buffer.get() + delay, 0.0f);
  line.clean = false;
}

void LatencyDelayClear(LatencyDelay& line) noexcept {
  line.writeIndex = 0;
  std::fill(line.buffer.get(), line.buffer.get() + line.delay, 0.0f);
}

}  // namespace Qor::Engines
