#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "TestFilter.h"
#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/FilterBypassManager.h"
#include "audio/dsp/MIDIEvent.h"
#include "testing/AllocCounter.h"

using namespace Wexel::Audio::DSP;
using TestFilters::CGainDelayFilter;

namespace {

// Drives a filter through a bypass manager block by block and keeps the output of
// channel 0 and the input signal for comparison.
class Harness {
 public:
  Harness(CGainDelayFilter& filter, int block, int inputs = 1, int outputs = 1, double rate = 48000)
      : m_filter(filter), m_block(block) {
    FilterSetup setup;
    setup.maxBlockSize = block;
    filter.Setup(rate, setup);
    manager.Prepare(&filter, rate, block);
    manager.SetFadeTime(10);
    filter.Reset();
    m_inputs.SetCount(inputs);
    m_outputs.SetCount(outputs);
    for (int c = 0; c < inputs; ++c) m_inputs.GetStorage()[c].SetLength(block);
    for (int c = 0; c < outputs; ++c) m_outputs.GetStorage()[c].SetLength(block);
  }

  // One block of the signal; returns the output of every channel.
  std::vector<std::vector<float>> Run(const std::function<float(long)>& signal, bool silent = false,
                                      bool* hasOutput = nullptr) {
    for (int c = 0; c < m_inputs.GetCount(); ++c) {
      float* d = m_inputs.GetStorage()[c].GetWriteSamples();
      for (int i = 0; i < m_block; ++i) d[i] = signal(m_time + i);
      if (silent) m_inputs.GetStorage()[c].SetSilent(true);
    }
    FilterProcessData data;
    data.inputs = &m_inputs;
    data.outputs = &m_outputs;
    data.sampleCount = m_block;
    if (silent) {
      const bool result = manager.ProcessSilentInput(data);
      if (hasOutput) *hasOutput = result;
    } else {
      manager.Process(data);
    }
    for (int i = 0; i < m_block; ++i) input.push_back(signal(m_time + i));
    m_time += m_block;
    std::vector<std::vector<float>> out;
    for (int c = 0; c < m_outputs.GetCount(); ++c) {
      const IAudioStream& s = m_outputs.GetAt(c);
      std::vector<float> samples(std::size_t(m_block), 0.0f);
      if (!s.IsSilent())
        for (int i = 0; i < m_block; ++i) samples[std::size_t(i)] = s.GetReadSamples()[i];
      out.push_back(samples);
      if (c == 0) output.insert(output.end(), samples.begin(), samples.end());
    }
    return out;
  }

  CFilterBypassManager manager;
  std::vector<float> input;
  std::vector<float> output;

 private:
  CGainDelayFilter& m_filter;
  int m_block;
  long m_time = 0;
  CDynamicAudioStreams m_inputs;
  CDynamicAudioStreams m_outputs;
};

// Deterministic noise in [-1, 1) from the house generator, as a function of time.
float Noise(long t) {
  std::uint32_t state = std::uint32_t(t) * 2654435761u + 12345u;
  state = state * 214013u + 2531011u;
  return float(int((state >> 16) & 0x7FFF) - 16384) / 16384.0f;
}

float Dc(long) { return 1.0f; }

// Stereo 128-sample blocks through a prepared manager, with nothing allocated per block (the
// allocation tests cannot use Harness, which keeps every output).
struct StereoBlocks {
  explicit StereoBlocks(CGainDelayFilter& filter) {
    FilterSetup setup;
    setup.maxBlockSize = 128;
    filter.Setup(48000, setup);
    manager.Prepare(&filter, 48000, 128);
    manager.SetFadeTime(10);
    in.SetCount(2);
    out.SetCount(2);
    for (int c = 0; c < 2; ++c) {
      in.GetStorage()[c].SetLength(128);
      out.GetStorage()[c].SetLength(128);
    }
    data.inputs = &in;
    data.outputs = &out;
    data.sampleCount = 128;
  }
  void Fill(long time) {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 128; ++i) in.GetStorage()[c].GetWriteSamples()[i] = Noise(time + i);
  }

  CFilterBypassManager manager;
  CDynamicAudioStreams in, out;
  FilterProcessData data;
};

}  // namespace

