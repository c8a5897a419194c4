// The DSP engine's reverb stage: a thin owner of one stereo room reverb.
#pragma once

#include <memory>

#include "product/engines/vocoder/RoomReverb.h"

namespace Qor::Engines {

struct ReverbUnit {
  std::unique_ptr<RoomReverb> reverb;
};

// A unit with a reverb for max(rate, 22050) Hz. Allocates; null when memory runs out.
std::unique_ptr<ReverbUnit> ReverbUnitCreate(float sampleRate);

// values: mix, size, damping, modulation depth, decay (count 5). -1 for a null unit, else 0.
int ReverbUnitSetParameters(const float* values, int count, ReverbUnit* unit) noexcept;

// Runs count samples of the pair through the reverb; in and out may be the same buffers. A
// missing buffer of either pair reads as silence or discards its output. -1 for a null unit,
// a count <= 0 or both pairs missing; else 0. Sets flush-to-zero and denormals-are-zero.
int ReverbUnitProcess(float* const* in, float* const* out, int count, ReverbUnit* unit) noexcept;

void ReverbUnitDestroy(std::unique_ptr<ReverbUnit>& unit);

}  // namespace Qor::Engines
