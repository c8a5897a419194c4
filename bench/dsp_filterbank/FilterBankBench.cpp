// Real-time factor of the vocoder filter bank at 48 kHz stereo for several block sizes, and
// the heap allocations it makes per block once prepared (must be 0).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "product/dsp/MinPhaseVocoderOpt.h"
#include "product/dsp/simd/SimdLevel.h"
#include "testing/Bench.h"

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

  auto runBlock = [&](std::size_t b) {
    vocoder.SetInputIndex(0);
    vocoder.Process(&carriers[b]);
    vocoder.SetInputIndex(1);
    Bench::Keep(vocoder.Process(&modulators[b]));
  };
  // The bank works in place, so the timer's second pass reads its first pass's output: with denormals
  // flushed its cost does not depend on the signal.
  for (std::size_t b = 0; b < std::min<std::size_t>(blocks, 8); ++b) runBlock(b);
  for (std::size_t b = 0; b < blocks; ++b) Fill(carriers[b], modulators[b], b * blockSize, blockSize);
  Bench::BlockTimer timer(static_cast<double>(blockSize) / kRate);
  const auto figures = timer.Run(blocks, runBlock);
  Bench::Line(std::string(formantShift != 0.0f ? "filterbank_shift_b" : "filterbank_b") +
              std::to_string(blockSize))
      .Add(figures);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  // The engines run their processing with flush-to-zero and denormals-are-zero set.
  Qor::simd::FlushDenormalsOnThisThread();
  for (std::size_t blockSize : {32u, 256u, 1024u})
    if (Bench::Selected("filterbank_b" + std::to_string(blockSize))) Run(blockSize);
  // With a formant shift every band reads interpolated envelopes.
  if (Bench::Selected("filterbank_shift_b256")) Run(256, 5.0f);
  return 0;
}
