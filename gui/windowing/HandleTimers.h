// Timers of a window or widget: they fire as a Timer message to the owner's native handle, so the
// commands run inside the owner's message pipeline; the owner's timers due in the same round
// (a skin's proxies, invoker and refreshes) go in one message, in the order the loop would run
// them. They are ticks of the loop (CGuiLoop::AddTick): periodic work such as meters and value
// proxies, which rides the rounds input makes instead of waking the loop.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/TimerProvider.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowRegistry.h"

namespace Wexel::GUI {

class CGuiLoop;

class CHandleTimers : public System::ITimerProvider {
 public:
  // The handle is read when a timer fires: an owner without a window receives nothing.
  explicit CHandleTimers(const NativeHandle& handle) : m_handle(handle) {}
  ~CHandleTimers() override;
  void AddTimer(int periodMs, Core::ICommand* command) override;
  void RemoveTimer(Core::ICommand* command, bool destroy) override;
  // Sets every recorded timer on the current thread's loop / takes them off.
  void Start();
  void Stop();
  // The Timer message's handling: runs the timers it delivers, or the command if it is one of these
  // timers; false when the message is not one of these.
  bool Run(Core::ICommand* command);

 private:
  struct Entry {
    int periodMs;
    CFunctionCommand message;
  };
  class CGoneScope;
  // The tick of one timer: it and the other timers due in the same run of the loop, in one message.
  void Deliver(Core::ICommand* first);
  void RunDelivery(const std::vector<Core::ICommand*>& timers);

  const NativeHandle& m_handle;
  CGuiLoop* m_loop = nullptr;
  std::unordered_map<Core::ICommand*, std::unique_ptr<Entry>> m_entries;
  std::unordered_map<const Core::ICommand*, Core::ICommand*> m_byTick;  // the loop's tick -> its timer
  // The timers of the message being sent (its parameter names them), while it is sent.
  const std::vector<Core::ICommand*>* m_delivery = nullptr;
  // Set when these timers go while a delivery runs (a command destroyed their owner).
  bool* m_gone = nullptr;
};

}  // namespace Wexel::GUI