TEST(FilterBypassManager, FadeStep) {
  CGainDelayFilter filter(1, 1, 0, 1.0f);
  Harness h(filter, 64);
  EXPECT_FLOAT_EQ(h.manager.GetStep(), 1.0f / 480.0f);
  CGainDelayFilter slow(1, 1, 2048, 1.0f);
  Harness hs(slow, 64);
  EXPECT_EQ(hs.manager.GetStep(), 1.0f / 2048.0f);  // never shorter than the latency
  EXPECT_EQ(hs.manager.GetLatency(), 2048);
}

// Gain 0.5 and a delay of L: after the fade to bypass the output is the input delayed
// by L exactly; after the fade back (and L more samples) it is the filter's output.
TEST(FilterBypassManager, DryAndWetNullAfterTheFade) {
  for (int latency : {0, 37, 700}) {
    CGainDelayFilter filter(1, 1, latency, 0.5f);
    const int block = 64;
    Harness h(filter, block);
    for (int b = 0; b < 20; ++b) h.Run(Noise);
    const long wetFrom = long(h.output.size());
    h.manager.SetBypass(true);
    EXPECT_TRUE(h.manager.IsFading());
    int blocks = 0;
    while (h.manager.IsFading() && blocks < 1000) {
      h.Run(Noise);
      ++blocks;
    }
    const long dryFrom = long(h.output.size());
    for (int b = 0; b < 20; ++b) h.Run(Noise);
    for (long t = latency; t < wetFrom; ++t)
      ASSERT_EQ(h.output[t], 0.5f * h.input[t - latency]) << latency << " " << t;
    for (long t = dryFrom; t < long(h.output.size()); ++t)
      ASSERT_EQ(h.output[t], h.input[t - latency]) << latency << " " << t;

    h.manager.SetBypass(false);
    while (h.manager.IsFading()) h.Run(Noise);
    const long activeFrom = long(h.output.size()) + latency;
    for (int b = 0; b < 40; ++b) h.Run(Noise);
    for (long t = activeFrom; t < long(h.output.size()); ++t)
      ASSERT_EQ(h.output[t], 0.5f * h.input[t - latency]) << latency << " " << t;
  }
}

// Steady and active, the dry history stays in a window of each delay line that moves back to
// the line's start only when the line is full (a second of room: at 1 kHz every few blocks).
// Switched to bypass at once (no fade time) at every point of that cycle, after the latency
// shrank or grew, the output is the input delayed by the latency, its first samples from that
// history; a latency grown past the history reads silence where the line held nothing.
TEST(FilterBypassManager, InstantBypassAfterLongSteadyRunsReadsTheHistory) {
  struct Case {
    int latency, changed;
  };
  const int block = 128;
  for (auto [latency, changed] : {Case{0, 0}, Case{37, 37}, Case{700, 700}, Case{700, 300}, Case{37, 600}}) {
    for (int switchAt = 12; switchAt < 24; ++switchAt) {
      CGainDelayFilter filter(1, 1, latency, 0.5f);
      Harness h(filter, block, 1, 1, 1000);
      h.manager.SetFadeTime(0);
      for (int b = 0; b < switchAt - 2; ++b) h.Run(Noise);
      const long kept = long(h.input.size()) - (latency + block);  // the oldest input the line keeps
      filter.SetDelay(changed);
      for (int b = 0; b < 2; ++b) h.Run(Noise);
      const long from = long(h.output.size());
      h.manager.SetBypass(true);
      EXPECT_FALSE(h.manager.IsFading());
      for (int b = 0; b < 8; ++b) h.Run(Noise);
      for (long t = from; t < long(h.output.size()); ++t) {
        const long source = t - changed;
        const float dry = source >= kept ? h.input[std::size_t(source)] : 0.0f;
        ASSERT_EQ(h.output[std::size_t(t)], dry) << latency << " " << changed << " " << switchAt << " " << t;
      }
    }
  }
}

