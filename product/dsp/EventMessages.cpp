/*
 * Rounds event times to sample indices, with NaN and negatives giving 0 and a cap that keeps the
 * integer cast in range.
 */
#include "product/dsp/EventMessages.h"

#include <cmath>

namespace Qor::Event {

std::int64_t SampleIndex(const Msg& event) noexcept {
  const float t = event.time;
  if (!(t > 0.0f)) return 0;
  if (t > 1.0e12f) return static_cast<std::int64_t>(1.0e12);
  return static_cast<std::int64_t>(std::round(t));
}

}  // namespace Qor::Event
