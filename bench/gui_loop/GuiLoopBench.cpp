// The user-interface loop: how long a call posted from another thread takes to
// run on the loop's thread, a synchronous call's round trip, and how late loop
// timers fire. With an X server: from an invalidate to the pixels at the server,
// through the loop's own rounds and through a host's loop that polls only our
// descriptors. Figures in microseconds.
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "gui/graphics/surface/DrawSurface.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/Widget.h"
#include "gui/windowing/WindowThreadInvoker.h"
#include "gui/windowing/x11/X11Display.h"
#include "platform/MonotonicClock.h"
#include "testing/Bench.h"

namespace {

using Wexel::GUI::CFunctionCommand;
using Wexel::GUI::CGuiLoop;
using Wexel::GUI::CWindowThreadInvoker;
using Wexel::Platform::MonotonicNanoseconds;

void Report(const char* name, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) {
    return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))];
  };
  Bench::Line(name)
      .Add("n", static_cast<double>(us.size()))
      .Add("p50_us", at(0.5))
      .Add("p99_us", at(0.99))
      .Add("max_us", us.back());
}

// Calls posted one at a time from a second thread; each measures post to run.
void PostLatency(CGuiLoop& loop, CWindowThreadInvoker& invoker, bool sync) {
  constexpr int kCalls = 5000;
  std::vector<double> us;
  us.reserve(kCalls);
  std::atomic<int> done{0};
  std::atomic<bool> finished{false};
  std::thread caller([&] {
    for (int i = 0; i < kCalls; ++i) {
      const std::int64_t posted = MonotonicNanoseconds();
      if (sync) {
        invoker.InvokeSync(new CFunctionCommand([] {}), true);
        us.push_back(static_cast<double>(MonotonicNanoseconds() - posted) / 1000.0);
        continue;
      }
      invoker.InvokeAsync(new CFunctionCommand([&, posted] {
                            us.push_back(static_cast<double>(MonotonicNanoseconds() - posted) / 1000.0);
                            ++done;
                          }),
                          true);
      // One call in flight at a time: wait until it ran.
      while (done.load() <= i) std::this_thread::yield();
    }
    finished = true;
    loop.Wake();
  });
  while (!finished.load()) loop.RunOnce(-1);
  caller.join();
  Report(sync ? "invoker_sync_round_trip" : "invoker_async_post_to_run", us);
}

// A 5 ms timer for one second: lateness of every run against its due time.
void TimerJitter(CGuiLoop& loop) {
  constexpr int kPeriodMs = 5;
  constexpr int kRuns = 200;
  std::vector<double> late;
  std::int64_t due = MonotonicNanoseconds() + kPeriodMs * 1'000'000;
  CFunctionCommand tick([&] {
    const std::int64_t now = MonotonicNanoseconds();
    late.push_back(static_cast<double>(std::max<std::int64_t>(now - due, 0)) / 1000.0);
    due += kPeriodMs * 1'000'000;
    if (due <= now) due = now + kPeriodMs * 1'000'000;
    if (late.size() == kRuns) loop.Quit();
  });
  loop.AddTimer(&tick, kPeriodMs);
  loop.Run();
  loop.RemoveTimer(&tick);
  Report("loop_timer_5ms_lateness", late);
}

class CFill : public Wexel::Graphics::C2DGraphicsBase {
 public:
  void Draw(Wexel::Graphics::IDrawSurface& surface) override {
    auto* cr = static_cast<cairo_t*>(surface.GetInterface(Wexel::Graphics::CairoContextInterfaceId));
    cairo_set_source_rgb(cr, (++paints % 2) * 1.0, 0.3, 0.6);
    cairo_paint(cr);
  }
  bool IsOpaque(const Wexel::Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }
  int paints = 0;
};

class CFillWidget : public Wexel::GUI::CWidget {
 public:
  Wexel::Graphics::I2DGraphics* GetGraphics() override { return &fill; }
  CFill fill;
};

enum class RepaintPath { Loop, Descriptors, DescriptorsFromThread };

// One invalidate at a time; each measures until the server has the new pixels.
void RepaintLatency(CGuiLoop& loop, CFillWidget& widget, RepaintPath path, const char* name) {
  constexpr int kRepaints = 500;
  Display* display = Wexel::GUI::CX11Display::Get().GetDisplay();
  std::vector<double> us;
  // One worker posts each invalidate when asked: the figure holds no thread start.
  std::atomic<int> asked{0};
  std::atomic<bool> stop{false};
  std::thread worker;
  if (path == RepaintPath::DescriptorsFromThread) {
    worker = std::thread([&] {
      int posted = 0;
      while (!stop.load()) {
        if (asked.load() == posted) {
          std::this_thread::yield();
          continue;
        }
        ++posted;
        widget.GetThreadInvoker()->InvokeAsync(new CFunctionCommand([&] { widget.InvalidateAll(); }), true);
      }
    });
  }
  for (int i = 0; i < kRepaints; ++i) {
    const int before = widget.fill.paints;
    const std::int64_t start = MonotonicNanoseconds();
    if (path == RepaintPath::DescriptorsFromThread)
      ++asked;
    else
      widget.InvalidateAll();
    while (widget.fill.paints == before) {
      if (path == RepaintPath::Loop) {
        loop.RunOnce(-1);
        continue;
      }
      // A host's loop: it knows only our descriptors.
      std::vector<pollfd> fds;
      for (int fd : loop.GetDescriptors()) fds.push_back(pollfd{fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 1000) <= 0) break;  // the path is broken: no figure
      loop.RunOnce(0);
    }
    if (widget.fill.paints == before) break;
    XSync(display, False);
    us.push_back(static_cast<double>(MonotonicNanoseconds() - start) / 1000.0);
  }
  stop = true;
  if (worker.joinable()) worker.join();
  if (us.size() == kRepaints) Report(name, us);
}

void RepaintLatencies(CGuiLoop& loop) {
  if (Wexel::GUI::CX11Display::Get().GetDisplay() == nullptr) return;
  Wexel::GUI::CFrameWindow window;
  window.SetSize({400, 300});
  if (!window.Create(0)) return;
  CFillWidget widget;
  widget.SetSize({400, 300});
  if (!widget.CreateInWindow(&window)) return;
  loop.RunUntil([&] { return widget.fill.paints > 0; }, 2'000'000'000);
  RepaintLatency(loop, widget, RepaintPath::Loop, "repaint_invalidate_to_pixels_loop_rounds");
  RepaintLatency(loop, widget, RepaintPath::Descriptors, "repaint_invalidate_to_pixels_host_descriptors");
  RepaintLatency(loop, widget, RepaintPath::DescriptorsFromThread,
                 "repaint_invalidate_to_pixels_host_descriptors_other_thread");
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  CGuiLoop loop;
  CWindowThreadInvoker invoker;
  invoker.SetWindow(1);
  PostLatency(loop, invoker, false);
  PostLatency(loop, invoker, true);
  TimerJitter(loop);
  RepaintLatencies(loop);
  return 0;
}
