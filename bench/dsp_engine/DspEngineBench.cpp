// Block timing of the DSP engine per algorithm, sample rate and block length: real-time factor,
// 99th-percentile and worst block time as fractions of the block's duration, and allocations
// per block. Two settings: the product's defaults (stereo vocoder, chorus on, reverb, traces and
// level control off) at every rate and block length, and everything on ("_full") at 48 kHz.
// Times are the thread's CPU time, so that other processes on a shared machine do not count;
// rtf comes from a pass without per-block clock readings, p99 and max from a second, timed pass.
#include <time.h>
#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "Bench.h"
#include "DspTestKit.h"
#include "product/engines/include/DspEngineInterface.h"

namespace {

using namespace Qor::Engines;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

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

// Optional filter, the program's first argument: a comma-separated list of case names, each
// either exact or a prefix ending in '*'. Without it every case runs.
const char* gFilter = nullptr;

bool Selected(const std::string& name) {
  if (gFilter == nullptr) return true;
  const std::string filter = gFilter;
  std::size_t start = 0;
  while (start <= filter.size()) {
    std::size_t end = filter.find(',', start);
    if (end == std::string::npos) end = filter.size();
    const std::string item = filter.substr(start, end - start);
    if (!item.empty() && item.back() == '*') {
      if (name.compare(0, item.size() - 1, item, 0, item.size() - 1) == 0) return true;
    } else if (item == name) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

void Case(const Algorithm& algorithm, const Setting& setting, const char* suffix, double rate, int block,
          double seconds) {
  const std::string name = std::string(algorithm.name) + "_" + std::to_string(static_cast<int>(rate)) + "_b" +
                           std::to_string(block) + suffix;
  if (!Selected(name)) return;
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

  std::vector<double> times;
  times.reserve(blocks);
  TestKit::AllocationScope allocations;
  // The stream's processing time without a clock reading per block: reading the thread's CPU
  // clock is a system call of about a microsecond, a visible share of a 32-sample block.
  const double start = ThreadSeconds();
  for (std::size_t b = 0; b < blocks; ++b) blockAt(b * static_cast<std::size_t>(block));
  const double total = ThreadSeconds() - start;
  // The stream once more, each block timed, for the distribution of block times.
  for (std::size_t b = 0; b < blocks; ++b) {
    const double t0 = ThreadSeconds();
    blockAt(b * static_cast<std::size_t>(block));
    times.push_back(ThreadSeconds() - t0);
  }
  const std::size_t allocationCount = allocations.Count();
  Bench::Keep(left[0]);
  DspEngineDestroy(e);

  const double duration = block / rate;
  std::sort(times.begin(), times.end());
  const double p99 =
      times[std::min(times.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(times.size())))];
  Bench::Line(name)
      .Add("rtf", total / (static_cast<double>(blocks) * duration))
      .Add("x_realtime", static_cast<double>(blocks) * duration / total)
      .Add("p99", p99 / duration)
      .Add("max", times.back() / duration)
      .Add("allocs", static_cast<double>(allocationCount) / static_cast<double>(2 * blocks));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gFilter = argv[1];
  for (const Algorithm& algorithm : kAlgorithms) {
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
      for (int block : {32, 256, 1024}) Case(algorithm, kDefaults, "", rate, block, 2.0);
    }
    for (int block : {32, 256}) Case(algorithm, kFull, "_full", 48000.0, block, 2.0);
  }
  return 0;
}
