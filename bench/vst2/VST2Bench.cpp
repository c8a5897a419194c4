// The stereo VST2 module through the headless host (every block through the effect, the core
// and the bypass manager) beside the filter alone, at 48 kHz with an 8-note chord; what a host's
// scan and a new instance cost; and what our own host adds per block around a Debian plug-in
// against calling that plug-in directly.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "bench/support/FilterBench.h"
#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "product/filter/VocoderFilter.h"
#include "testing/Bench.h"
#include "testing/FilterBlock.h"
#include "testing/vst2/VST2TestHost.h"

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

using FilterBench::kChord;
using FilterBench::kRate;
using FilterBench::Voice;
constexpr int kKeyboardMode = 10;  // 1: MIDI notes play the synthesizer
constexpr const char* kEqualiser = "/usr/lib/vst/3BandEQ-vst.so";

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Makes its own instance for each block size and destroys it on return, so the module passed in
// must outlive the call. A case that is not selected returns before anything is created.
void Module(VST2TestHost::CModule& module, int block) {
  const std::string name = "vst2_module_block" + std::to_string(block);
  if (!Bench::Selected(name)) return;
  auto plugin = VST2TestHost::CPlugin::Create(module);
  if (!plugin) {
    std::fprintf(stderr, "bench_vst2: the module gives no effect\n");
    return;
  }
  // Set before Start and before the notes are sent, so that the chord meets the synthesizer from
  // the first block on.
  plugin->SetParameter(kKeyboardMode, 1.0f);
  plugin->Start(float(kRate), block);
  std::vector<VST2TestHost::MidiMessage> chord;
  // 0x90 is a note-on on the first MIDI channel, and velocity 102 of 127 is about 0.8. No note-off
  // follows, so the chord is held through the measurement.
  for (int note : kChord) chord.push_back({0, {0x90, std::uint8_t(note), 102}});
  plugin->SendMidi(chord);
  const std::vector<float> voice = Voice();
  std::vector<std::vector<float>> in(2, std::vector<float>(std::size_t(block))), out(in);
  // One unmeasured block of silence goes through after the chord is sent, which keeps the first
  // block's extra work out of the figures.
  plugin->Process(in, out, block);
  // TimeVoice is given in[0] alone to fill, so the callback copies it to the second channel before
  // processing. That copy is part of the callback's work.
  const Bench::BlockFigures figures = FilterBench::TimeVoice(voice, in[0].data(), block, [&] {
    std::copy_n(in[0].begin(), block, in[1].begin());
    plugin->Process(in, out, block);
    Bench::Keep(out[0][0]);
  });
  Bench::Line(name).Add("block", double(block)).Add(figures);
}

// A host's scan: load, entry, close, unload; then a new instance to its first block.
void Scan() {
  if (!Bench::Selected("vst2_scan")) return;
  // Both start above any real time, so the first round replaces them and std::min then keeps the
  // quickest one; an interrupted round can only be slower.
  double scanMs = 1e300, firstBlockMs = 1e300;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    auto module = VST2TestHost::CModule::Load(VST2_BENCH_MODULE, error);
    if (!module) {
      std::fprintf(stderr, "bench_vst2: %s\n", error.c_str());
      return;
    }
    // The instance goes before the module is released, since the code that destroys it lives in
    // that module.
    VST2TestHost::CPlugin::Create(*module).reset();
    module.reset();
    scanMs = std::min(scanMs, MillisecondsSince(start));
  }
  std::string error;
  auto module = VST2TestHost::CModule::Load(VST2_BENCH_MODULE, error);
  for (int round = 0; round < 3 && module; ++round) {
    // The module is already loaded here, so this time covers creation, start, the buffers and one
    // block of 256 samples, but no loading.
    const auto start = std::chrono::steady_clock::now();
    auto plugin = VST2TestHost::CPlugin::Create(*module);
    plugin->Start(float(kRate), 256);
    std::vector<std::vector<float>> in(2, std::vector<float>(256, 0.1f)), out(in);
    plugin->Process(in, out, 256);
    firstBlockMs = std::min(firstBlockMs, MillisecondsSince(start));
  }
  Bench::Line("vst2_scan").Add("scan_ms", scanMs).Add("instance_to_first_block_ms", firstBlockMs);
}

