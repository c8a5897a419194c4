// One impulse-response capture of a long Debian reverb at 48 kHz with 512-sample blocks: the
// whole offline render (warm-up, impulse, tail until a second of silence) and the file.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "plugin-host/ImpulseCapture.h"
#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "testing/Bench.h"

namespace {

constexpr const char* kHall = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// A plugin that is not installed or does not load gives a message and no figure, and the program
// still ends with 0.
void Hall() {
  if (!Bench::Selected("ir_capture_hall")) return;
  if (!std::filesystem::exists(kHall)) {
    std::fprintf(stderr, "bench_ir_capture: %s is not installed\n", kHall);
    return;
  }
  std::string error;
  auto plugin = Wexel::Audio::VSTHost::CVSTPluginAdapter::Create(kHall, 0, &error);
  if (!plugin) {
    std::fprintf(stderr, "bench_ir_capture: %s\n", error.c_str());
    return;
  }
  Wexel::Audio::DSP::FilterSetup setup;
  // The processor must be set up for the same block size and rate that the capture is then given.
  setup.maxBlockSize = kBlock;
  plugin->GetAudioProcessor().Setup(kRate, setup);
  const std::string file =
      (std::filesystem::temp_directory_path() / ("ir_capture_" + std::to_string(::getpid()) + ".wav"))
          .string();
  std::int64_t blocks = 0;
  bool written = false;
  // Timed once only: a second run would start from the state the first left in the plugin.
  const double seconds = Bench::TimeOnce([&] {
    written = Wexel::Audio::PluginHost::CaptureImpulseResponse(plugin->GetAudioProcessor(), kRate, kBlock,
                                                               file, &blocks);
  });
  // Takes off 44 bytes of header and counts 8 bytes a frame: 384,044 bytes are 48,000 frames, or 1
  // s. The size is asked only after a successful capture, as file_size throws on a missing file.
  const double frames = written ? double(std::filesystem::file_size(file) - 44) / 8.0 : 0.0;
  std::filesystem::remove(file);
  // 1,875 blocks of 512 are 960,000 frames, or 20 s at 48 kHz.
  const double audio = double(blocks) * kBlock / kRate;
  Bench::Line("ir_capture_hall")
      .Add("ms", seconds * 1000.0)
      .Add("x_realtime", seconds > 0 ? audio / seconds : 0.0)
      .Add("rendered_s", audio)
      .Add("captured_s", frames / kRate);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  Hall();
  return 0;
}
