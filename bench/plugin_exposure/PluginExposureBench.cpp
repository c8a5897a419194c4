// The plug-in's live values in skin models: one source notification with 1, 10 and 100
// curve proxies attached (ns and allocations per notification, as on the thread that
// changes the value); one tick of 2 000 idle proxies (us); the whole product core exposed
// into a skin model that refers to every identifier (ms).
#include <memory>
#include <string>
#include <vector>

#include "appengine/document/SkinModel.h"
#include "core/MTRefCountCaptureObjectFactory.h"
#include "datamodel/CaptureObjectTimerProxy.h"
#include "datamodel/CurveInfo.h"
#include "math/Constant.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/ProductHooks.h"
#include "plugin/model/PluginObjectsExposure.h"
#include "testing/Bench.h"
#include "testing/ThreadFakes.h"

namespace {

using namespace Wexel;
using CCurveSource =
    Audio::Plugin::TMTRefCountCaptureObjectFactory<const Math::IFunction&, DataModel::IConstCurveInfo,
                                                   DataModel::Objects::CCurveInfo>;

// Attaches the proxies to one source and fires its change event directly. The timers are not
// ticked in the timed part, so the figure is the cost on the notifying side, without the proxies'
// later work on a tick.
void BenchNotification(int proxies) {
  const std::string name = "plugin_exposure_source_change_" + std::to_string(proxies) + "_proxies";
  if (!Bench::Selected(name)) return;
  CCurveSource source;
  source.SetValue(Math::CConstantFunction(1.0));
  // The source and the timers are declared before the proxies, which hold their addresses. Locals
  // are destroyed in reverse order, so the proxies go first.
  WexelTest::TickingTimers timers;
  std::vector<std::unique_ptr<DataModel::CConstCurveTimerProxy>> attached;
  for (int i = 0; i < proxies; ++i)
    attached.push_back(std::make_unique<DataModel::CConstCurveTimerProxy>(&source, &timers));
  // Casting to a reference throws std::bad_cast if the events object cannot be notified, so no
  // null check is needed. Firing the event here leaves the cost of SetValue out of the figure.
  auto& events = dynamic_cast<Core::INotify&>(source.GetValueChangedEvents());
  constexpr int kChanges = 200000;
  std::size_t allocations = 0;
  const double seconds = Bench::TimeBest(5, [&] {
    TestKit::AllocationScope scope;
    for (int i = 0; i < kChanges; ++i) events.Notify();
    allocations = scope.Count();
  });
  Bench::Line(name).Add("ns", seconds / kChanges * 1e9).Add("allocs", double(allocations) / kChanges);
}

// Nothing changes the source after the proxies are attached, so the timed ticks measure what
// proxies cost when they have no news.
void BenchIdleTick() {
  if (!Bench::Selected("plugin_exposure_idle_tick_2000_proxies")) return;
  CCurveSource source;
  source.SetValue(Math::CConstantFunction(1.0));
  WexelTest::TickingTimers timers;
  std::vector<std::unique_ptr<DataModel::CCurveTimerProxy>> proxies;
  for (int i = 0; i < 2000; ++i)
    proxies.push_back(std::make_unique<DataModel::CCurveTimerProxy>(&source, &timers));
  constexpr int kTicks = 2000;
  std::size_t allocations = 0;
  const double seconds = Bench::TimeBest(5, [&] {
    TestKit::AllocationScope scope;
    // The time is for a tick over all 2000 proxies, not for one of them: 20 us per tick would be
    // 10 ns per proxy.
    for (int i = 0; i < kTicks; ++i) timers.Tick();
    allocations = scope.Count();
  });
  Bench::Line("plugin_exposure_idle_tick_2000_proxies")
      .Add("us", seconds / kTicks * 1e6)
      .Add("allocs", double(allocations) / kTicks);
}

// Everything: no exposure set stands for a skin that refers to every identifier.
void BenchWholeProduct() {
  if (!Bench::Selected("plugin_exposure_whole_product")) return;
  Audio::Plugin::CAudioPluginDescription description;
  // Without a description there is no product to build, and the case ends without printing a line.
  if (!Audio::Plugin::FillPluginDescription(description)) return;
  Audio::Plugin::CAudioPluginInternals core(description, "VST3");
  // Both value sets are sized from the core's own parameter lists, so the core has to exist first.
  // It gets their addresses in Initialize and is shut down below while they are still alive.
  Audio::Plugin::CInputParamValues inputs(core.GetInputParamInfos());
  Audio::Plugin::CInputParamValues outputs(core.GetSecondaryOutputParamInfos());
  core.Initialize(&inputs, &outputs, nullptr, nullptr);
  WexelTest::TickingTimers timers;
  std::size_t objects = 0;
  const double seconds = Bench::TimeBest(5, [&] {
    // A new model for each run, since exposing into a filled one would be a different job.
    // Building and destroying the model are part of the measured time, as is the walk over the
    // names.
    AppEngine::CSkinModel model(&timers, nullptr, nullptr, nullptr);
    Audio::Plugin::ExposePluginObjects(core.GetGUIConnections(), model, nullptr, {}, false);
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        model.GetObjectsDictionary().CreateNamesIterator());
    // Reset in each run; otherwise the figure would add up the objects of all runs instead of one
    // model's.
    objects = 0;
    for (names->First(); !names->IsDone(); names->Next()) ++objects;
  });
  // Comes after the timed runs, whose models are local to the lambda, so no model is left that
  // refers to the core's connections.
  core.Shutdown();
  Bench::Line("plugin_exposure_whole_product").Add("ms", seconds * 1e3).Add("objects", double(objects));
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (int proxies : {1, 10, 100}) BenchNotification(proxies);
  BenchIdleTick();
  BenchWholeProduct();
  return 0;
}
