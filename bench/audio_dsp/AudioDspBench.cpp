// Per-block cost of the bypass manager (steady, bypassed, crossfading) and of the
// MIDI event sort, with the allocations made per block.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "AllocCounter.h"
#include "Bench.h"
#include "audio/dsp/BaseCoreDSPFilter.h"
#include "audio/dsp/FilterBypassManager.h"
#include "audio/dsp/MIDIEvent.h"

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

// A stereo gain filter with a latency of 256 samples (a cheap stand-in for real work).
class CBenchFilter : public CBaseCoreDSPFilter {
 public:
  CBenchFilter() : m_info(2, 2) { m_latency = 256; }
  IFilter* Clone() const override { return nullptr; }
  const IConstFilterProductInfo* GetProductInfo() const override { return nullptr; }
  const IProcessInfo* GetProcessInfo() const override { return &m_info; }

 protected:
  void ProcessBlock(const FilterProcessData& data) noexcept override {
    const int inputs = data.inputs ? data.inputs->GetCount() : 0;
    for (int c = 0; c < data.outputs->GetCount(); ++c) {
      const IAudioStream* in = c < inputs ? &data.inputs->GetAt(c) : nullptr;
      const float* s = in && !in->IsSilent() ? in->GetReadSamples() : nullptr;
      float* d = data.outputs->GetAt(c).GetWriteSamples();
      for (int i = 0; i < data.sampleCount; ++i) d[i] = s ? 0.5f * s[i] : 0.0f;
    }
  }

 private:
  CProcessInfo m_info;
};

struct Random15 {
  std::uint32_t state = 1;
  int Next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
};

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
    for (int i = 0; i < block; ++i)
      in.GetStorage()[c].GetWriteSamples()[i] = float(random.Next() - 16384) / 16384.0f;
  }
  FilterProcessData data;
  data.inputs = &in;
  data.outputs = &out;
  data.sampleCount = block;
  manager.Process(data);
  if (mode == 1) manager.SetBypass(true);
  for (int i = 0; i < 100; ++i) manager.Process(data);  // settle (ends the fade in mode 1)

  const int blocks = 20000;
  std::vector<double> times;
  times.reserve(blocks);
  std::size_t allocations = 0;
  bool bypassed = mode == 1;
  for (int b = 0; b < blocks; ++b) {
    // Mode 2 switches every block, so every block is a crossfade.
    if (mode == 2) manager.SetBypass(bypassed = !bypassed);
    TestKit::AllocationScope scope;
    times.push_back(Bench::TimeOnce([&] { manager.Process(data); }));
    allocations += scope.Count();
  }
  std::sort(times.begin(), times.end());
  const double blockSeconds = block / 48000.0;
  double total = 0;
  for (double t : times) total += t;
  Bench::Line(name)
      .Add("block", block)
      .Add("ns_per_block", 1e9 * total / blocks)
      .Add("rtf", total / (blocks * blockSeconds))
      .Add("p99", times[std::size_t(blocks * 0.99)] / blockSeconds)
      .Add("max", times.back() / blockSeconds)
      .Add("allocs", double(allocations) / blocks);
}

void BenchSort(const char* name, int count, int distinctTimes) {
  Random15 random;
  const int blocks = count > 1000 ? 2000 : 20000;
  std::vector<CMIDIEvent> source(std::size_t(std::max(count, 1)));
  std::vector<CMIDIEvent> events(source.size());
  for (int i = 0; i < count; ++i) source[std::size_t(i)].SetTime(double(random.Next() % distinctTimes));
  std::vector<double> times;
  times.reserve(std::size_t(blocks));
  std::size_t allocations = 0;
  for (int b = 0; b < blocks; ++b) {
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
  std::sort(times.begin(), times.end());
  double total = 0;
  for (double t : times) total += t;
  Bench::Line(name)
      .Add("events", count)
      .Add("ratio", total / reference)
      .Add("us_per_block", 1e6 * total / blocks)
      .Add("p99_us", 1e6 * times[std::size_t(blocks * 0.99)])
      .Add("allocs", double(allocations) / blocks);
}

}  // namespace

int main() {
  for (int block : {64, 512}) {
    BenchBypass(block == 64 ? "bypass_active_64" : "bypass_active_512", block, 0);
    BenchBypass(block == 64 ? "bypass_bypassed_64" : "bypass_bypassed_512", block, 1);
    BenchBypass(block == 64 ? "bypass_fading_64" : "bypass_fading_512", block, 2);
  }
  BenchSort("midi_sort_8", 8, 4);
  BenchSort("midi_sort_64", 64, 16);
  BenchSort("midi_sort_256", 256, 64);
  BenchSort("midi_sort_2048", 2048, 256);
  BenchSort("midi_sort_5000_ties", 5000, 10);
  return 0;
}
