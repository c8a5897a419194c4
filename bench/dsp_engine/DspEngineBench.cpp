// Block timing of the DSP engine per algorithm, sample rate and block length: real-time factor,
// 99th-percentile and worst block time as fractions of the block's duration, and allocations
// per block. Two settings: the product's defaults (stereo vocoder, chorus on, reverb, traces and
// level control off) at every rate and block length, and everything on ("_full") at 48 kHz.
// The figures come from the harness's block timer, on the thread's CPU time.
#include <cstdio>
#include <string>
#include <vector>

#include "product/engines/include/DspEngineInterface.h"
#include "testing/Bench.h"
#include "testing/DspTestKit.h"

namespace {

using namespace Qor::Engines;

struct Algorithm {
  const char* name;
  float code;
};
const Algorithm kAlgorithms[] = {
    {"live_tight", 22}, {"spectral", 21}, {"lpc_medium", 6}, {"spch_detailed", 1}};

struct Setting {
  float traces;
  int reverbOn;
  int compressorOn;
};
constexpr Setting kDefaults{0.0f, 0, 0};
constexpr Setting kFull{0.3f, 1, 1};

int Run(DspEngine* e, float code, const Setting& s, int frames, const float* const* in, float* const* out) {
  static const float kFrequencies[10] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  static const float kGains[10] = {0, 1, 2, 0, -1, 0, 1, 2, 0, -2};
  static const int kSynthLatency = 256;
  return DspEngineProcess(0, 1, 0, 2, 2.0f, 0.0f, 0, 1.0f, 0, 0.3f, 1, 0, 0.3f, s.traces, -0.2f, code, 0.3f,
                          0, 0.25f, 0.0f, 0.5f, 0.5f, s.reverbOn, 0.2f, 0.5f, 0.5f, 1, 0.1f, 1.3f,
                          s.compressorOn, -80.0f, 72.0f, nullptr, 0.0f, kFrequencies, kGains, 0, 1, frames,
                          in, out, &kSynthLatency, e);
}

void Case(const Algorithm& algorithm, const Setting& setting, const char* suffix, double rate, int block,
          double seconds) {
  const std::string name = std::string(algorithm.name) + "_" + std::to_string(static_cast<int>(rate)) + "_b" +
                           std::to_string(block) + suffix;
  if (!Bench::Selected(name)) return;
  const auto n = static_cast<std::size_t>(rate * seconds);
  const auto voice = TestKit::WhiteNoise(n, 1, 0.3);
  const auto carrier = TestKit::Sawtooth(110.0, rate, n, 0.3);
  std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block));
  DspEngine* e = DspEngineCreate(static_cast<float>(rate), block);
  float* out[2] = {left.data(), right.data()};
  auto blockAt = [&](std::size_t pos) {
    const float* in[5] = {voice.data() + pos, voice.data() + pos, carrier.data() + pos, carrier.data() + pos,
                          voice.data() + pos};
    Run(e, algorithm.code, setting, block, in, out);
  };
  const std::size_t blocks = n / static_cast<std::size_t>(block);
  // Warm-up: a quarter of the stream, not measured.
  for (std::size_t b = 0; b < blocks / 4; ++b) blockAt(b * static_cast<std::size_t>(block));

  Bench::BlockTimer timer(block / rate);
  const Bench::BlockFigures figures =
      timer.Run(blocks, [&](std::size_t b) { blockAt(b * static_cast<std::size_t>(block)); });
  Bench::Keep(left[0]);
  DspEngineDestroy(e);
  Bench::Line(name).Add(figures);
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected).
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (const Algorithm& algorithm : kAlgorithms) {
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
      for (int block : {32, 256, 1024}) Case(algorithm, kDefaults, "", rate, block, 2.0);
    }
    for (int block : {32, 256}) Case(algorithm, kFull, "_full", 48000.0, block, 2.0);
  }
  return 0;
}
