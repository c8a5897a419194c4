// The control bindings: ValueToPosition and PositionToValue in linear, stepped, log and
// zoomed-reverse modes (ns per call); one source change with 1, 10 and 100 timer proxies
// attached (ns and allocations per change); one tick of 2 000 idle proxies (us).
#include <memory>
#include <string>
#include <vector>

#include "datamodel/CaptureParam.h"
#include "datamodel/ParamTimerProxy.h"
#include "testing/Bench.h"
#include "testing/ThreadFakes.h"
#include "widgets/controls/bindings/ParamViewerConfig.h"

namespace {

using namespace Wexel;
using namespace Wexel::DataModel;

// Times both directions of an already configured mapping. The results are summed into a sink that
// is kept, so the compiler cannot drop the calls.
void BenchMapping(const char* name, Controls::CParamViewerConfig& config) {
  const std::string full = std::string("bindings_map_") + name;
  if (!Bench::Selected(full)) return;
  constexpr int kCalls = 1 << 20;
  double sink = 0;
  const double toPosition = Bench::TimeBest(5, [&] {
    // The mask repeats a sweep of 1024 inputs from 0 to 1023/1024, so 1 itself is not reached;
    // 2^20 calls make 1024 sweeps.
    for (int i = 0; i < kCalls; ++i) sink += config.ValueToPosition((i & 1023) * (1.0 / 1024), true);
  });
  const double toValue = Bench::TimeBest(5, [&] {
    for (int i = 0; i < kCalls; ++i) sink += config.PositionToValue((i & 1023) * (1.0 / 1024));
  });
  Bench::Keep(sink);
  Bench::Line(full)
      .Add("value_to_position_ns", toPosition / kCalls * 1e9)
      .Add("position_to_value_ns", toValue / kCalls * 1e9);
}

void BenchMappings() {
  // The infos are declared before the configs that are given their addresses, so they are
  // destroyed after them.
  Objects::CParamInfo real(kReal, 0, 1, 0);
  Objects::CParamInfo stepped(kInteger, 0, 100, 0);
  // The minimum is above zero because the log case uses this range and zero has no logarithm.
  Objects::CParamInfo positive(kReal, 1e-3, 10, 1);
  Controls::CParamViewerConfig linear(&real);
  BenchMapping("linear", linear);
  Controls::CParamViewerConfig steps(&stepped);
  BenchMapping("stepped", steps);
  Controls::CParamViewerConfig log(&positive);
  log.SetLogScale(true);
  BenchMapping("log", log);
  Controls::CParamViewerConfig zoomed(&real);
  zoomed.SetZoom(4);
  zoomed.SetZoomOffset(0.3);
  zoomed.SetReverse(true);
  BenchMapping("zoomed_reverse", zoomed);
}

void BenchNotification(int proxies) {
  const std::string name = "bindings_source_change_" + std::to_string(proxies) + "_proxies";
  if (!Bench::Selected(name)) return;
  Objects::CMTCaptureParam source;
  // The value rises by one per change and is not reset between runs. At 200000 changes a run, it
  // stays far below this maximum, so it does not stop changing at the top of the range.
  source.GetInfoObject().SetMax(1e9);
  WexelTest::TickingTimers timers;
  // Declared after the source and the timers, so the proxies are destroyed first, while what they
  // point to still exists.
  std::vector<std::unique_ptr<Objects::CConstCaptureParamTimerProxy>> attached;
  for (int i = 0; i < proxies; ++i)
    attached.push_back(std::make_unique<Objects::CConstCaptureParamTimerProxy>(&source, &timers));
  constexpr int kChanges = 200000;
  double value = 0;
  std::size_t allocations = 0;
  const double seconds = Bench::TimeBest(5, [&] {
    TestKit::AllocationScope scope;
    // Each value differs from the last, so no call can be passed over as unchanged.
    for (int i = 0; i < kChanges; ++i) source.SetValue(value += 1);
    // Overwritten by each run: the last run's count is reported, and every run makes the same
    // number of changes.
    allocations = scope.Count();
  });
  Bench::Line(name)
      .Add("ns_per_change", seconds / kChanges * 1e9)
      .Add("allocs", double(allocations) / kChanges);
}

// The source is never set here, so a tick finds no change to carry. The time reported covers all
// 2000 proxies together: 10 us per tick would be 5 ns for each.
void BenchIdleTick() {
  if (!Bench::Selected("bindings_idle_tick_2000_proxies")) return;
  Objects::CMTCaptureParam source;
  WexelTest::TickingTimers timers;
  std::vector<std::unique_ptr<Objects::CCaptureParamTimerProxy>> proxies;
  for (int i = 0; i < 2000; ++i)
    proxies.push_back(std::make_unique<Objects::CCaptureParamTimerProxy>(&source, &timers));
  constexpr int kTicks = 2000;
  std::size_t allocations = 0;
  const double seconds = Bench::TimeBest(5, [&] {
    // Opened after the proxies are built, so their own allocations are not counted.
    TestKit::AllocationScope scope;
    for (int i = 0; i < kTicks; ++i) timers.Tick();
    allocations = scope.Count();
  });
  Bench::Line("bindings_idle_tick_2000_proxies")
      .Add("us_per_tick", seconds / kTicks * 1e6)
      .Add("allocs", double(allocations) / kTicks);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  // Selection by name happens inside BenchMapping, so the infos and configs are built in any case.
  BenchMappings();
  // The same source change with growing numbers of listeners shows how the cost scales with them.
  for (int proxies : {1, 10, 100}) BenchNotification(proxies);
  BenchIdleTick();
  return 0;
}