// The fade lasts 480 samples at 48 kHz and 10 ms, or the latency when that is longer.
// The output crossfade starts when the ramped input leaves the filter, the latency
// after the switch.
TEST(FilterBypassManager, FadeLength) {
  for (auto [latency, length] : {std::pair{0, 480}, std::pair{2048, 2048}}) {
    CGainDelayFilter filter(1, 1, latency, 0.0f);  // wet is silence: the output is the dry weight
    Harness h(filter, 32);
    for (int b = 0; b < 100; ++b) h.Run(Dc);
    h.manager.SetBypass(true);
    const long start = long(h.output.size());
    while (h.manager.IsFading()) h.Run(Dc);
    for (int b = 0; b < 10; ++b) h.Run(Dc);
    // Dry weight 1 - g^2 rises from 0 while g falls 1 -> 0 in steps of 1/length.
    const long begin = start + latency;
    EXPECT_EQ(h.output[begin], 0.0f);
    long full = begin;
    while (h.output[full] < 1.0f) ++full;
    EXPECT_NEAR(double(full - begin), double(length), 1.0) << latency;
    EXPECT_NEAR(h.output[begin + length / 2], 0.75f, 2e-3f);  // g = 0.5 at mid-fade
  }
}

// The documented mid-fade levels. The processed path gets the input ramped by g as
// well, so a linear filter without latency whose output equals the dry signal sums
// to exactly 1 all through the fade. A processed signal that does not come from the
// input (here a constant the filter adds) is weighted by g: with a dry signal equal
// to it the sum peaks at g = 0.5 with 1.25 (+1.94 dB).
TEST(FilterBypassManager, MidFadeLevels) {
  {
    CGainDelayFilter filter(1, 1, 0, 1.0f);
    Harness h(filter, 64);
    for (int b = 0; b < 10; ++b) h.Run(Dc);
    h.manager.SetBypass(true);
    const long start = long(h.output.size());
    while (h.manager.IsFading()) h.Run(Dc);
    for (long t = start; t < long(h.output.size()); ++t) ASSERT_NEAR(h.output[t], 1.0f, 1e-6f) << t;
  }
  {
    CGainDelayFilter filter(1, 1, 0, 0.0f, 1.0f);
    Harness h(filter, 64);
    for (int b = 0; b < 10; ++b) h.Run(Dc);
    h.manager.SetBypass(true);
    const long start = long(h.output.size());
    while (h.manager.IsFading()) h.Run(Dc);
    float peak = 0.0f;
    for (long t = start; t < long(h.output.size()); ++t) peak = std::max(peak, h.output[t]);
    EXPECT_NEAR(peak, 1.25f, 1e-4f);
    EXPECT_NEAR(20.0 * std::log10(peak), 1.938, 1e-3);
  }
}

// Switching back in the middle of a fade reverses the ramp from the current gain.
TEST(FilterBypassManager, ReversalWithoutJump) {
  for (int latency : {0, 64}) {
    CGainDelayFilter filter(1, 1, latency, 0.5f);
    Harness h(filter, 48);
    for (int b = 0; b < 20; ++b) h.Run(Dc);
    h.manager.SetBypass(true);
    const long start = long(h.output.size());
    for (int b = 0; b < 3; ++b) h.Run(Dc);
    const float gainAtSwitch = h.manager.GetGain();
    h.manager.SetBypass(false);
    EXPECT_TRUE(h.manager.IsFading());
    h.Run(Dc);
    EXPECT_NEAR(h.manager.GetGain(), gainAtSwitch + 48.0f * h.manager.GetStep(), 1e-5f);
    while (h.manager.IsFading()) h.Run(Dc);
    for (int b = 0; b < 10; ++b) h.Run(Dc);
    // y = (1 - g^2) * 1 + g * 0.5 (the wet lags by L but is constant): its slope in g
    // is at most 2, so consecutive samples differ by at most 2 steps.
    const float step = std::fabs(h.manager.GetStep());
    for (long t = start; t + 1 < long(h.output.size()); ++t)
      ASSERT_LE(std::fabs(h.output[t + 1] - h.output[t]), 2.0f * step + 1e-6f) << latency << " " << t;
    EXPECT_FLOAT_EQ(h.output.back(), 0.5f);
  }
}

