// Per-block cost of the bypass manager (steady, bypassed, crossfading) and of the
// MIDI event sort, with the allocations made per block.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/dsp/BaseCoreDSPFilter.h"
#include "audio/dsp/FilterBypassManager.h"
#include "audio/dsp/MIDIEvent.h"
#include "testing/Bench.h"

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

// A stereo gain filter with a latency of 256 samples (a cheap stand-in for real work).
class CBenchFilter : public CBaseCoreDSPFilter {
 public:
  // The latency is only a declared number: ProcessBlock writes each output sample from the input
  // sample at the same position, without delay.
  CBenchFilter() : m_info(2, 2) { m_latency = 256; }
  IFilter* Clone() const override { return nullptr; }
  const IConstFilterProductInfo* GetProductInfo() const override { return nullptr; }
  const IProcessInfo* GetProcessInfo() const override { return &m_info; }

 protected:
  void ProcessBlock(const FilterProcessData& data) noexcept override {
    const int inputs = data.inputs ? data.inputs->GetCount() : 0;
    for (int c = 0; c < data.outputs->GetCount(); ++c) {
      // An output without a matching input, or with a silent one, gets a null source and is filled
      // with zeros, so every output is written in full.
      const IAudioStream* in = c < inputs ? &data.inputs->GetAt(c) : nullptr;
      const float* s = in && !in->IsSilent() ? in->GetReadSamples() : nullptr;
      float* d = data.outputs->GetAt(c).GetWriteSamples();
      for (int i = 0; i < data.sampleCount; ++i) d[i] = s ? 0.5f * s[i] : 0.0f;
    }
  }

 private:
  CProcessInfo m_info;
};

// A linear congruential generator with a fixed seed, so every run measures the same data. The
// state wraps modulo 2^32, and bits 16 to 30 give 0 to 32767; the first value is 2745024 >> 16 =
// 41.
struct Random15 {
  std::uint32_t state = 1;
  int Next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
};

// Mode 0 leaves the filter active, mode 1 bypasses it before timing starts, and mode 2 toggles the
// bypass before each timed block.
void BenchBypass(const char* name, int block, int mode) {
  CBenchFilter filter;
  FilterSetup setup;
  setup.maxBlockSize = block;
  filter.Setup(48000, setup);
  CFilterBypassManager manager;
  manager.Prepare(&filter, 48000, block);
  manager.SetFadeTime(10);
  CDynamicAudioStreams in, out;
  in.SetCount(2);
  out.SetCount(2);
  Random15 random;
  for (int c = 0; c < 2; ++c) {
    in.GetStorage()[c].SetLength(block);
    out.GetStorage()[c].SetLength(block);
    // Maps 0..32767 to -1 up to just below 1.
    for (int i = 0; i < block; ++i)
      in.GetStorage()[c].GetWriteSamples()[i] = float(random.Next() - 16384) / 16384.0f;
  }
  FilterProcessData data;
  data.inputs = &in;
  data.outputs = &out;
  data.sampleCount = block;
  // One block runs with the filter active, so that in mode 1 the bypass is a switch during running
  // processing.
  manager.Process(data);
  if (mode == 1) manager.SetBypass(true);
  for (int i = 0; i < 100; ++i) manager.Process(data);  // settle (ends the fade in mode 1)

  bool bypassed = mode == 1;
  // The timer gets the block's duration in seconds; 64 samples at 48 kHz last 1.33 ms.
  Bench::BlockTimer timer(block / 48000.0);
  const auto figures = timer.Run(20000, [&](std::size_t) {
    // Mode 2 switches every block, so every block is a crossfade.
    if (mode == 2) manager.SetBypass(bypassed = !bypassed);
    manager.Process(data);
  });
  // The real-time factor times the block's duration is the time spent per block: 0.001 at 64
  // samples is about 1333 ns.
  Bench::Line(name).Add(figures).Add("block", block).Add("ns_per_block", 1e9 * figures.rtf * block / 48000.0);
}

// Fewer distinct times mean more ties: 5000 events over 10 times leave about 500 at each. Both
// sorts get the same source events in every block.
void BenchSort(const char* name, int count, int distinctTimes) {
  Random15 random;
  const int blocks = count > 1000 ? 2000 : 20000;
  // At least one element, so that the buffers are not empty even for a count of zero.
  std::vector<CMIDIEvent> source(std::size_t(std::max(count, 1)));
  std::vector<CMIDIEvent> events(source.size());
  for (int i = 0; i < count; ++i) source[std::size_t(i)].SetTime(double(random.Next() % distinctTimes));
  std::vector<double> times;
  // Reserved in full because push_back runs inside the allocation scope below; a growing vector
  // would be counted as the sort's own allocations.
  times.reserve(std::size_t(blocks));
  std::size_t allocations = 0;
  for (int b = 0; b < blocks; ++b) {
    // The sort works in place, so each block starts from a fresh unsorted copy, made outside the
    // timed and counted part.
    std::copy(source.begin(), source.end(), events.begin());
    TestKit::AllocationScope scope;
    times.push_back(Bench::TimeOnce([&] { Wexel::Audio::MIDI::SortMIDIEvents(events.data(), count); }));
    allocations += scope.Count();
  }
  // Reference: std::stable_sort of the same blocks (it may allocate a buffer).
  double reference = 0;
  for (int b = 0; b < blocks; ++b) {
    std::copy(source.begin(), source.end(), events.begin());
    reference += Bench::TimeOnce([&] {
      std::stable_sort(events.begin(), events.begin() + count,
                       [](const CMIDIEvent& x, const CMIDIEvent& y) { return x.Time() < y.Time(); });
    });
  }
  // In ascending order, the entry at 99 % of the count is the 99th percentile: index 19800 of
  // 20000.
  std::sort(times.begin(), times.end());
  double total = 0;
  for (double t : times) total += t;
  // A ratio below 1 means less total time than std::stable_sort took for the same blocks.
  Bench::Line(name)
      .Add("events", count)
      .Add("ratio", total / reference)
      .Add("us_per_block", 1e6 * total / blocks)
      .Add("p99_us", 1e6 * times[std::size_t(blocks * 0.99)])
      .Add("allocs", double(allocations) / blocks);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  // The order must match the mode numbers of BenchBypass, since the loop index serves as both.
  const char* modes[] = {"bypass_active_", "bypass_bypassed_", "bypass_fading_"};
  for (int block : {64, 512}) {
    for (int mode = 0; mode < 3; ++mode) {
      const std::string name = modes[mode] + std::to_string(block);
      if (Bench::Selected(name)) BenchBypass(name.c_str(), block, mode);
    }
  }
  struct Sort {
    const char* name;
    int count;
    int distinctTimes;
  };
  for (const Sort& s :
       {Sort{"midi_sort_8", 8, 4}, Sort{"midi_sort_64", 64, 16}, Sort{"midi_sort_256", 256, 64},
        Sort{"midi_sort_2048", 2048, 256}, Sort{"midi_sort_5000_ties", 5000, 10}})
    if (Bench::Selected(s.name)) BenchSort(s.name, s.count, s.distinctTimes);
  return 0;
}
