// Integer alignment delay of the DSP engine: up to one second, 0 meaning pass-through.
#pragma once

#include <algorithm>
#include <memory>

namespace Qor::Engines {

struct LatencyDelay {
  std::unique_ptr<float[]> buffer;  // length values
  int writeIndex = 0;
  int length = 0;
  int delay = 0;
  bool clean = true;  // nothing written since creation: a new delay needs no clearing
};

// A one-second line (int(sampleRate) samples, zeroed), delay 0. Allocates; returns false (and
// leaves a pass-through line of length 0) when the buffer cannot be had.
bool LatencyDelayCreate(LatencyDelay& line, double sampleRate);

// Takes a new delay of 0..length samples; other values are refused and the delay stays. A
// change empties the line, so the first `delay` samples after it are silence rather than
// whatever the buffer held from an earlier delay.
void LatencyDelaySet(LatencyDelay& line, int delay) noexcept;

// Empties the line; the delay stays.
void LatencyDelayClear(LatencyDelay& line) noexcept;

// One sample in, the sample of `delay` samples earlier out.
inline float LatencyDelayStep(LatencyDelay& line, float x) noexcept {
  if (line.delay == 0) return x;
  float* slot = line.buffer.get() + line.writeIndex;
  const float y = *slot;
  *slot = x;
  const int old = line.writeIndex;
  line.writeIndex = old >= line.delay - 1 ? 0 : old + 1;
  return y;
}

// LatencyDelayStep over n samples: out_i is what the step gives for in_i (out is not in).
inline void LatencyDelayRun(LatencyDelay& line, const float* in, float* out, int n) noexcept {
  if (line.delay == 0) {
    std::copy(in, in + n, out);
    return;
  }
  for (int done = 0; done < n;) {
    const int chunk = std::min(n - done, line.delay - line.writeIndex);
    float* slot = line.buffer.get() + line.writeIndex;
    std::copy(slot, slot + chunk, out + done);
    std::copy(in + done, in + done + chunk, slot);
    line.writeIndex += chunk;
    if (line.writeIndex >= line.delay) line.writeIndex = 0;
    done += chunk;
  }
}

}  // namespace Qor::Engines
