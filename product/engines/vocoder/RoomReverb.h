// Stereo room reverb of the DSP engine (its reverb stage and the kernel's "traces"). Two long
// circular lines, one per channel, are read at 32 taps that move with the write position;
// sixteen cross-channel lattice rotations between tap pairs diffuse the signal and the oldest
// sample of each line is fed back negated. The input passes a damping one-pole low-pass, a
// slowly modulated short delay (RoomDelayLine) and a DC blocker before it is written.
// Parameters are fractions 0..1; the room size sets the line length (421 positions at size 0
// and 22421 at size 1, at 44100 Hz, scaled with the rate).
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "product/engines/common/Random15.h"
#include "product/engines/common/RoomDelayLine.h"

namespace Qor::Engines {

constexpr int kRoomReverbLineSize = 240000;
constexpr int kRoomReverbTaps = 32;

// The lines come zeroed from calloc: a request this large is served with fresh pages, which
// take no memory until written, and most rooms are never written (reverb and traces off).
struct RoomLineFree {
  void operator()(float* line) const noexcept { std::free(line); }
};

struct RoomReverb {
  std::int32_t active = 0;
  std::uint8_t linesClear = 0;
  std::unique_ptr<RoomDelayLine> leftModulation;
  std::unique_ptr<RoomDelayLine> rightModulation;
  double lfoPhase = 0.0;  // sample counter of the modulation, kept within one full period
  float mixTarget = 0.0f;
  float mix = 0.0f;
  float size = 0.0f;
  float combFeedback = 0.0f;
  float latticeCoefficient = 0.0f;
  float damping = 0.0f;
  float modDepth = 0.0f;
  float rate = 44100.0f;
  float rateFactor = 1.0f;
  float dcCoefficient = 0.003f;
  float dcInput[2] = {0.0f, 0.0f};
  float dcOutput[2] = {0.0f, 0.0f};
  float lowPass[2] = {0.0f, 0.0f};
  std::int32_t writeIndex = 0;
  std::int32_t length = 0;
  std::unique_ptr<float[], RoomLineFree> left;   // kRoomReverbLineSize values
  std::unique_ptr<float[], RoomLineFree> right;  // kRoomReverbLineSize values
  std::array<std::int32_t, kRoomReverbTaps> taps{};
  Random15 random;
  // True while the lines, the filter states and the modulation rings hold only zeros and the
  // mix is 0: nothing can enter and every tap reads 0, so a sample only moves the positions and
  // the modulation. quietSamples counts the samples since the mix reached 0 without anything
  // non-zero being written, to know when a look at the whole lines is worth it.
  bool silent = false;
  std::int32_t quietSamples = 0;
};

// Resets the record for sampleRate (limited to 192000, 44100 when not positive), allocates the
// lines and the modulation delays (10 m each) and draws the modulation's start from a generator
// seeded with the time. Inactive until the first parameters. Call while preparing.
void RoomReverbInit(RoomReverb& reverb, float sampleRate);

// Frees the lines and the modulation delays; with bit 0 of flags set, deletes the reverb itself
// (which must then have come from new).
void RoomReverbRelease(RoomReverb* reverb, int flags);

// values: mix, size, damping, modulation depth, decay, each clamped to 0..1 (NaN counts as 0).
// The first call, and any change of size, clears the lines and lays out the taps.
void RoomReverbSetParameters(RoomReverb& reverb, const float* values) noexcept;

// Clears the lines and lays out the taps for the current size.
void RoomReverbSetSize(RoomReverb& reverb) noexcept;

// Empties the lines, the filter states and the modulation delays of an active reverb; the
// parameters stay. Never allocates.
void RoomReverbClear(RoomReverb& reverb) noexcept;

// One stereo sample. While inactive the outputs are left as they were.
void RoomReverbTick(RoomReverb& reverb, float inLeft, float inRight, float& outLeft,
                    float& outRight) noexcept;

// count stereo samples, as count ticks: a missing input reads as silence, a missing output is
// not written, and while inactive the outputs are left as they were. Runs the silent state
// (mix 0, all zero inside) without reading the lines: the output is the dry input.
void RoomReverbProcess(RoomReverb& reverb, const float* inLeft, const float* inRight, float* outLeft,
                       float* outRight, int count) noexcept;

}  // namespace Qor::Engines
