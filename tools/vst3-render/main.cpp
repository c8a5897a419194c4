// vst3-render: a voice WAV through the VST3 bundle, loaded by the headless test host as a
// Linux host loads it, the built-in synthesizer playing a held chord, to a 32-bit float WAV.
// Prints the reported latency, the real-time factor and the allocations per block.
//
//   vst3-render <bundle.vst3> <voice.wav> <out.wav> [--block N] [--notes 48,55,60]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/WavFileWriter.h"
#include "testing/AllocCounter.h"
#include "testing/EnvelopeTracking.h"
#include "testing/RenderOptions.h"
#include "testing/vst3/VST3TestHost.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vst3-render <bundle.vst3> <voice.wav> <out.wav> [--block N] [--notes 48,55,60]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  TestKit::RenderOptions options;
  if (!TestKit::ParseRenderOptions(argc, argv, 4, false, options)) return Usage();
  const int block = options.block;
  const std::vector<int>& notes = options.notes;

  std::vector<float> voice;
  int rate = 0;
  if (!TestKit::ReadWav(argv[2], voice, rate) || voice.empty()) {
    std::fprintf(stderr, "vst3-render: %s: not a readable 16-bit or float WAV file\n", argv[2]);
    return 1;
  }
  std::string error;
  auto module = VST3TestHost::CModule::Load(argv[1], error);
  if (!module) {
    std::fprintf(stderr, "vst3-render: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  Steinberg::IPluginFactory* factory = module->GetFactory();
  auto plugin = VST3TestHost::CPlugin::Create(factory, error);
  if (!plugin || !plugin->Start(rate, block)) {
    std::fprintf(stderr, "vst3-render: %s\n",
                 plugin ? "the plug-in does not start at this rate" : error.c_str());
    if (factory) factory->release();
    return 1;
  }

  const std::int64_t length = std::int64_t(voice.size());
  std::vector<float> outL(voice.size()), outR(voice.size());
  std::vector<float> in(static_cast<std::size_t>(block));
  VST3TestHost::CEventList events;
  // The chord comes as MIDI: the keyboard mode that plays MIDI notes.
  VST3TestHost::CParameterChanges keyboard;
  const long long keyboardMode = plugin->FindParameter("KEYBOARD MODE");
  if (keyboardMode >= 0) keyboard.Add(Steinberg::Vst::ParamID(keyboardMode), 0, 1.0);
  std::size_t allocations = 0, blocks = 0;
  double seconds = 0;
  for (std::int64_t at = 0; at < length; at += block) {
    const int n = int(std::min<std::int64_t>(block, length - at));
    std::copy_n(voice.begin() + at, n, in.begin());
    events.Clear();
    for (int note : notes) {
      if (at == 0) events.NoteOn(0, 0, note, 100.0f / 127.0f);
      if (at + n >= length) events.NoteOff(n - 1, 0, note);
    }
    const float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {outL.data() + at, outR.data() + at};
    TestKit::AllocationScope scope;
    const auto start = std::chrono::steady_clock::now();
    plugin->Process(ins, 2, outs, 2, n, at == 0 ? &keyboard : nullptr, &events);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += scope.Count();
    ++blocks;
  }
  const unsigned latency = plugin->Processor()->getLatencySamples();
  plugin.reset();
  factory->release();

  const Wexel::Audio::CWavChannel channels[2] = {{outL.data()}, {outR.data()}};
  if (!Wexel::Audio::WriteWavFile(argv[3], rate, channels, 2, length)) {
    std::fprintf(stderr, "vst3-render: cannot write %s\n", argv[3]);
    return 1;
  }
  const double audioSeconds = double(length) / rate;
  std::printf("wrote %s through the VST3 bundle: %.2f s at %d Hz, blocks of %d, %zu notes\n", argv[3],
              audioSeconds, rate, block, notes.size());
  std::printf("latency_samples=%u x_realtime=%.1f allocs_per_block=%.3f\n", latency,
              seconds > 0 ? audioSeconds / seconds : 0.0,
              blocks ? double(allocations) / double(blocks) : 0.0);
  return 0;
}
