// The bundle's editor in a host-style X window: the time from the host's first question (the
// size, which loads the default skin) to the first picture painted in its window, the same after
// removing and attaching it again (the loaded skin is kept), and the block cost through the
// bundle with the editor open (its window served on this thread while the blocks run on another)
// and closed. Needs an X server; without one nothing is measured.

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/FilterBench.h"
#include "testing/Bench.h"
#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestHost.h"
#include "testing/vst3/VST3TestWindow.h"

namespace {

constexpr int kBlock = 256;
constexpr std::uint32_t kHostGrey = 0x404040;

double MillisecondsSince(Bench::Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Bench::Clock::now() - start).count();
}

// Rounds of the frame's run loop until the window's last pixel is the editor's; false after 3 s.
bool PumpUntilPainted(VST3TestHost::CPlugFrame& frame, VST3TestHost::CHostWindow& host, int width,
                      int height) {
  for (int round = 0; round < 3000; ++round) {
    frame.Poll(1);
    const std::vector<std::uint32_t> pixels = host.Pixels(width, height);
    if (!pixels.empty() && pixels.back() != kHostGrey) return true;
  }
  return false;
}

// Blocks of the voice through the plug-in on a thread of their own while serve() runs here.
Bench::BlockFigures Blocks(VST3TestHost::CPlugin& plugin, const std::function<void()>& serve) {
  const std::vector<float> voice = FilterBench::Voice();
  std::vector<float> left(kBlock), outL(kBlock), outR(kBlock);
  const float* ins[2] = {left.data(), left.data()};
  float* outs[2] = {outL.data(), outR.data()};
  const std::size_t blocks = voice.size() / kBlock;
  std::atomic<bool> done{false};
  Bench::BlockFigures figures;
  std::thread audio([&] {
    Bench::BlockTimer timer(kBlock / FilterBench::kRate);
    figures = timer.Run(
        blocks,
        [&](std::size_t b) {
          std::copy_n(voice.begin() + long((b % blocks) * kBlock), kBlock, left.begin());
          plugin.Process(ins, 2, outs, 2, kBlock);
          Bench::Keep(outL[0]);
        },
        0.5);
    done = true;
  });
  while (!done) serve();
  audio.join();
  return figures;
}

void Editor(Steinberg::IPluginFactory* factory) {
  std::string error;
  auto plugin = VST3TestHost::CPlugin::Create(factory, error);
  if (!plugin || !plugin->Start(FilterBench::kRate, kBlock)) {
    std::fprintf(stderr, "bench_editor: %s\n", plugin ? "the plug-in does not start" : error.c_str());
    return;
  }
  // Before the view exists: nothing of the editor runs.
  if (Bench::Selected("editor_closed_block256")) {
    const Bench::BlockFigures closed =
        Blocks(*plugin, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    Bench::Line("editor_closed_block256").Add("block", double(kBlock)).Add(closed);
  }
  Steinberg::IPlugView* view = plugin->Controller()->createView(Steinberg::Vst::ViewType::kEditor);
  if (!view) return;
  auto* frame = new VST3TestHost::CPlugFrame();
  view->setFrame(frame);
  // The open time counts from the host's first question, the size, which loads the skin.
  auto start = Bench::Clock::now();
  Steinberg::ViewRect size;
  view->getSize(&size);
  const int width = size.getWidth(), height = size.getHeight();
  {
    VST3TestHost::CHostWindow host(width, height);
    auto* parent = reinterpret_cast<void*>(host.Id());
    const bool opened =
        view->attached(parent, Steinberg::kPlatformTypeX11EmbedWindowID) == Steinberg::kResultOk &&
        PumpUntilPainted(*frame, host, width, height);
    const double openMs = MillisecondsSince(start);
    if (opened) {
      view->removed();
      start = Bench::Clock::now();
      const bool reopened =
          view->attached(parent, Steinberg::kPlatformTypeX11EmbedWindowID) == Steinberg::kResultOk &&
          PumpUntilPainted(*frame, host, width, height);
      Bench::Line("editor_open")
          .Add("open_ms", openMs)
          .Add("reopen_ms", reopened ? MillisecondsSince(start) : -1.0);
      if (Bench::Selected("editor_open_block256")) {
        const Bench::BlockFigures open = Blocks(*plugin, [&] { frame->Poll(5); });
        Bench::Line("editor_open_block256").Add("block", double(kBlock)).Add(open);
      }
      view->removed();
    } else {
      std::fprintf(stderr, "bench_editor: the editor did not open\n");
    }
  }
  view->setFrame(nullptr);
  view->release();
  frame->release();
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected).
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  if (Display* display = XOpenDisplay(nullptr)) {
    XCloseDisplay(display);
  } else {
    std::printf("BENCH name=editor_open skipped=1 reason=no_X_server\n");
    return 0;
  }
  std::string error;
  auto module = VST3TestHost::CModule::Load(VST3_BENCH_BUNDLE, error);
  if (!module) {
    std::fprintf(stderr, "bench_editor: %s\n", error.c_str());
    return 1;
  }
  Steinberg::IPluginFactory* factory = module->GetFactory();
  Editor(factory);
  if (factory) factory->release();
  return 0;
}
