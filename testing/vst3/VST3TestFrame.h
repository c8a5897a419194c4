// The host's side of an editor view: the frame the view asks to be resized through, with a run
// loop that the test drives by polling the descriptors the view registered and firing its timers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

namespace VST3TestHost {

class CPlugFrame final : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop {
 public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_refCount; }
  Steinberg::uint32 PLUGIN_API release() override;
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

  // Waits at most timeoutMs for a registered descriptor, tells its handlers, then fires every timer.
  void Poll(int timeoutMs);
  // Polls in rounds of 10 ms until done holds, at most rounds times; whether it held.
  bool PollUntil(const std::function<bool()>& done, int rounds = 300);
  // Serves the view for that long as a host's run loop does: descriptors when they are ready,
  // each timer at its own interval.
  void RunFor(std::chrono::milliseconds duration);
  std::size_t HandlerCount() const noexcept { return m_handlers.size(); }
  std::size_t TimerCount() const noexcept { return m_timers.size(); }
  const std::vector<Steinberg::ViewRect>& Resizes() const noexcept { return m_resizes; }

 private:
  std::vector<std::pair<Steinberg::Linux::IEventHandler*, int>> m_handlers;
  struct Timer {
    Steinberg::Linux::ITimerHandler* handler;
    std::chrono::milliseconds interval;
    std::chrono::steady_clock::time_point due;
  };
  void Dispatch(int timeoutMs);
  std::vector<Timer> m_timers;
  std::vector<Steinberg::ViewRect> m_resizes;
  std::atomic<Steinberg::uint32> m_refCount{1};
};

}  // namespace VST3TestHost