// A tail of L samples keeps the filter running on silent input until it has sounded;
// then the filter is skipped and the outputs are silent.
TEST(FilterBypassManager, SilentInputTail) {
  CGainDelayFilter filter(1, 1, 100, 1.0f);
  Harness h(filter, 64);
  h.Run([](long t) { return t == 0 ? 1.0f : 0.0f; });
  bool hasOutput = false;
  h.Run(Dc, true, &hasOutput);
  EXPECT_TRUE(hasOutput);
  auto second = h.Run(Dc, true, &hasOutput);
  EXPECT_TRUE(hasOutput);
  EXPECT_EQ(h.output[100], 1.0f);  // the impulse after the delay
  auto third = h.Run(Dc, true, &hasOutput);
  EXPECT_FALSE(hasOutput);
  for (float x : third[0]) EXPECT_EQ(x, 0.0f);

  // While bypassed the filter keeps getting silent-input calls and the bypass state.
  const int calls = filter.silentCalls;
  const int flags = filter.processingFlagCalls;
  for (int b = 0; b < 4; ++b) {
    h.manager.SetBypass(true);
    h.Run(Noise);
  }
  while (h.manager.IsFading()) h.Run(Noise);
  const int before = filter.silentCalls;
  for (int b = 0; b < 5; ++b) {
    h.manager.SetBypass(true);
    h.Run(Noise);
  }
  EXPECT_EQ(filter.silentCalls - before, 5);
  EXPECT_GT(filter.silentCalls, calls);
  EXPECT_GE(filter.processingFlagCalls - flags, 9);
}

TEST(FilterBypassManager, InstantSwitchesWithoutAFade) {
  // Before any audio after Prepare: the switch takes effect at once.
  CGainDelayFilter filter(1, 1, 0, 0.5f);
  Harness h(filter, 16);
  h.manager.SetBypass(true);
  EXPECT_FALSE(h.manager.IsFading());
  h.Run(Dc);
  EXPECT_EQ(h.output[0], 1.0f);
  // Fade time 0: no ramp either.
  h.manager.SetFadeTime(0);
  h.manager.SetBypass(false);
  EXPECT_FALSE(h.manager.IsFading());
  h.Run(Dc);
  EXPECT_EQ(h.output.back(), 0.5f);
}

TEST(FilterBypassManager, MonoInputFeedsEveryOutput) {
  CGainDelayFilter filter(1, 2, 3, 0.5f);
  Harness h(filter, 32, 1, 2);
  h.manager.SetBypass(true);
  h.Run(Noise);
  auto out = h.Run(Noise);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(out[0][std::size_t(i)], h.input[std::size_t(32 + i - 3)]);
    EXPECT_EQ(out[1][std::size_t(i)], out[0][std::size_t(i)]);
  }
}

TEST(FilterBypassManager, LatencyChangeKeepsRecentInput) {
  CGainDelayFilter filter(1, 1, 4, 1.0f);
  Harness h(filter, 16);
  h.manager.SetBypass(true);
  h.Run(Noise);
  EXPECT_EQ(h.output[4], h.input[0]);
  filter.SetDelay(8);
  h.Run(Noise);
  EXPECT_EQ(h.manager.GetLatency(), 8);
  // The line carries the last 8 inputs, so the next block starts with input 8.
  EXPECT_EQ(h.output[16], h.input[8]);
  EXPECT_EQ(h.output[31], h.input[23]);
}

