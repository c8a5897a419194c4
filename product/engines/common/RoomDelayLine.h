// Distance-driven fractional delay line of the chorus and of the room reverb's modulation.
// The delay is given as a fraction of the line's longest distance, converted to samples with
// the speed of sound, and glides towards its target with a time constant of about 3000 samples;
// reads interpolate linearly. The write position moves backwards through the ring.
#pragma once

#include <memory>

namespace Qor::Engines {

struct RoomDelayLine {
  bool active = false;
  float speedOfSound = 343.0f;  // m/s
  float lineRate = 44100.0f;    // Hz, rate the distances are converted with
  float maxDistance = 0.0f;     // m
  float targetDelay = 1.0f;     // samples
  float currentDelay = 1.0f;    // samples
  int writePosition = 0;
  std::unique_ptr<float[]> buffer;  // capacity + 128 values; the first capacity + 1 are the ring
  int capacity = 0;                 // longest delay in samples
  bool cleared = false;
};

// The chorus set-up: 25 m at 44100 Hz (capacity 3214), then prepared.
void RoomDelayLineInitChorus(RoomDelayLine& line);
// Capacity int(distance * rate * 0.002915452 + 0.5), then prepared. Allocates.
void RoomDelayLineInit(RoomDelayLine& line, float sampleRate, int maxDistanceMetres);
// Allocates the buffer when missing, zeroes it and activates the line with a 1-sample delay.
// A line whose buffer cannot be allocated stays inactive.
void RoomDelayLinePrepare(RoomDelayLine& line);
// Target delay = fraction * maxDistance (clamped to 0..maxDistance) in samples, kept within
// 1..capacity-1; immediate also moves the current delay there.
void RoomDelayLineSetDelay(RoomDelayLine& line, float fraction, bool immediate) noexcept;
// Runs count samples through the line; input and output may be the same buffer. An inactive
// line leaves the output as it was.
void RoomDelayLineProcess(RoomDelayLine& line, const float* input, float* output, int count) noexcept;
// Per sample n: RoomDelayLineSetDelay (fractions[n], not immediate), then sample n through the
// line in place; the same results as those two calls per sample, without their overhead.
void RoomDelayLineProcessGliding(RoomDelayLine& line, const float* fractions, float* samples,
                                 int count) noexcept;
// RoomDelayLineProcessGliding over -0 input whose output nobody reads: the same delays,
// position and ring afterwards, without reading the ring.
void RoomDelayLineGlideSilent(RoomDelayLine& line, const float* fractions, int count) noexcept;
// RoomDelayLineProcessGliding on two different lines (each with its fractions and samples) at once, with
// the same results.
void RoomDelayLineProcessGlidingPair(RoomDelayLine* const lines[2], const float* const fractions[2],
                                     float* const samples[2], int count) noexcept;
// RoomDelayLineGlideSilent on two lines at once, with the same results.
void RoomDelayLineGlideSilentPair(RoomDelayLine* const lines[2], const float* const fractions[2],
                                  int count) noexcept;
// Zeroes the ring once (again only after the next Process); the delays stay.
void RoomDelayLineClear(RoomDelayLine& line) noexcept;
void RoomDelayLineRelease(RoomDelayLine& line);

}  // namespace Qor::Engines
