// vst2-render: a voice WAV through a VST2 module, loaded by the headless test host as a Linux
// host loads it, the built-in synthesizer playing a held chord, to a 32-bit float WAV. Prints
// the reported latency, the real-time factor and the allocations per block.
//
//   vst2-render <module.so> <voice.wav> <out.wav> [--block N] [--notes 48,55,60]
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
#include "testing/vst2/VST2TestHost.h"

namespace {

// Returns 2, which main passes on as the exit code, so wrong arguments can be told from a failed
// run, which exits with 1.
int Usage() {
  std::fprintf(stderr,
               "usage: vst2-render <module.so> <voice.wav> <out.wav> [--block N] [--notes 48,55,60]\n");
  return 2;
}

// The host index of the parameter with this name, or -1.
int FindParameter(VST2TestHost::CPlugin& plugin, const char* name) {
  // Asks the effect for each parameter's name in index order, so the first match wins when a name
  // occurs twice.
  for (int i = 0; i < plugin.Effect()->numParams; ++i)
    if (plugin.Text(Wexel::Vst2::effGetParamName, i) == name) return i;
  return -1;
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
  // An empty voice is refused here, so the loop below runs at least once and its last block has at
  // least one frame, which keeps n - 1 from going negative.
  if (!TestKit::ReadWav(argv[2], voice, rate) || voice.empty()) {
    std::fprintf(stderr, "vst2-render: %s: not a readable 16-bit or float WAV file\n", argv[2]);
    return 1;
  }
  std::string error;
  auto module = VST2TestHost::CModule::Load(argv[1], error);
  if (!module) {
    std::fprintf(stderr, "vst2-render: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // The plugin comes from the module's code, so it must go first. Locals are destroyed in reverse
  // order, which ensures this on the early returns too.
  auto plugin = VST2TestHost::CPlugin::Create(*module);
  if (!plugin) {
    std::fprintf(stderr, "vst2-render: %s gives no effect\n", argv[1]);
    return 1;
  }
  // The chord comes as MIDI: the keyboard mode that plays MIDI notes.
  const int keyboardMode = FindParameter(*plugin, "KEYBOARD MODE");
  // VST2 parameters run from 0 to 1, so this picks the top of the range. A module without the
  // parameter is still rendered, with its mode left alone.
  if (keyboardMode >= 0) plugin->SetParameter(keyboardMode, 1.0f);
  plugin->Start(float(rate), block);
  const int inputs = plugin->Effect()->numInputs;
  const std::int64_t length = std::int64_t(voice.size());
  std::vector<float> outL(voice.size()), outR(voice.size());
  // One buffer for each input the effect declares, however many there are; every one of them
  // receives the same voice.
  std::vector<std::vector<float>> in(static_cast<std::size_t>(inputs),
                                     std::vector<float>(static_cast<std::size_t>(block)));
  std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<std::size_t>(block)));
  std::vector<VST2TestHost::MidiMessage> on, off;
  for (int note : notes) {
    // Note-ons keep frame 0 because they go out with the first block. The note-offs' frame is only
    // a placeholder until the last block's length is known.
    on.push_back({0, {0x90, std::uint8_t(note), 100}});
    off.push_back({0, {0x80, std::uint8_t(note), 0}});
  }
  std::size_t allocations = 0, blocks = 0;
  double seconds = 0;
  for (std::int64_t at = 0; at < length; at += block) {
    const int n = int(std::min<std::int64_t>(block, length - at));
    for (auto& channel : in) std::copy_n(voice.begin() + at, n, channel.begin());
    if (at == 0) plugin->SendMidi(on);
    // True only for the last block. With 1000 samples and blocks of 512 it starts at 512 with n =
    // 488, so the note-offs land on frame 487, sample 999 of the file. A voice that fits in one
    // block gets both lists there, note-ons first.
    if (at + n >= length) {
      for (auto& message : off) message.deltaFrames = n - 1;
      plugin->SendMidi(off);
    }
    TestKit::AllocationScope scope;
    const auto start = std::chrono::steady_clock::now();
    plugin->Process(in, out, n);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += scope.Count();
    ++blocks;
    // Only n frames are taken, since after a short last block the rest of the buffer does not
    // belong to it. The copy is made after the clock and the count are read.
    std::copy_n(out[0].begin(), n, outL.begin() + at);
    std::copy_n(out[1].begin(), n, outR.begin() + at);
  }
  // The latency is read while the plugin still exists, because reset() destroys it and Effect()
  // could not be asked afterwards.
  const int latency = plugin->Effect()->initialDelay;
  plugin.reset();
  const Wexel::Audio::CWavChannel channels[2] = {{outL.data()}, {outR.data()}};
  if (!Wexel::Audio::WriteWavFile(argv[3], rate, channels, 2, length)) {
    std::fprintf(stderr, "vst2-render: cannot write %s\n", argv[3]);
    return 1;
  }
  const double audioSeconds = double(length) / rate;
  std::printf("wrote %s through the VST2 module: %.2f s at %d Hz, blocks of %d, %zu notes\n", argv[3],
              audioSeconds, rate, block, notes.size());
  std::printf("latency_samples=%d x_realtime=%.1f allocs_per_block=%.3f\n", latency,
              seconds > 0 ? audioSeconds / seconds : 0.0,
              blocks ? double(allocations) / double(blocks) : 0.0);
  return 0;
}
