// Helpers of the link, connection and animation tests and of the skin load benchmark.
#pragma once

#include <memory>

#include "datamodel/CaptureParam.h"
#include "datamodel/ParamInfo.h"

namespace DataModelTest {

// A single-threaded parameter with a real range, set to value.
inline std::unique_ptr<Wexel::DataModel::Objects::CCaptureParam> MakeParam(double min, double max,
                                                                           double value,
                                                                           const char* name = "P") {
  using namespace Wexel::DataModel;
  auto param = std::make_unique<Objects::CCaptureParam>();
  param->GetInfoObject().CopyFrom(
      static_cast<const IConstParamInfo&>(Objects::CParamInfo(kReal, min, max, min, name, nullptr)));
  param->SetValue(value);
  return param;
}

// Sets a new range on a parameter's description (notifies its change events).
inline void SetRange(Wexel::DataModel::Objects::CCaptureParam& param, double min, double max) {
  using namespace Wexel::DataModel;
  param.GetInfoObject().CopyFrom(
      static_cast<const IConstParamInfo&>(Objects::CParamInfo(kReal, min, max, min, "P", nullptr)));
}

}  // namespace DataModelTest

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/PreciseCPUWatch.h"
#include "core/TimerProvider.h"

namespace DataModelTest {

// A clock that moves only when the test says so (nanosecond ticks).
class CManualClock : public Wexel::System::IMonotonicClock {
 public:
  std::int64_t GetTicks() override { return m_now; }
  std::int64_t GetFrequency() override { return 1000000000; }
  void AdvanceMs(double ms) { m_now += static_cast<std::int64_t>(ms * 1e6); }

 private:
  std::int64_t m_now = 1000000000;
};

// Timers that run when the test fires them.
class CManualTimers : public Wexel::System::ITimerProvider {
 public:
  struct Entry {
    int periodMs;
    Wexel::Core::ICommand* command;
  };
  void AddTimer(int periodMs, Wexel::Core::ICommand* command) override {
    entries.push_back({periodMs, command});
  }
  void RemoveTimer(Wexel::Core::ICommand* command, bool destroy) override {
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.command == command; });
    if (it != entries.end()) entries.erase(it);
    if (destroy) delete command;
  }
  void Fire() {
    const auto copy = entries;
    for (const Entry& e : copy) e.command->Execute();
  }
  // Advances the clock by the period of the first timer and fires.
  void Step(CManualClock& clock) {
    clock.AdvanceMs(entries.empty() ? 0 : entries.front().periodMs);
    Fire();
  }
  std::vector<Entry> entries;
};

}  // namespace DataModelTest
