/*
 * Owns one room reverb and guards the calls into it; until a parameter set makes the reverb
 * active, processing leaves the output buffers as they were.
 */
#include "product/engines/vocoder/ReverbUnit.h"

#include <algorithm>
#include <new>

#include "product/engines/common/DenormalMode.h"

namespace Qor::Engines {

std::unique_ptr<ReverbUnit> ReverbUnitCreate(float sampleRate) {
  std::unique_ptr<ReverbUnit> unit(new (std::nothrow) ReverbUnit);
  if (!unit) return nullptr;
  unit->reverb.reset(new (std::nothrow) RoomReverb);
  // A rate of 8000 becomes 22050 here, while RoomReverbInit itself caps the top at 192000.
  if (unit->reverb) RoomReverbInit(*unit->reverb, std::max(sampleRate, 22050.0f));
  return unit;
}

int ReverbUnitSetParameters(const float* values, int count, ReverbUnit* unit) noexcept {
  if (unit == nullptr) return -1;
  if (!unit->reverb || values == nullptr || count < 5) return 0;
  RoomReverbSetParameters(*unit->reverb, values);
  return 0;
}

int ReverbUnitProcess(float* const* in, float* const* out, int count, ReverbUnit* unit) noexcept {
  if (unit == nullptr || count <= 0 || (in == nullptr && out == nullptr)) return -1;
  SetFlushToZero();
  if (!unit->reverb) return 0;
  RoomReverb& reverb = *unit->reverb;
  // A pair that is given must hold two entries, though either entry may be null.
  const float* inL = in ? in[0] : nullptr;
  const float* inR = in ? in[1] : nullptr;
  float* outL = out ? out[0] : nullptr;
  float* outR = out ? out[1] : nullptr;
  RoomReverbProcess(reverb, inL, inR, outL, outR, count);
  return 0;
}

void ReverbUnitDestroy(std::unique_ptr<ReverbUnit>& unit) {
  if (!unit) return;
  // Flags 0 frees the lines but not the object, which the unique_ptr still owns; with bit 0 set it
  // would be deleted twice.
  if (unit->reverb) RoomReverbRelease(unit->reverb.get(), 0);
  unit.reset();
}

}  // namespace Qor::Engines
