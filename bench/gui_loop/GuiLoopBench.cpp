// The user-interface loop: how long a call posted from another thread takes to
// run on the loop's thread, a synchronous call's round trip, and how late loop
// timers fire. Figures in microseconds.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/WindowThreadInvoker.h"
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

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  CGuiLoop loop;
  CWindowThreadInvoker invoker;
  invoker.SetWindow(1);
  PostLatency(loop, invoker, false);
  PostLatency(loop, invoker, true);
  TimerJitter(loop);
  return 0;
}
