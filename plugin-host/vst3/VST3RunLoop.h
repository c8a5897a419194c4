// The run loop a hosted VST3 plug-in's editor is offered through its frame: its descriptor
// handlers and timers run on the user-interface thread's loop. Calls from any other thread are
// refused, and whatever the plug-in leaves registered goes when its view goes.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/Command.h"
#include "gui/windowing/GuiLoop.h"
#include "pluginterfaces/gui/iplugview.h"

namespace Wexel::Audio::VST3Host {

class CVST3RunLoop final : public Steinberg::Linux::IRunLoop {
 public:
  // Over the calling thread's loop; that thread is the only one served.
  CVST3RunLoop();
  CVST3RunLoop(const CVST3RunLoop&) = delete;
  CVST3RunLoop& operator=(const CVST3RunLoop&) = delete;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_refs; }
  Steinberg::uint32 PLUGIN_API release() override;

  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

  // Drops every handler and timer still registered (the view is going).
  void RemoveAll();
  std::size_t GetHandlerCount() const noexcept { return m_handlers.size() + m_timers.size(); }

 private:
  ~CVST3RunLoop();

  struct CHandler : Core::ICommand {
    CHandler(Steinberg::Linux::IEventHandler* h, int f) : handler(h), fd(f) { handler->addRef(); }
    ~CHandler() override { handler->release(); }
    void Execute() override { handler->onFDIsSet(fd); }
    Steinberg::Linux::IEventHandler* handler;
    int fd;
  };
  struct CTimer : Core::ICommand {
    explicit CTimer(Steinberg::Linux::ITimerHandler* h) : handler(h) { handler->addRef(); }
    ~CTimer() override { handler->release(); }
    void Execute() override { handler->onTimer(); }
    Steinberg::Linux::ITimerHandler* handler;
  };

  bool OnOwnThread() const noexcept { return std::this_thread::get_id() == m_thread; }

  GUI::CGuiLoop& m_loop;
  std::thread::id m_thread;
  std::atomic<Steinberg::uint32> m_refs{1};
  std::vector<std::unique_ptr<CHandler>> m_handlers;
  std::vector<std::unique_ptr<CTimer>> m_timers;
};

}  // namespace Wexel::Audio::VST3Host