TEST(FilterBypassManager, NoAllocationPerBlock) {
  CGainDelayFilter filter(2, 2, 50, 0.5f);
  StereoBlocks blocks(filter);
  CFilterBypassManager& manager = blocks.manager;
  FilterProcessData& data = blocks.data;
  blocks.Fill(0);
  manager.Process(data);
  TestKit::AllocationScope scope;
  for (int b = 0; b < 200; ++b) {
    manager.SetBypass((b / 5) % 2 == 1);  // switches every 5 blocks, often mid-fade
    data.sampleCount = b % 3 == 0 ? 100 : 128;
    if (b % 4 == 0)
      manager.ProcessSilentInput(data);
    else
      manager.Process(data);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

// A filter's latency may grow between set-ups (a setting the host automates): up to a second
// the blocks that follow allocate nothing, bypassed, fading or active, and the dry signal
// stays aligned with the new latency.
TEST(FilterBypassManager, LatencyGrowingUpToASecondAllocatesNothing) {
  CGainDelayFilter filter(2, 2, 0, 0.5f);
  StereoBlocks blocks(filter);
  CFilterBypassManager& manager = blocks.manager;
  long time = 0;
  auto block = [&] {
    blocks.Fill(time);
    manager.Process(blocks.data);
    time += 128;
  };
  for (int latency : {700, 48000, 100, 47999}) {
    filter.SetDelay(latency);  // the test filter's own line grows here, outside the count
    TestKit::AllocationScope scope;
    for (int b = 0; b < 8; ++b) {
      manager.SetBypass(b % 4 < 2);
      block();
    }
    manager.SetBypass(true);
    for (int b = 0; b * 128 < latency + 2048; ++b) block();
    EXPECT_EQ(scope.Count(), 0u) << latency;
    EXPECT_EQ(manager.GetLatency(), latency);
    // Bypassed and steady: the dry input delayed by the latency.
    for (int i = 0; i < 128; ++i)
      ASSERT_EQ(blocks.out.GetAt(1).GetReadSamples()[i], Noise(time - 128 + i - latency))
          << latency << " " << i;
  }
}

TEST(FilterBypassManager, NoFilterAttached) {
  CFilterBypassManager manager;
  std::vector<float> buffer(8, 3.0f);
  CAudioStream stream(buffer.data(), 8);
  CAudioStreams outputs(1, &stream);
  FilterProcessData data;
  data.outputs = &outputs;
  data.sampleCount = 8;
  manager.Process(data);
  EXPECT_EQ(buffer[0], 3.0f);
  EXPECT_FALSE(manager.ProcessSilentInput(data));
}

TEST(FilterBypassManager, MIDIRoutedAroundWhenAsked) {
  class CRouting : public CGainDelayFilter {
   public:
    CRouting() : CGainDelayFilter(1, 1, 0, 1.0f) {}
    bool GetBypassOption2() const override { return true; }
  } filter;
  Harness h(filter, 16);
  h.manager.SetBypass(true);
  struct Counter : Wexel::Audio::MIDI::IMIDITarget {
    bool SendEvent(const Wexel::Audio::MIDI::IConstMIDIEvent&) override { return ++count, true; }
    bool SendEvents(const Wexel::Audio::MIDI::IConstMIDIEvents& e) override {
      return count += e.GetCount(), true;
    }
    int count = 0;
  } target;
  Wexel::Audio::MIDI::CMIDIEventCollection events(3);
  CDynamicAudioStreams in, out;
  in.SetCount(1);
  out.SetCount(1);
  in.GetStorage()[0].SetLength(16);
  out.GetStorage()[0].SetLength(16);
  FilterProcessData data;
  data.inputs = &in;
  data.outputs = &out;
  data.sampleCount = 16;
  data.inputEvents = &events;
  data.midiOutput = &target;
  h.manager.Process(data);
  EXPECT_EQ(target.count, 3);
}

namespace {

// Mono in, stereo out through a manager, with the input either in its own buffer
// or in output channel 0 (a host processing in place). Bypass goes on at block 10,
// back off in the middle of that fade, on again at block 40 and off at block 80.
std::vector<float> MonoToStereo(int latency, bool inPlace) {
  constexpr int kBlock = 64;
  CGainDelayFilter filter(1, 2, latency, 0.5f);
  FilterSetup setup;
  setup.maxBlockSize = kBlock;
  filter.Setup(48000, setup);
  CFilterBypassManager manager;
  manager.Prepare(&filter, 48000, kBlock);
  manager.SetFadeTime(10);
  filter.Reset();
  std::vector<float> left(kBlock), right(kBlock), own(kBlock);
  CAudioStream outStreams[2] = {CAudioStream(left.data(), kBlock), CAudioStream(right.data(), kBlock)};
  CAudioStream inStream(inPlace ? left.data() : own.data(), kBlock);
  CAudioStreams outputs(2, outStreams), inputs(1, &inStream);
  std::vector<float> result;
  for (int b = 0; b < 120; ++b) {
    if (b == 10 || b == 40) manager.SetBypass(true);
    if (b == 13 || b == 80) manager.SetBypass(false);
    float* in = inPlace ? left.data() : own.data();
    for (int i = 0; i < kBlock; ++i) in[i] = Noise(long(b) * kBlock + i);
    std::fill(right.begin(), right.end(), 9.0f);
    if (!inPlace) std::fill(left.begin(), left.end(), 9.0f);
    FilterProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = kBlock;
    manager.Process(data);
    result.insert(result.end(), left.begin(), left.end());
    result.insert(result.end(), right.begin(), right.end());
  }
  return result;
}

}  // namespace

TEST(FilterBypassManager, InPlaceBuffersGiveTheSameOutput) {
  for (int latency : {0, 37}) {
    const std::vector<float> separate = MonoToStereo(latency, false);
    const std::vector<float> inPlace = MonoToStereo(latency, true);
    ASSERT_EQ(separate.size(), inPlace.size());
    for (std::size_t i = 0; i < separate.size(); ++i)
      ASSERT_EQ(separate[i], inPlace[i]) << "latency " << latency << " sample " << i;
  }
}

// Counts of zero or less change nothing: no output written, no filter call, no
// movement of the fade; silent input with latency runs in every state.
TEST(FilterBypassManager, EmptyAndNegativeCountsAndSilentInput) {
  for (int latency : {0, 64}) {
    CGainDelayFilter filter(1, 1, latency, 0.5f);
    Harness h(filter, 32);
    for (int b = 0; b < 4; ++b) h.Run(Noise);
    std::vector<float> buffer(32, 7.0f);
    CAudioStream stream(buffer.data(), 32);
    CAudioStreams outputs(1, &stream);
    for (int state = 0; state < 3; ++state) {  // active, fading, bypassed
      if (state == 1) h.manager.SetBypass(true);
      if (state == 2)
        while (h.manager.IsFading()) h.Run(Noise);
      for (std::int32_t count : {0, -1, -1000}) {
        std::fill(buffer.begin(), buffer.end(), 7.0f);
        const int blocks = filter.blocks, silent = filter.silentCalls;
        const float gain = h.manager.GetGain();
        FilterProcessData data;
        data.outputs = &outputs;
        data.sampleCount = count;
        h.manager.Process(data);
        h.manager.ProcessSilentInput(data);
        EXPECT_EQ(buffer, std::vector<float>(32, 7.0f)) << latency << " " << state << " " << count;
        EXPECT_EQ(filter.blocks, blocks);
        EXPECT_EQ(filter.silentCalls, silent);
        EXPECT_EQ(h.manager.GetGain(), gain);
      }
      // Silent blocks, with and without input streams, then audio again: the dry
      // line took in zeros, so the input shows up after exactly the latency.
      FilterProcessData data;
      data.outputs = &outputs;
      data.sampleCount = 32;
      for (int b = 0; b < 3; ++b) h.manager.ProcessSilentInput(data);
      for (float x : buffer) ASSERT_TRUE(std::isfinite(x));
      h.Run(Dc, true);
    }
    // Bypassed now: the output is the dry input delayed by the latency.
    const long from = long(h.output.size());
    for (int b = 0; b < 6; ++b) h.Run(Noise);
    for (long t = from + latency; t < long(h.output.size()); ++t)
      ASSERT_EQ(h.output[std::size_t(t)], h.input[std::size_t(t - latency)]) << latency << " " << t;
  }
}

// A filter that only delays: the level of a steady sine stays within 0.5 dB of
// the input's through a fade to bypass and back, at any latency.
TEST(FilterBypassManager, SteadySineKeepsItsLevelThroughBothFades) {
  constexpr double kPi = 3.14159265358979323846;
  auto sine = [](long t) { return float(std::sin(2.0 * kPi * double(t) / 48.0)); };  // 1 kHz
  for (int latency : {0, 1, 100, 480, 1024, 2048, 4000}) {
    CGainDelayFilter filter(1, 1, latency, 1.0f);
    Harness h(filter, 64);
    for (int b = 0; b < 80; ++b) h.Run(sine);
    const long start = long(h.output.size());
    h.manager.SetBypass(true);
    while (h.manager.IsFading()) h.Run(sine);
    for (int b = 0; b < 10; ++b) h.Run(sine);
    h.manager.SetBypass(false);
    while (h.manager.IsFading()) h.Run(sine);
    for (int b = 0; b < 80; ++b) h.Run(sine);
    // RMS over one period (48 samples) against the sine's 1/sqrt(2).
    double worst = 0.0;
    for (long t = start; t + 48 <= long(h.output.size()); t += 8) {
      double sum = 0.0;
      for (long i = t; i < t + 48; ++i) sum += double(h.output[std::size_t(i)]) * h.output[std::size_t(i)];
      const double db = 20.0 * std::log10(std::sqrt(sum / 48.0) * std::sqrt(2.0) + 1e-30);
      if (std::fabs(db) > std::fabs(worst)) worst = db;
    }
    EXPECT_LE(std::fabs(worst), 0.5) << "latency " << latency << ": " << worst << " dB";
  }
}
