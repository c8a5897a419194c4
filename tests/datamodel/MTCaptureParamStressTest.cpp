// Two threads set, read and capture one thread-safe parameter at once, round by round
// between barriers (no sleeps). Run under the sanitizers, this checks that values cross
// threads whole and that the flags and notifications stay consistent.
#include <atomic>
#include <barrier>
#include <cmath>
#include <thread>

#include "TestSupport.h"
#include "core/CriticalSection.h"
#include "datamodel/CaptureParam.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;

constexpr int kRounds = 3000;

struct CCounters {
  std::atomic<int> changes{0};
  std::atomic<int> begins{0};
  std::atomic<int> ends{0};
  void Changed() { changes.fetch_add(1, std::memory_order_relaxed); }
  void Began() { begins.fetch_add(1, std::memory_order_relaxed); }
  void Ended() { ends.fetch_add(1, std::memory_order_relaxed); }
};

void RunStress(Wexel::Core::ILock* lock) {
  CMTCaptureParam param(lock);
  param.GetInfoObject().CopyFrom(static_cast<const IConstParamInfo&>(CParamInfo(kReal, 0, 100, 50, "P")));
  param.SetValue(50);

  CCounters counters;
  Wexel::Core::TCommand<CCounters> changed(&counters, &CCounters::Changed);
  Wexel::Core::TCommand<CCounters> began(&counters, &CCounters::Began);
  Wexel::Core::TCommand<CCounters> ended(&counters, &CCounters::Ended);
  param.GetValueChangedEvents().AddListener(&changed);
  param.GetBeginCaptureEvents().AddListener(&began);
  param.GetEndCaptureEvents().AddListener(&ended);

  std::barrier sync(2);
  std::atomic<int> badReads{0};
  std::atomic<int> badRounds{0};
  int sets = 0;

  auto worker = [&](int id) {
    for (int round = 0; round < kRounds; ++round) {
      // Each thread writes its own value of the round; some are outside the range.
      const double mine = id == 0 ? round % 101 : 150.0 - round % 300;
      sync.arrive_and_wait();
      param.BeginCapture();
      param.SetValue(mine);
      for (int i = 0; i < 8; ++i) {
        const double seen = param.GetValue();
        if (!(seen >= 0 && seen <= 100)) badReads.fetch_add(1, std::memory_order_relaxed);
        (void)param.IsCapturing();
      }
      param.SetValue(mine);
      param.EndCapture();
      sync.arrive_and_wait();
      if (id == 0) {
        // Both threads are past their sets: the value is one of the two, clamped.
        const double a = round % 101;
        const double b = std::fmin(100.0, std::fmax(0.0, 150.0 - round % 300));
        const double v = param.GetValue();
        if (v != a && v != b) badRounds.fetch_add(1, std::memory_order_relaxed);
        if (param.IsCapturing()) badRounds.fetch_add(1, std::memory_order_relaxed);
        sets += 4;
      }
    }
  };
  std::thread other(worker, 1);
  worker(0);
  other.join();

  EXPECT_EQ(badReads.load(), 0);
  EXPECT_EQ(badRounds.load(), 0);
  EXPECT_FALSE(param.IsCapturing());
  EXPECT_GT(counters.changes.load(), 0);
  EXPECT_LE(counters.changes.load(), sets);
  EXPECT_EQ(counters.begins.load(), counters.ends.load());
  EXPECT_GE(counters.begins.load(), kRounds);
  param.GetValueChangedEvents().RemoveListener(&changed);
  param.GetBeginCaptureEvents().RemoveListener(&began);
  param.GetEndCaptureEvents().RemoveListener(&ended);
}

TEST(MTCaptureParamStress, WithTheOwnersLock) {
  Wexel::System::CCriticalSection lock;
  RunStress(&lock);
}

// The plug-in core gives its parameters no lock.
TEST(MTCaptureParamStress, WithoutALock) { RunStress(nullptr); }

}  // namespace
