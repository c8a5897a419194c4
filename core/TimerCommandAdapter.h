// Lets code on any thread ask for a command to run on a timer provider's thread
// without flooding it: any number of requests between two ticks run it once.
#pragma once

#include <atomic>

#include "core/Command.h"
#include "core/Enable.h"
#include "core/TimerProvider.h"

namespace Wexel::System {

class CTimerCommandAdapter : public virtual Core::ICommand, public virtual Core::IRefreshTime {
 public:
  static constexpr int kDefaultPeriodMs = 50;

  // Registers the tick with the provider (not owned); owned: the adapter deletes command.
  CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* command, bool owned);
  CTimerCommandAdapter(const CTimerCommandAdapter&) = delete;
  CTimerCommandAdapter& operator=(const CTimerCommandAdapter&) = delete;
  ~CTimerCommandAdapter() override;

  // Only marks the command pending; safe from any thread.
  void Execute() override { m_pending.store(true, std::memory_order_release); }
  // Re-registers the tick with the new period.
  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() override { return m_periodMs; }
  void Enable(bool enabled) noexcept { m_enabled = enabled; }
  bool IsEnabled() const noexcept { return m_enabled; }

 private:
  void Tick();

  Core::TCommand<CTimerCommandAdapter> m_tick{this, &CTimerCommandAdapter::Tick};
  ITimerProvider* m_provider;
  Core::ICommand* m_command;
  bool m_owned;
  // Written by any thread, exchanged by the tick: a request made while the command
  // runs is kept for the next tick.
  std::atomic<bool> m_pending{false};
  bool m_enabled = true;
  int m_periodMs = kDefaultPeriodMs;
};

}  // namespace Wexel::System
