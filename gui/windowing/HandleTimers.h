// Timers of a window or widget: each fires as a Timer message to the owner's native
// handle, so the command runs inside the owner's message pipeline. They are ticks of the loop
// (CGuiLoop::AddTick): periodic work such as meters and value proxies, which rides the rounds
// input makes instead of waking the loop.
#pragma once

#include <memory>
#include <unordered_map>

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
  // Runs the command if it is one of these timers (the Timer message's handling).
  bool Run(Core::ICommand* command);

 private:
  struct Entry {
    int periodMs;
    CFunctionCommand message;
  };
  const NativeHandle& m_handle;
  CGuiLoop* m_loop = nullptr;
  std::unordered_map<Core::ICommand*, std::unique_ptr<Entry>> m_entries;
};

}  // namespace Wexel::GUI
