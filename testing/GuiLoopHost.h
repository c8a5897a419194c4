// A host of a GUI loop on a clock moved by hand: it runs a round for each input event and
// otherwise one when the loop's timer descriptor would become readable.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/PreciseCPUWatch.h"
#include "gui/windowing/GuiLoop.h"

namespace WexelTest {

class CLoopTestClock : public Wexel::System::IMonotonicClock {
 public:
  std::int64_t GetTicks() override { return now; }
  std::int64_t GetFrequency() override { return 1'000'000'000; }
  void AdvanceMs(std::int64_t ms) { now += ms * 1'000'000; }
  std::int64_t now = 1'000'000'000;
};

// One simulated second that starts startAfterMs after now: a round for each input event, every
// inputMs from 3 ms on (none when 0), and otherwise one when a timer wakes the loop. The rounds it
// ran for the timers alone.
inline int TimerWakesInASecond(Wexel::GUI::CGuiLoop& loop, CLoopTestClock& clock, int inputMs,
                               std::int64_t startAfterMs) {
  clock.AdvanceMs(startAfterMs);
  const std::int64_t end = clock.now + 1'000'000'000;
  std::int64_t input = inputMs > 0 ? clock.now + 3'000'000 : end;
  int wakes = 0;
  for (;;) {
    const std::int64_t timer = loop.TimeToNextTimer();
    const std::int64_t timerAt = timer < 0 ? end : clock.now + timer;
    if (std::min(input, timerAt) >= end) return wakes;
    if (input <= timerAt) {
      clock.now = input;
      input += std::int64_t(inputMs) * 1'000'000;
    } else {
      clock.now = timerAt;
      ++wakes;
    }
    loop.RunOnce(0);
  }
}

}  // namespace WexelTest
