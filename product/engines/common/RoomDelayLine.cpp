/*
 * Delays samples in a ring while the delay glides towards a target derived from a distance
 * fraction. Processing works in stretches of up to 64 samples: the glide is computed first, one
 * delay per sample, and a vector kernel then reads and writes the ring with those delays. During a
 * block the position and delays live in a local Running copy or in local variables, and they must
 * be written back to the line at the end. The silent variants advance the same state without
 * producing output, and the pair variants interleave two lines. A line has to be prepared before
 * it carries sound.
 */
#include "product/engines/common/RoomDelayLine.h"

#include <algorithm>
#include <new>

#include "product/dsp/simd/Simd.h"

namespace Qor::Engines {
namespace {

// What turns a line's fractions into delays.
struct LineScale {
  // ScaleOf fills these by position, so the order here and there must match.
  float longest, rate, speed, capacity, last;
};

// The macro has to be defined before the include below, and both must precede GlideTarget, which
// calls into simd_scalar.
#define QOR_SIMD_KERNEL "product/engines/common/RoomDelayLineKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

LineScale ScaleOf(const RoomDelayLine& line) noexcept {
  return {line.maxDistance, line.lineRate, line.speedOfSound, static_cast<float>(line.capacity),
          static_cast<float>(line.capacity - 1)};
}

// Runs the kernel's conversion on a single fraction, through a vector type one value wide.
float GlideTarget(const RoomDelayLine& line, float fraction) noexcept {
  float target;
  simd_scalar::GlideTargetOf(::Qor::simd::scalar::F32x1::Splat(fraction), ScaleOf(line)).Store(&target);
  return target;
}

}  // namespace

void RoomDelayLineInitChorus(RoomDelayLine& line) {
  line.speedOfSound = 343.0f;
  line.lineRate = 44100.0f;
  line.maxDistance = 25.0f;
  line.capacity = 3214;
  RoomDelayLinePrepare(line);
}

void RoomDelayLineInit(RoomDelayLine& line, float sampleRate, int maxDistanceMetres) {
  line.speedOfSound = 343.0f;
  line.lineRate = sampleRate;
  line.maxDistance = static_cast<float>(maxDistanceMetres);
  // The factor is 1 / 343, the inverse of the speed of sound, and adding 0.5 rounds to nearest: 10
  // m at 48000 Hz is 1399.4 samples, so the capacity becomes 1399.
  line.capacity = static_cast<int>(static_cast<float>(maxDistanceMetres) * sampleRate * 0.002915452f + 0.5f);
  RoomDelayLinePrepare(line);
}

void RoomDelayLinePrepare(RoomDelayLine& line) {
  if (line.active) return;
  // The delay is kept within 1..capacity - 1, a range that is empty below a capacity of 2.
  if (line.capacity < 2) return;
  if (!line.buffer)
    line.buffer.reset(new (std::nothrow) float[static_cast<std::size_t>(line.capacity) + 128]);
  if (!line.buffer) return;
  std::fill(line.buffer.get(), line.buffer.get() + line.capacity + 128, 0.0f);
  line.writePosition = 0;
  line.cleared = true;  // as a clear leaves it: a clear before the first sample has nothing to do
  line.active = true;
  // Both delays start at the target for fraction 0, so a fresh line has no glide under way.
  const float initial = GlideTarget(line, 0.0f);
  line.targetDelay = initial;
  line.currentDelay = initial;
}

void RoomDelayLineSetDelay(RoomDelayLine& line, float fraction, bool immediate) noexcept {
  const float samples = GlideTarget(line, fraction);
  line.targetDelay = samples;
  if (immediate) line.currentDelay = samples;
}

namespace {

// The factor is 1 / 3001, so each step covers 1/3001 of the remaining distance: from 1 towards
// 3002 the first step arrives at about 2. Every step needs the result of the one before, which is
// why the glide stays a scalar loop.
inline void Glide(float& current, float target) noexcept {
  current = (3000.0f * current + target) * 0.00033322226954624057f;
}

// The state of an active line while it runs a stretch.
struct Running {
  // Copies the line's position and delays on construction; changes reach the line only when they
  // are written back, by Leave or by hand as in RoomDelayLineProcess.
  RoomDelayLine& line;
  float* ring;
  int size, w;
  float current, target;