// Our host's processor around the equaliser against its processReplacing called directly.
void HostOverhead(int block) {
  const std::string name = "vst2_host_overhead_block" + std::to_string(block);
  if (!Bench::Selected(name)) return;
  std::string error;
  auto hosted = Wexel::Audio::VSTHost::CVSTPluginAdapter::Create(kEqualiser, 0, &error);
  auto module = VST2TestHost::CModule::Load(kEqualiser, error);
  auto direct = module ? VST2TestHost::CPlugin::Create(*module) : nullptr;
  // An equaliser that cannot be loaded is a skip and not a failure: the message goes to stdout and
  // main still returns 0.
  if (!hosted || !direct) {
    std::printf("bench_vst2: %s not usable, %s skipped\n", kEqualiser, name.c_str());
    return;
  }
  FilterSetup setup;
  setup.maxBlockSize = block;
  setup.inputChannels = setup.outputChannels = 2;
  hosted->GetAudioProcessor().Setup(kRate, setup);
  direct->Start(float(kRate), block);
  const std::vector<float> voice = Voice();
  std::vector<std::vector<float>> in(2, std::vector<float>(std::size_t(block))), out(in);
  // The streams point into the same vectors that direct->Process is given, so both paths work on
  // the same memory. The vectors must not be resized from here on.
  CAudioStream ins[2] = {CAudioStream(in[0].data(), block), CAudioStream(in[1].data(), block)};
  CAudioStream outs[2] = {CAudioStream(out[0].data(), block), CAudioStream(out[1].data(), block)};
  CAudioStreams inputs(2, ins), outputs(2, outs);
  FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.sampleCount = block;
  // Whole blocks only: 1000 samples in blocks of 64 would give 15 blocks and leave 40 samples
  // unused. The voice must hold at least one block, since feed takes b modulo this count.
  const std::size_t blocks = voice.size() / std::size_t(block);
  const auto feed = [&](std::size_t b) {
    std::copy_n(voice.begin() + long((b % blocks) * std::size_t(block)), block, in[0].begin());
    std::copy_n(in[0].begin(), block, in[1].begin());
  };
  // Each timer gets the duration of a block in seconds, for example 256 / 48000, about 5.33 ms, as
  // the budget its figures relate to.
  Bench::BlockTimer hostedTimer(block / kRate), directTimer(block / kRate);
  const Bench::BlockFigures viaHost = hostedTimer.Run(
      blocks,
      [&](std::size_t b) {
        // The copying is done inside both callbacks, so it weighs the same on the hosted and the
        // direct figure.
        feed(b);
        hosted->GetAudioProcessor().Process(data);
        Bench::Keep(out[0][0]);
      },
      0.5);
  const Bench::BlockFigures called = directTimer.Run(
      blocks,
      [&](std::size_t b) {
        feed(b);
        direct->Process(in, out, block);
        Bench::Keep(out[0][0]);
      },
      0.5);
  // The ratio is direct speed over hosted speed: 200 times real time direct and 160 hosted give
  // 1.25, so a block takes a quarter longer through our host.
  Bench::Line(name)
      .Add("block", double(block))
      .Add("x_realtime", viaHost.xRealtime)
      .Add("direct_x_realtime", called.xRealtime)
      .Add("ratio", called.xRealtime > 0 ? called.xRealtime / viaHost.xRealtime : 0.0)
      .Add("allocs", viaHost.allocs);
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected).
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  std::string error;
  auto module = VST2TestHost::CModule::Load(VST2_BENCH_MODULE, error);
  if (!module) {
    std::fprintf(stderr, "bench_vst2: %s\n", error.c_str());
    return 1;
  }
  for (int block : {64, 256}) {
    Module(*module, block);
    FilterBench::FilterAlone("vst2_filter_alone_block" + std::to_string(block), block);
  }
  Scan();
  for (int block : {64, 256}) HostOverhead(block);
  return 0;
}
