// Block timing of the DSP engine per algorithm, sample rate and block length: real-time factor,
// 99th-percentile and worst block time as fractions of the block's duration, and allocations
// per block. Two settings: the product's defaults (stereo vocoder, chorus on, reverb, traces and
// level control off) at every rate and block length, and everything on ("_full") at 48 kHz.
// The figures come from the harness's block timer, on the thread's CPU time. Beside them, the
// LV2 vocoders of this machine on the same inputs in blocks of 256 at 48 kHz, run by our LV2
// host on the same timer ("anchor_..."); and the first blocks after creation at 192 kHz in
// blocks of 32 ("..._first"): the worst of the first 64 blocks, the very first included, as a
// fraction of the block's duration. At 192 kHz in blocks of 32 the default cases add the
// dearest block that recurs over fresh engines ("max_recurring", see Bench::RecurringWorst), and
// a fixed computation timed the same way shows how far the machine alone moves one block. Last,
// every algorithm and the LV2 vocoders paced as a host runs them, beside their back-to-back figures.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/lv2host/Lv2Host.h"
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
  float* out[2] = {left.data(), right.data()};
  const std::size_t blocks = n / static_cast<std::size_t>(block);
  auto blockAt = [&](DspEngine* e, std::size_t b) {
    const std::size_t pos = b * static_cast<std::size_t>(block);
    const float* in[5] = {voice.data() + pos, voice.data() + pos, carrier.data() + pos, carrier.data() + pos,
                          voice.data() + pos};
    Run(e, algorithm.code, setting, block, in, out);
  };
  // Warm-up: a quarter of the stream, not measured.
  auto warmEngine = [&] {
    DspEngine* e = DspEngineCreate(static_cast<float>(rate), block);
    for (std::size_t b = 0; b < blocks / 4; ++b) blockAt(e, b);
    return e;
  };
  DspEngine* e = warmEngine();
  Bench::BlockTimer timer(block / rate);
  const Bench::BlockFigures figures = timer.Run(blocks, [&](std::size_t b) { blockAt(e, b); });
  Bench::Keep(left[0]);
  DspEngineDestroy(e);
  Bench::Line line(name);
  line.Add(figures);
  if (block != 32 || rate != 192000.0 || suffix[0] != '\0') return;
  // The budget case: also the dearest block that recurs over fresh engines on the same stream,
  // since on a shared machine one pass's single dearest block is mostly the machine's.
  const double recurring = Bench::RecurringWorst(5, [&](std::vector<double>& times) {
    DspEngine* fresh = warmEngine();
    for (std::size_t b = 0; b < blocks; ++b) {
      const double t0 = Bench::ThreadSeconds();
      blockAt(fresh, b);
      times.push_back(Bench::ThreadSeconds() - t0);
    }
    DspEngineDestroy(fresh);
  });
  line.Add("max_recurring", recurring / (block / rate));
}

// What the machine does to a block's time: a fixed computation about as long as an engine's
// block at 192 kHz in blocks of 32, timed block by block like the cases. Its p99 and max over
// its rtf show how far one block swings with no change in its work.
void MachineNoise() {
  const std::string name = "machine_fixed_work_192000_b32";
  if (!Bench::Selected(name)) return;
  constexpr double kBlockSeconds = 32 / 192000.0;
  float acc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto work = [&](std::size_t) {
    for (int i = 0; i < 6000; ++i)
      for (float& a : acc) a = a * 0.999f + 0.001f;
    Bench::Keep(acc[0]);
  };
  Bench::BlockTimer timer(kBlockSeconds);
  const Bench::BlockFigures figures = timer.Run(12000, work);
  const double recurring = Bench::RecurringWorst(5, [&](std::vector<double>& times) {
    for (std::size_t b = 0; b < 12000; ++b) {
      const double t0 = Bench::ThreadSeconds();
      work(b);
      times.push_back(Bench::ThreadSeconds() - t0);
    }
  });
  Bench::Line(name).Add(figures).Add("max_recurring", recurring / kBlockSeconds);
}