  explicit Running(RoomDelayLine& l) noexcept
      : line(l),
        ring(l.buffer.get()),
        size(l.capacity + 1),
        w(l.writePosition),
        current(l.currentDelay),
        target(l.targetDelay) {}
  // m samples through the line in place, sample k after its delay glided to currents[k]: the
  // two neighbours read before the input is written, the write position moving down.
  void Run(const float* currents, float* samples, int m) noexcept {
    // The kernel returns the new write position, which the next stretch continues from.
    w = QOR_SIMD_CHOOSE(LineRun)(ring, size, w, currents, samples, m);
  }
  // What m samples of silence write: -0 at the write position and the m - 1 below it, round
  // the ring, the write position moving past them.
  void WriteSilence(int m) noexcept {
    while (m > 0) {
      // At most w + 1 values fit before the ring's start. With size 3215, w = 2 and m = 5, the
      // first run fills 0..2, w wraps to 3214, the second fills 3213..3214, and w ends at 3212,
      // just as five single steps would leave it.
      const int run = std::min(m, w + 1);
      std::fill_n(ring + (w - run + 1), run, -0.0f);
      m -= run;
      w -= run;
      if (w < 0) w = size - 1;
    }
  }
  void Leave() noexcept {
    line.writePosition = w;
    line.currentDelay = current;
    line.targetDelay = target;
    // The ring may now hold samples, so the next RoomDelayLineClear has to do its work.
    line.cleared = false;
  }
};

// Checked before a Running is built, because Running takes the ring pointer without a test of its
// own.
bool Runs(const RoomDelayLine& line) noexcept { return line.active && line.buffer; }

// The targets of a stretch of up to kStretch fractions, computed ahead of the glide: they do not
// depend on it, and out of its loop they leave it only its chain of dependent steps.
constexpr int kStretch = 64;

void GlideTargets(const RoomDelayLine& line, const float* fractions, int count, float* targets) noexcept {
  QOR_SIMD_CHOOSE(GlideTargetsRun)(fractions, count, ScaleOf(line), targets);
}

}  // namespace

void RoomDelayLineProcess(RoomDelayLine& line, const float* input, float* output, int count) noexcept {
  if (!Runs(line)) return;
  Running a(line);
  // The stretch length bounds the stack arrays: 150 samples run as 64, 64 and 22.
  for (int j = 0; j < count; j += kStretch) {
    const int m = std::min(kStretch, count - j);
    float currents[kStretch];
    for (int n = 0; n < m; ++n) {
      Glide(a.current, a.target);
      currents[n] = a.current;
    }
    // The kernel works in place, so a separate input is first copied to the output.
    if (output != input) std::copy_n(input + j, m, output + j);
    a.Run(currents, output + j, m);
  }
  line.writePosition = a.w;
  line.currentDelay = a.current;
  line.cleared = false;
}

void RoomDelayLineGlideSilent(RoomDelayLine& line, const float* fractions, int count) noexcept {
  if (count <= 0) return;
  if (!line.active || !line.buffer) {
    // An inactive line still takes the last target, as setting the delay for each sample would
    // leave it; the current delay does not move.
    line.targetDelay = GlideTarget(line, fractions[count - 1]);
    return;
  }
  float* ring = line.buffer.get();
  const int size = line.capacity + 1;
  int w = line.writePosition;
  float current = line.currentDelay;
  float target = line.targetDelay;
  for (int n = 0; n < count; ++n) {
    target = GlideTarget(line, fractions[n]);
    Glide(current, target);
    ring[w] = -0.0f;
    w = w == 0 ? size - 1 : w - 1;
  }
  line.writePosition = w;
  line.currentDelay = current;
  line.targetDelay = target;
  line.cleared = false;
}

void RoomDelayLineProcessGliding(RoomDelayLine& line, const float* fractions, float* samples,
                                 int count) noexcept {
  if (count <= 0) return;
  if (!Runs(line)) {
    line.targetDelay = GlideTarget(line, fractions[count - 1]);
    return;
  }
  Running a(line);
  for (int j = 0; j < count; j += kStretch) {
    const int m = std::min(kStretch, count - j);
    float targets[kStretch], currents[kStretch];
    GlideTargets(line, fractions + j, m, targets);
    for (int n = 0; n < m; ++n) {
      Glide(a.current, targets[n]);
      currents[n] = a.current;
    }
    a.Run(currents, samples + j, m);
    // Keeps the last fraction's target, so that Leave stores what a per-sample
    // RoomDelayLineSetDelay would have left.
    a.target = targets[m - 1];
  }
  a.Leave();
}

// Both lines in one loop, so that the two glides, each a chain of dependent steps, overlap.
void RoomDelayLineProcessGlidingPair(RoomDelayLine* const lines[2], const float* const fractions[2],
                                     float* const samples[2], int count) noexcept {
  if (count <= 0) return;
  if (!Runs(*lines[0]) || !Runs(*lines[1])) {
    // If either line cannot run, each goes through the single version, so a working line is still
    // processed and the other only takes its target.
    for (int k = 0; k < 2; ++k) RoomDelayLineProcessGliding(*lines[k], fractions[k], samples[k], count);
    return;
  }
  // The lines must be distinct: with the same line twice, each copy would start from the same
  // state and the second Leave would overwrite the first.
  Running a(*lines[0]), b(*lines[1]);
  for (int j = 0; j < count; j += kStretch) {
    const int m = std::min(kStretch, count - j);
    float ta[kStretch], tb[kStretch], ca[kStretch], cb[kStretch];
    GlideTargets(a.line, fractions[0] + j, m, ta);
    GlideTargets(b.line, fractions[1] + j, m, tb);
    for (int n = 0; n < m; ++n) {
      Glide(a.current, ta[n]);
      ca[n] = a.current;
      Glide(b.current, tb[n]);
      cb[n] = b.current;
    }
    a.Run(ca, samples[0] + j, m);
    b.Run(cb, samples[1] + j, m);
    a.target = ta[m - 1];
    b.target = tb[m - 1];
  }
  a.Leave();
  b.Leave();
}

void RoomDelayLineGlideSilentPair(RoomDelayLine* const lines[2], const float* const fractions[2],
                                  int count) noexcept {
  if (count <= 0) return;
  if (!Runs(*lines[0]) || !Runs(*lines[1])) {
    for (int k = 0; k < 2; ++k) RoomDelayLineGlideSilent(*lines[k], fractions[k], count);
    return;
  }
  Running a(*lines[0]), b(*lines[1]);
  for (int j = 0; j < count; j += kStretch) {
    const int m = std::min(kStretch, count - j);
    float ta[kStretch], tb[kStretch];
    GlideTargets(a.line, fractions[0] + j, m, ta);
    GlideTargets(b.line, fractions[1] + j, m, tb);
    // No per-sample delays are stored here, since nothing is read from the ring and only the final
    // delay matters.
    for (int n = 0; n < m; ++n) {
      Glide(a.current, ta[n]);
      Glide(b.current, tb[n]);
    }
    a.WriteSilence(m);
    b.WriteSilence(m);
    a.target = ta[m - 1];
    b.target = tb[m - 1];
  }
  a.Leave();
  b.Leave();
}

void RoomDelayLineClear(RoomDelayLine& line) noexcept {
  // Repeated clears cost nothing until a processing or silent call resets the flag.
  if (line.cleared || !line.buffer) return;
  line.writePosition = 0;
  std::fill(line.buffer.get(), line.buffer.get() + line.capacity + 128, 0.0f);
  line.cleared = true;
}

// The capacity and scale settings remain, so RoomDelayLinePrepare can allocate the same line
// again.
void RoomDelayLineRelease(RoomDelayLine& line) {
  line.buffer.reset();
  line.active = false;
}

}  // namespace Qor::Engines
