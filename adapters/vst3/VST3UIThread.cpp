#include "adapters/vst3/VST3UIThread.h"
#include "adapters/vst3/VST3Iid.h"
#include "core/ThreadMessageQueue.h"
#include "gui/windowing/GuiLoop.h"

#include <algorithm>

namespace WexelExt::VST3Plugin {

using namespace Steinberg;

namespace {
constexpr int kRunLoopPeriodMs = 30;
// On the editor's loop: the period of the editor's own timers, whose rounds it then shares, so
// the host wakes once for both.
constexpr int kGuiLoopPeriodMs = 50;
}  // namespace

// Serves the user-interface thread from the host's run loop; the host may keep it past
// the service, which then forgets it.
class CVST3UIThread::CRunLoopTimer final : public Linux::ITimerHandler {
 public:
  explicit CRunLoopTimer(CVST3UIThread& owner) : m_owner(&owner) {}
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (!obj) return kInvalidArgument;
    if (IidEqual(iid, FUnknown::iid) || IidEqual(iid, Linux::ITimerHandler::iid)) {
      addRef();
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++m_refCount; }
  uint32 PLUGIN_API release() override {
    const uint32 left = --m_refCount;
    if (left == 0) delete this;
    return left;
  }
  void PLUGIN_API onTimer() override {
    if (m_owner) m_owner->OnRunLoopTimer();
  }
  void Forget() noexcept { m_owner = nullptr; }

 private:
  CVST3UIThread* m_owner;
  std::atomic<uint32> m_refCount{1};
};

CVST3UIThread::~CVST3UIThread() {
  ReleaseRunLoop();
  if (m_guiLoop) m_guiLoop->RemoveTimer(&m_guiLoopTimer);
  if (m_runLoop) m_runLoop->release();
}

void CVST3UIThread::AddClient(IClient* client) {
  std::lock_guard lock(m_clientsLock);
  m_clients.push_back(client);
}

void CVST3UIThread::RemoveClient(IClient* client) {
  std::lock_guard lock(m_clientsLock);
  m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

void CVST3UIThread::BindToCurrentThread(FUnknown* context) {
  m_hostCalls.BindToCurrentThread();
  if (m_runLoop || !context) return;
  void* loop = nullptr;
  if (context->queryInterface(Linux::IRunLoop::iid, &loop) != kResultOk || !loop) return;
  Adopt(static_cast<Linux::IRunLoop*>(loop));
}

void CVST3UIThread::OfferRunLoop(Linux::IRunLoop* loop) {
  if (m_runLoop || !loop) return;
  loop->addRef();
  Adopt(loop);
}

void CVST3UIThread::Adopt(Linux::IRunLoop* loop) {
  m_runLoop = loop;
  if (m_guiLoopUsers == 0) RegisterHostTimer();
}

void CVST3UIThread::RegisterHostTimer() {
  if (!m_runLoop || m_runLoopTimer || m_runLoopReleased) return;
  m_runLoopTimer = new CRunLoopTimer(*this);
  if (m_runLoop->registerTimer(m_runLoopTimer, kRunLoopPeriodMs) != kResultOk) {
    m_runLoopTimer->release();
    m_runLoopTimer = nullptr;
  }
}

void CVST3UIThread::UnregisterHostTimer() {
  if (!m_runLoopTimer) return;
  m_runLoopTimer->Forget();
  if (m_runLoop) m_runLoop->unregisterTimer(m_runLoopTimer);
  m_runLoopTimer->release();
  m_runLoopTimer = nullptr;
}

void CVST3UIThread::ReleaseRunLoop() {
  UnregisterHostTimer();
  m_runLoopReleased = m_runLoop != nullptr;
  if (m_guiLoop) m_guiLoop->RemoveTimer(&m_guiLoopTimer);
  m_guiLoop = nullptr;
}

void CVST3UIThread::ServeOnGuiLoop(Wexel::GUI::CGuiLoop& loop) {
  if (m_guiLoopUsers++ > 0 || m_runLoopReleased) return;
  UnregisterHostTimer();
  m_guiLoop = &loop;
  m_guiLoop->AddTick(&m_guiLoopTimer, kGuiLoopPeriodMs);
}

void CVST3UIThread::EndServingOnGuiLoop() {
  if (m_guiLoopUsers == 0 || --m_guiLoopUsers > 0) return;
  if (m_guiLoop) m_guiLoop->RemoveTimer(&m_guiLoopTimer);
  m_guiLoop = nullptr;
  RegisterHostTimer();
}

void CVST3UIThread::Tick() {
  std::lock_guard lock(m_clientsLock);
  // By index: a client may add or remove one while it is told.
  for (std::size_t i = 0; i < m_clients.size(); ++i) m_clients[i]->OnTick();
}

void CVST3UIThread::Serve() {
  if (!IsUIThread()) return;
  {
    std::lock_guard lock(m_clientsLock);
    for (std::size_t i = 0; i < m_clients.size(); ++i) m_clients[i]->OnUIThread();
  }
  // Outside the clients' lock: a posted call may run a modal dialog's loop, and meanwhile the
  // core's timer thread goes on ticking the clients. Right after an editor's round, which pumped
  // the queue, mostly nothing waits: then its descriptor is not read again.
  auto* queue = Wexel::System::CThreadMessageQueue::Current();
  if (queue && queue->GetPendingCount() > 0) queue->Pump();
  m_hostCalls.Drain();
}

void CVST3UIThread::OnRunLoopTimer() {
  Tick();
  Serve();
}

}  // namespace WexelExt::VST3Plugin
