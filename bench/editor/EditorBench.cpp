// The bundle's editor in a host-style X window: the time from the host's first question (the
// size, which loads the default skin) to the first picture painted in its window, the same after
// removing and attaching it again (the loaded skin is kept), and the block cost through the
// bundle with the editor open (its window served on this thread while the blocks run on another)
// and closed; the memory one more instance with its editor open takes; and the CPU an open
// editor takes beside the audio while the voice plays in real time and its meters move (also
// with the chord held in "MIDI" mode, and with a knob dragged at 100 motion events a second); what
// the process keeps over twenty windows opened and closed in new views, and over twelve round
// trips of the display scale to 2 and back (each a skin reload). Needs an X server; without one
// nothing is measured.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/FilterBench.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "testing/AllocCounter.h"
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

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The editor served as a host serves it while the voice plays through the plug-in in real time
// on a thread of its own: what the process spends beside that thread, per cent of one core, and
// whether the window's pixels moved (the meters) meanwhile; apart, the share of the thread that
// serves the editor. With chord, MIDI notes play the synthesizer ("KEYBOARD MODE" "MIDI") and
// the chord sounds throughout, so that the output meter and the on-screen keyboard move too.
// A user dragging a knob: from a connection of its own, the pointer pressed on the point (x, y)
// of the window moves up and down by a few pixels at 100 motion events a second until stop.
// seconds: the CPU this stand-in for the user and the X server takes, which is not the editor's.
void DragKnob(unsigned long window, int x, int y, const std::atomic<bool>& stop, double& seconds) {
  const double start = Bench::ThreadSeconds();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XFlush(display);
  auto next = std::chrono::steady_clock::now();
  for (int k = 0; !stop; ++k) {
    const int offset = (k / 40) % 2 == 0 ? -(k % 40) : (k % 40) - 40;  // 40 pixels up, then back
    XTestFakeMotionEvent(display, -1, rootX, rootY + offset, CurrentTime);
    XFlush(display);
    next += std::chrono::milliseconds(10);
    std::this_thread::sleep_until(next);
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XCloseDisplay(display);
  seconds = Bench::ThreadSeconds() - start;
}

void Idle(VST3TestHost::CPlugin& plugin, VST3TestHost::CPlugFrame& frame, VST3TestHost::CHostWindow& host,
          int width, int height, const std::string& name, bool chord = false, bool drag = false) {
  constexpr auto kDuration = std::chrono::seconds(3);
  const std::vector<float> voice = FilterBench::Voice();
  std::vector<float> left(kBlock), outL(kBlock), outR(kBlock);
  const float* ins[2] = {left.data(), left.data()};
  float* outs[2] = {outL.data(), outR.data()};
  const std::size_t blocks = voice.size() / kBlock;
  const auto period = std::chrono::duration<double>(kBlock / FilterBench::kRate);
  const std::vector<std::uint32_t> before = host.Pixels(width, height);
  double audioSeconds = 0;
  const double processStart = ProcessSeconds();
  const auto wallStart = Bench::Clock::now();
  VST3TestHost::CEventList notes;
  VST3TestHost::CParameterChanges keyboard;
  if (chord) {
    for (int note : FilterBench::kChord) notes.NoteOn(0, 0, note, 0.8f);
    keyboard.Add(Steinberg::Vst::ParamID(plugin.FindParameter("KEYBOARD MODE")), 0, 1.0);
  }
  std::thread audio([&] {
    const double threadStart = Bench::ThreadSeconds();
    auto next = std::chrono::steady_clock::now();
    for (std::size_t b = 0; std::chrono::steady_clock::now() - wallStart < kDuration; ++b) {
      std::copy_n(voice.begin() + long((b % blocks) * kBlock), kBlock, left.begin());
      if (chord && b == 0)
        plugin.Process(ins, 2, outs, 2, kBlock, &keyboard, &notes);
      else
        plugin.Process(ins, 2, outs, 2, kBlock);
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
      std::this_thread::sleep_until(next);
    }
    audioSeconds = Bench::ThreadSeconds() - threadStart;
  });
  // The INPUT LEVEL knob of the default skin, at a twelfth of the width and a quarter of the height.
  std::atomic<bool> stop{false};
  plugin.Handler().ClearCalls();
  std::thread user;
  double userSeconds = 0;
  if (drag)
    user = std::thread([&] { DragKnob(host.Id(), width * 57 / 720, height * 127 / 480, stop, userSeconds); });
  const double uiStart = Bench::ThreadSeconds();
  frame.RunFor(std::chrono::duration_cast<std::chrono::milliseconds>(kDuration));
  const double uiSeconds = Bench::ThreadSeconds() - uiStart;
  stop = true;
  if (user.joinable()) user.join();
  audio.join();
  const double wall = MillisecondsSince(wallStart) / 1000.0;
  const double editorSeconds = ProcessSeconds() - processStart - audioSeconds - userSeconds;
  // The values the drag sent the host: it really turned the knob.
  const auto calls = plugin.Handler().Calls();
  const auto edits = std::count_if(calls.begin(), calls.end(), [](const auto& call) {
    return call.kind == VST3TestHost::CComponentHandler::kPerform;
  });
  // The rest: the plug-in's own threads beside the host's two and the user's (its timers, its
  // preparations).
  Bench::Line(name)
      .Add("cpu_pct", 100.0 * editorSeconds / wall)
      .Add("ui_thread_pct", 100.0 * uiSeconds / wall)
      .Add("other_threads_pct", 100.0 * (editorSeconds - uiSeconds) / wall)
      .Add("audio_cpu_pct", 100.0 * audioSeconds / wall)
      .Add("user_thread_pct", 100.0 * userSeconds / wall)
      .Add("seconds", wall)
      .Add("moved", host.Pixels(width, height) != before ? 1.0 : 0.0)
      .Add("host_edits", double(edits));
}

// One instance as a host makes it and opens its editor in a window of its own.
struct EditorInstance {
  std::unique_ptr<VST3TestHost::CPlugin> plugin;
  Steinberg::IPlugView* view = nullptr;
  VST3TestHost::CPlugFrame* frame = nullptr;
  std::unique_ptr<VST3TestHost::CHostWindow> host;
  bool open = false;

  ~EditorInstance() {
    if (view) {
      if (open) view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    if (frame) frame->release();
  }
  // The host's window comes first: its own connection is the host's memory, not the plug-in's.
  void MakeWindow() { host = std::make_unique<VST3TestHost::CHostWindow>(720, 600); }
  bool Open(Steinberg::IPluginFactory* factory) {
    std::string error;
    plugin = VST3TestHost::CPlugin::Create(factory, error);
    if (!plugin || !plugin->Start(FilterBench::kRate, kBlock)) return false;
    view = plugin->Controller()->createView(Steinberg::Vst::ViewType::kEditor);
    if (!view) return false;
    frame = new VST3TestHost::CPlugFrame();
    view->setFrame(frame);
    Steinberg::ViewRect size;
    view->getSize(&size);
    open = view->attached(reinterpret_cast<void*>(host->Id()), Steinberg::kPlatformTypeX11EmbedWindowID) ==
           Steinberg::kResultOk;
    return open && PumpUntilPainted(*frame, *host, std::min(720, size.getWidth()), size.getHeight());
  }
};

// The resident memory and live heap of the first and of one more instance with its editor open
// and painted. Run before any other instance of the process, so that the first is the first.
void InstancesWithEditor(Steinberg::IPluginFactory* factory) {
  if (!Bench::Selected("editor_instance")) return;
  EditorInstance instances[2];
  double residentMB[2] = {0, 0}, heapMB[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    instances[k].MakeWindow();
    const double resident = Bench::ResidentMb();
    const long long heap = TestKit::LiveHeapBytes();
    if (!instances[k].Open(factory)) {
      std::fprintf(stderr, "bench_editor: an instance's editor did not open\n");
      return;
    }
    residentMB[k] = Bench::ResidentMb() - resident;
    heapMB[k] = double(TestKit::LiveHeapBytes() - heap) / (1024.0 * 1024.0);
  }
  Bench::Line("editor_instance")
      .Add("rss_first_mb", residentMB[0])
      .Add("rss_next_mb", residentMB[1])
      .Add("heap_first_mb", heapMB[0])
      .Add("heap_next_mb", heapMB[1]);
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
          .Add("width", double(width))
          .Add("height", double(height))
          .Add("open_ms", openMs)
          .Add("reopen_ms", reopened ? MillisecondsSince(start) : -1.0);
      if (Bench::Selected("editor_idle")) Idle(*plugin, *frame, host, width, height, "editor_idle");
      if (Bench::Selected("editor_idle_chord"))
        Idle(*plugin, *frame, host, width, height, "editor_idle_chord", true);
      if (Bench::Selected("editor_knob_drag_chord"))
        Idle(*plugin, *frame, host, width, height, "editor_knob_drag_chord", true, true);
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

// Bytes the process's allocator holds, malloc's too (cairo's surfaces): what a leak grows.
double HeldHeapKb() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / 1024.0;
}

// The scale a view's editor is drawn at, as a host gives it.
void SetViewScale(Steinberg::IPlugView* view, float scale) {
  Steinberg::IPlugViewContentScaleSupport* scaling = nullptr;
  if (view->queryInterface(Steinberg::IPlugViewContentScaleSupport::iid,
                           reinterpret_cast<void**>(&scaling)) != Steinberg::kResultOk)
    return;
  scaling->setContentScaleFactor(scale);
  scaling->release();
}

// One window of the editor as most hosts open it: a new view and frame, the size asked, a new
// window of that size, attached and painted; then removed and released.
bool OpenAndCloseOnce(VST3TestHost::CPlugin& plugin) {
  Steinberg::IPlugView* view = plugin.Controller()->createView(Steinberg::Vst::ViewType::kEditor);
  if (!view) return false;
  auto* frame = new VST3TestHost::CPlugFrame();
  view->setFrame(frame);
  Steinberg::ViewRect size;
  view->getSize(&size);
  bool painted = false;
  {
    VST3TestHost::CHostWindow host(size.getWidth(), size.getHeight());
    painted = view->attached(reinterpret_cast<void*>(host.Id()), Steinberg::kPlatformTypeX11EmbedWindowID) ==
                  Steinberg::kResultOk &&
              PumpUntilPainted(*frame, host, size.getWidth(), size.getHeight());
    view->removed();
  }
  view->setFrame(nullptr);
  view->release();
  frame->release();
  return painted;
}

// What twenty windows in new views and twelve scale round trips leave behind: resident memory
// and held heap per cycle, from the first cycle done (caches filled) to the last.
void Cycles(Steinberg::IPluginFactory* factory) {
  if (!Bench::Selected("editor_cycles")) return;
  std::string error;
  auto plugin = VST3TestHost::CPlugin::Create(factory, error);
  if (!plugin || !plugin->Start(FilterBench::kRate, kBlock) || !OpenAndCloseOnce(*plugin)) return;
  constexpr int kCycles = 20, kTrips = 12;
  double rss = Bench::ResidentMb(), heap = HeldHeapKb();
  for (int cycle = 1; cycle < kCycles; ++cycle)
    if (!OpenAndCloseOnce(*plugin)) return;
  Bench::Line("editor_cycles")
      .Add("cycles", double(kCycles - 1))
      .Add("rss_kb_per_cycle", (Bench::ResidentMb() - rss) * 1024.0 / (kCycles - 1))
      .Add("heap_kb_per_cycle", (HeldHeapKb() - heap) / (kCycles - 1));

  Steinberg::IPlugView* view = plugin->Controller()->createView(Steinberg::Vst::ViewType::kEditor);
  if (!view) return;
  auto* frame = new VST3TestHost::CPlugFrame();
  view->setFrame(frame);
  Steinberg::ViewRect size;
  view->getSize(&size);
  if (VST3TestHost::CHostWindow host(2 * size.getWidth(), 2 * size.getHeight());
      !host.OnScreen(2 * size.getWidth(), 2 * size.getHeight())) {
    // The window at a scale of 2 cannot be read back whole: nothing to wait for its painting by.
    Bench::Line("editor_scale_trips").Add("skipped", 1.0).Add("reason", "screen_too_small");
  } else {
    view->attached(reinterpret_cast<void*>(host.Id()), Steinberg::kPlatformTypeX11EmbedWindowID);
    const auto trip = [&] {
      for (const float scale : {2.0f, 1.0f}) {
        const std::size_t asked = frame->Resizes().size();
        SetViewScale(view, scale);
        for (int round = 0; round < 3000 && frame->Resizes().size() == asked; ++round) frame->Poll(1);
        const Steinberg::ViewRect now = frame->Resizes().empty() ? size : frame->Resizes().back();
        PumpUntilPainted(*frame, host, now.getWidth(), now.getHeight());
      }
    };
    trip();
    rss = Bench::ResidentMb(), heap = HeldHeapKb();
    for (int t = 1; t < kTrips; ++t) trip();
    Bench::Line("editor_scale_trips")
        .Add("trips", double(kTrips - 1))
        .Add("rss_kb_per_trip", (Bench::ResidentMb() - rss) * 1024.0 / (kTrips - 1))
        .Add("heap_kb_per_trip", (HeldHeapKb() - heap) / (kTrips - 1));
    view->removed();
  }
  view->setFrame(nullptr);
  view->release();
  frame->release();
}

int Run(const char* bundle) {
  std::string error;
  auto module = VST3TestHost::CModule::Load(bundle, error);
  if (!module) {
    std::fprintf(stderr, "bench_editor: %s\n", error.c_str());
    return 1;
  }
  Steinberg::IPluginFactory* factory = module->GetFactory();
  InstancesWithEditor(factory);
  Editor(factory);
  Cycles(factory);
  if (factory) factory->release();
  return 0;
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected); a second one names another
// bundle than the build's (to set two builds side by side).
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::printf("BENCH name=editor_open skipped=1 reason=no_X_server\n");
    return 0;
  }
  XCloseDisplay(display);
  return Run(argc > 2 ? argv[2] : VST3_BENCH_BUNDLE);
}
