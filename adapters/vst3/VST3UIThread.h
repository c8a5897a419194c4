// The host's user-interface thread as the component and the edit controller share it:
// which thread it is, the run loop the host offers for it, the calls to the host's
// component handler, and the work each side does on a tick. The component and the
// controller each register here and never call each other on a tick.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "adapters/vst3/VST3HostCalls.h"
#include "core/Command.h"
#include "pluginterfaces/gui/iplugview.h"

namespace Wexel::GUI {
class CGuiLoop;
}

namespace WexelExt::VST3Plugin {

class CVST3UIThread {
 public:
  // One side's work.
  class IClient {
   public:
    // Any thread but the audio thread: requests and notifications that need no particular one.
    virtual void OnTick() {}
    // The user-interface thread only.
    virtual void OnUIThread() {}

   protected:
    ~IClient() = default;
  };

  CVST3UIThread() = default;
  CVST3UIThread(const CVST3UIThread&) = delete;
  CVST3UIThread& operator=(const CVST3UIThread&) = delete;
  ~CVST3UIThread();

  CVST3HostCalls& HostCalls() noexcept { return m_hostCalls; }
  // Clients are told in the order they were added; a client removes itself before it goes.
  void AddClient(IClient* client);
  void RemoveClient(IClient* client);

  // The component's initialize: its thread is the host's user-interface thread; a run
  // loop offered by the host context serves it.
  void BindToCurrentThread(Steinberg::FUnknown* context);
  bool IsUIThread() const noexcept { return m_hostCalls.IsUIThread(); }
  // A run loop found later (an editor view's frame), used when the host context offered none:
  // until then requests of other threads wait for a call on the user-interface thread.
  void OfferRunLoop(Steinberg::Linux::IRunLoop* loop);
  // Gives the host's run loop back (the controller's terminate).
  void ReleaseRunLoop();
  // While an editor's GUI loop wakes the host through its descriptors, the clients' tick work
  // runs on that loop's timer instead of a host timer of its own, so one wake serves both and
  // what it damages is painted in the same round; the editor serves the user-interface thread
  // after every round. Each call is ended by one EndServingOnGuiLoop.
  void ServeOnGuiLoop(Wexel::GUI::CGuiLoop& loop);
  void EndServingOnGuiLoop();

  // Every client's tick work (the module's message-loop thread, when the host offers no loop).
  void Tick();
  // On the user-interface thread: every client's work there, then the host calls that
  // other threads asked for. Elsewhere nothing.
  void Serve();

 private:
  class CRunLoopTimer;
  void OnRunLoopTimer();
  // Takes over the reference on loop.
  void Adopt(Steinberg::Linux::IRunLoop* loop);
  void RegisterHostTimer();
  void UnregisterHostTimer();

  CVST3HostCalls m_hostCalls;
  std::recursive_mutex m_clientsLock;
  std::vector<IClient*> m_clients;
  Steinberg::Linux::IRunLoop* m_runLoop = nullptr;
  CRunLoopTimer* m_runLoopTimer = nullptr;
  bool m_runLoopReleased = false;
  Wexel::GUI::CGuiLoop* m_guiLoop = nullptr;
  int m_guiLoopUsers = 0;
  Wexel::Core::TCommand<CVST3UIThread> m_guiLoopTimer{this, &CVST3UIThread::Tick};
};

}  // namespace WexelExt::VST3Plugin
