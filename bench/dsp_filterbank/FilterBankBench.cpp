// Real-time factor of the vocoder filter bank at 48 kHz stereo for several block sizes, and
// the heap allocations it makes per block once prepared (must be 0).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include "Bench.h"
#include "product/dsp/MinPhaseVocoderOpt.h"
#include "tests/support/AllocCounter.h"

namespace {

constexpr double kRate = 48000.0;
constexpr std::size_t kChannels = 2;
constexpr double kSeconds = 2.0;

// Carrier: a bright sawtooth chord; modulator: a vowel-like buzz with a moving formant.
void Fill(Qor::Core::Block& carrier, Qor::Core::Block& modulator, std::size_t start, std::size_t n) {
  for (std::size_t c = 0; c < kChannels; ++c) {
    carrier[c].resize(n);
    modulator[c].resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(start + i) / kRate;
      const double saw = std::fmod(110.0 * t, 1.0) + std::fmod(164.8 * t + 0.1 * c, 1.0) - 1.0;
      carrier[c][i] = static_cast<float>(0.3 * saw);
      modulator[c][i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 220.0 * t) *
                                               (0.6 + 0.4 * std::sin(2.0 * M_PI * 3.0 * t)) +
                                           0.1 * std::sin(2.0 * M_PI * (900.0 + 400.0 * std::sin(t)) * t));
    }
  }
}

void Run(std::size_t blockSize, float formantShift = 0.0f) {
  Qor::MinPhaseVocoderOpt vocoder;
  vocoder.Prepare({kRate, kChannels, blockSize}, {});
  vocoder.SetParameterValues({{formantShift}});

  const auto totalSamples = static_cast<std::size_t>(kSeconds * kRate);
  const std::size_t blocks = totalSamples / blockSize;
  // Signals are computed ahead so that the timing holds the filter bank alone.
  std::vector<Qor::Core::Block> carriers(blocks, Qor::Core::Block(kChannels));
  std::vector<Qor::Core::Block> modulators(blocks, Qor::Core::Block(kChannels));
  for (std::size_t b = 0; b < blocks; ++b) Fill(carriers[b], modulators[b], b * blockSize, blockSize);

  auto runAll = [&](std::size_t count) {
    for (std::size_t b = 0; b < count; ++b) {
      vocoder.SetInputIndex(0);
      vocoder.Process(&carriers[b]);
      vocoder.SetInputIndex(1);
      Bench::Keep(vocoder.Process(&modulators[b]));
    }
  };
  // Warm-up, then the best of several timed runs over every block (the machine is shared;
  // the best run is the one least disturbed). Allocations are counted over all timed runs.
  runAll(std::min<std::size_t>(blocks, 8));
  constexpr int kRuns = 5;
  double seconds = 1e300;
  std::size_t allocations = 0;
  for (int run = 0; run < kRuns; ++run) {
    for (std::size_t b = 0; b < blocks; ++b) Fill(carriers[b], modulators[b], b * blockSize, blockSize);
    TestKit::AllocationScope scope;
    seconds = std::min(seconds, Bench::TimeOnce([&] { runAll(blocks); }));
    allocations += scope.Count();
  }
  const double audio = static_cast<double>(blocks * blockSize) / kRate;
  Bench::Line(std::string(formantShift != 0.0f ? "filterbank_shift_b" : "filterbank_b") +
              std::to_string(blockSize))
      .Add("rtf", seconds / audio)
      .Add("x_realtime", audio / seconds)
      .Add("allocs", static_cast<double>(allocations) / static_cast<double>(kRuns * blocks));
}

}  // namespace

int main() {
  // The engines run their processing with flush-to-zero and denormals-are-zero set.
  _mm_setcsr(_mm_getcsr() | 0x8040);
  for (std::size_t blockSize : {32u, 256u, 1024u}) Run(blockSize);
  // With a formant shift every band reads interpolated envelopes.
  Run(256, 5.0f);
  return 0;
}