// The first blocks of a fresh engine, each timed: nothing set-up could do may wait for them.
void FirstBlocks(const Algorithm& algorithm, double rate, int block) {
  const std::string name = std::string(algorithm.name) + "_" + std::to_string(static_cast<int>(rate)) + "_b" +
                           std::to_string(block) + "_first";
  if (!Bench::Selected(name)) return;
  constexpr int kBlocks = 64;
  const auto n = static_cast<std::size_t>(block * kBlocks);
  const auto voice = TestKit::WhiteNoise(n, 1, 0.3);
  const auto carrier = TestKit::Sawtooth(110.0, rate, n, 0.3);
  std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block));
  float* out[2] = {left.data(), right.data()};
  double first = 0.0, worst = 0.0;
  constexpr int kRuns = 5;  // the best of a few fresh engines, so that one preemption is not the figure
  for (int r = 0; r < kRuns; ++r) {
    DspEngine* e = DspEngineCreate(static_cast<float>(rate), block);
    double runWorst = 0.0, runFirst = 0.0;
    for (int b = 0; b < kBlocks; ++b) {
      const std::size_t pos = static_cast<std::size_t>(b * block);
      const float* in[5] = {voice.data() + pos, voice.data() + pos, carrier.data() + pos,
                            carrier.data() + pos, voice.data() + pos};
      const double t0 = Bench::ThreadSeconds();
      Run(e, algorithm.code, kDefaults, block, in, out);
      const double t = (Bench::ThreadSeconds() - t0) / (block / rate);
      if (b == 0) runFirst = t;
      runWorst = std::max(runWorst, t);
    }
    DspEngineDestroy(e);
    if (r == 0 || runWorst < worst) {
      worst = runWorst;
      first = runFirst;
    }
  }
  Bench::Line(name).Add("first", first).Add("max", worst).Add("blocks", double(kBlocks));
}

// The LV2 vocoders on the stream of the cases above, at 48 kHz in blocks of 256.
void Anchors() {
  constexpr double kRate = 48000.0;
  constexpr int kBlock = 256;
  const auto n = static_cast<std::size_t>(2 * kRate);
  const auto voice = TestKit::WhiteNoise(n, 1, 0.3);
  const auto carrier = TestKit::Sawtooth(110.0, kRate, n, 0.3);
  for (const Bench::Lv2::Anchor& anchor : Bench::Lv2::Anchors()) {
    const std::string name = "anchor_" + anchor.name + "_48000_b256";
    if (!Bench::Selected(name)) continue;
    const Bench::Lv2::Run run = Bench::Lv2::Process(anchor, voice, carrier, kRate, kBlock, true);
    if (!run.ok) {
      std::printf("BENCH name=%s skipped=1 reason=%s\n", name.c_str(), run.reason.c_str());
      continue;
    }
    Bench::Line(name).Add(run.figures);
  }
}

// Every algorithm at its defaults beside the LV2 vocoders, back to back and paced as a host's
// audio thread runs them (see Bench::Lv2::PacedComparison), on the anchors' stream: five
// alternated rounds of a second of audio each way.
void Paced() {
  constexpr double kRate = 48000.0;
  constexpr int kBlock = 256;
  const auto n = static_cast<std::size_t>(2 * kRate);
  const auto voice = TestKit::WhiteNoise(n, 1, 0.3);
  const auto carrier = TestKit::Sawtooth(110.0, kRate, n, 0.3);
  const std::size_t streamBlocks = n / kBlock;
  std::vector<float> left(kBlock), right(kBlock);
  float* out[2] = {left.data(), right.data()};
  Bench::PacedRounds rounds;
  std::vector<int> ours;
  std::vector<DspEngine*> engines;
  for (const Algorithm& algorithm : kAlgorithms) {
    DspEngine* e = DspEngineCreate(static_cast<float>(kRate), kBlock);
    engines.push_back(e);
    auto block = [&, e, code = algorithm.code](std::size_t b) {
      const std::size_t pos = (b % streamBlocks) * kBlock;
      const float* in[5] = {voice.data() + pos, voice.data() + pos, carrier.data() + pos,
                            carrier.data() + pos, voice.data() + pos};
      Run(e, code, kDefaults, kBlock, in, out);
      Bench::Keep(left[0]);
    };
    for (std::size_t b = 0; b < streamBlocks / 4; ++b) block(b);
    ours.push_back(rounds.Add(algorithm.name, block));
  }
  Bench::Lv2::PacedComparison(rounds, ours, "", "_48000_b256", voice, carrier, kRate, kBlock, 5,
                              std::size_t(kRate / kBlock));
  for (DspEngine* e : engines) DspEngineDestroy(e);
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
    FirstBlocks(algorithm, 192000.0, 32);
  }
  MachineNoise();
  Anchors();
  Paced();
  return 0;
}
