// The thread-safe proxy of a read-only action: widgets on a consumer thread follow and
// run an action that lives on another side.
#pragma once

#include <atomic>

#include "core/CriticalSection.h"
#include "core/ThreadInvoker.h"
#include "datamodel/Action.h"
#include "datamodel/ProxyValueUpdate.h"

namespace Wexel::DataModel::Objects {

class IConstActionProxy : public virtual IConstAction, public virtual IProxyValueUpdate {};

// Keeps a copy of the action's description and its enabled state; the running state
// counts the proxy's own runs and the source's runs reported by its events.
//
// Source-side events (running state, enabled state, description) are posted to the
// consumer invoker, never waited for, so the source side never blocks on the consumer;
// the enabled state and the description are then read through synchronous calls on the
// source side. A null consumer invoker delivers at once on the source side. The source
// and both invokers outlive the proxy; destroy it on the consumer side. Destruction
// unsubscribes on the source side, then revokes the calls already posted.
class CConstActionMTProxy : public virtual IConstActionProxy {
 public:
  CConstActionMTProxy(IConstAction* source, System::IThreadInvoker* consumerInvoker,
                      System::IThreadInvoker* sourceInvoker);
  CConstActionMTProxy(const CConstActionMTProxy&) = delete;
  CConstActionMTProxy& operator=(const CConstActionMTProxy&) = delete;
  ~CConstActionMTProxy() override;

  bool IsEnabled() override { return m_enabled.load(); }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  // Runs the source synchronously on its side while the cached state is enabled.
  void Execute() override;
  bool IsRunning() override { return m_running != 0; }
  Core::IEventProvider& GetRunningStateEvent() override { return m_runningEvents; }
  const IConstActionInfo& GetInfo() override { return m_info; }

  void UpdateValue() override;
  void SetChanged(bool changed) override;

 private:
  // Source side.
  void Attach();
  void Detach();
  void CopyInfo();
  void ReadEnabled();
  void RunSource();
  void OnSourceRunningChanged();
  void OnSourceEnableChanged();
  void OnSourceInfoChanged();
  // Consumer side.
  void BeginRunning();
  void EndRunning();
  void Deliver(int slot, CPostedCallGuard::Call call);

  CActionInfo m_info;
  IConstAction* m_source;
  System::IThreadInvoker* m_consumerInvoker;
  System::IThreadInvoker* m_sourceInvoker;
  Core::ICommand* m_runningListener = nullptr;
  Core::ICommand* m_enableListener = nullptr;
  Core::ICommand* m_infoListener = nullptr;
  Core::CEventProvider m_enableEvents;
  Core::CEventProvider m_runningEvents;
  std::atomic<bool> m_enabled{true};
  std::atomic<bool> m_sourceEnabled{true};
  int m_running = 0;
  std::atomic<bool> m_runningSource{false};
  bool m_updatesOpen = true;
  std::atomic<bool> m_infoChanged{false};
  std::atomic<bool> m_enabledChanged{false};
  System::CCriticalSection m_lock;
  // Slots: begin running, end running, update.
  CPostedCallGuard m_posted{this};
};

}  // namespace Wexel::DataModel::Objects
