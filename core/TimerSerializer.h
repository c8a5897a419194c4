// Many timers driven by one base tick of another timer provider.
#pragma once

#include <list>

#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/TimerProvider.h"

namespace Wexel::System {

// Periods are rounded up to whole multiples of 10 ms (at least 10); the base tick
// is the greatest common divisor of the periods. The serializer is registered at
// the underlying provider exactly while it is enabled and has a timer. No lock:
// timers are added, removed and ticked on the owner's thread.
class CTimerSerializer : public virtual Core::ICommand,
                         public virtual ITimerProvider,
                         public virtual Core::IEnable {
 public:
  CTimerSerializer(ITimerProvider* provider, bool enabled);
  CTimerSerializer(const CTimerSerializer&) = delete;
  CTimerSerializer& operator=(const CTimerSerializer&) = delete;
  // Leaves the underlying provider.
  ~CTimerSerializer() override;

  // A command added twice has two entries and runs for both; null is ignored.
  void AddTimer(int periodMs, Core::ICommand* command) override;
  // Removes the first entry of the command; may be called from a running tick, also by
  // the command itself (then it is deleted when its run returns).
  void RemoveTimer(Core::ICommand* command, bool destroy) override;

  void Enable(bool enable) override;
  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }

  // One base tick: every entry's elapsed time grows by the base tick, and entries
  // whose period is reached run (in order of addition).
  void Execute() override;

  void SetTimerProvider(ITimerProvider* provider);
  void ResetElapsed();
  // -1 while there is no timer.
  int GetBaseTick() const noexcept { return m_baseTick; }
  std::size_t GetTimerCount() const noexcept { return m_timers.size(); }

  // The period a timer of the given period runs at (at most the largest multiple
  // of 10 an int holds).
  static int RoundPeriod(int periodMs) noexcept;

 private:
  struct Entry {
    Core::ICommand* command;
    int elapsedMs;
    int periodMs;
  };
  void SetBaseTick(int baseTick);
  void RunEntry(Core::ICommand* command);

  std::list<Entry> m_timers;
  std::list<Entry>::iterator m_cursor;  // the next entry of a running tick
  bool m_ticking = false;
  Core::ICommand* m_running = nullptr;  // the command whose run is on the stack
  bool m_deleteRunning = false;
  int m_baseTick = -1;
  ITimerProvider* m_provider;
  bool m_enabled;
  Core::CEventProvider m_enableEvents;
};

}  // namespace Wexel::System
