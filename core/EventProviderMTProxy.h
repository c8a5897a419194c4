// Re-raises the notifications of an event provider that lives on another thread.
#pragma once

#include <memory>
#include <mutex>

#include "core/Command.h"
#include "core/MTEventProvider.h"
#include "core/ThreadInvoker.h"

namespace Wexel::DataModel {

// Stands on the target side for a source provider: the proxy's listeners run on
// the target invoker's thread, once per notification of the source. The proxy
// subscribes to the source on the source thread in its constructor and unsubscribes
// there in its destructor, waiting for both; the source and both invokers must
// outlive it. A notification still queued for the target when the proxy goes is
// dropped.
class CEventProviderMTProxy : public System::CMTEventProvider {
 public:
  // A null target invoker notifies the listeners on the source's notifying thread.
  CEventProviderMTProxy(Core::IEventProvider* source, System::IThreadInvoker* targetInvoker,
                        System::IThreadInvoker* sourceInvoker);
  CEventProviderMTProxy(const CEventProviderMTProxy&) = delete;
  CEventProviderMTProxy& operator=(const CEventProviderMTProxy&) = delete;
  ~CEventProviderMTProxy() override;

  struct Liveness {
    std::recursive_mutex mutex;  // held while a queued notification runs
    CEventProviderMTProxy* proxy;
  };

 private:
  // On the source's notifying thread.
  void Forward();
  void Subscribe();
  void Unsubscribe();
  // Runs the source-thread command through the source invoker, or here when it
  // cannot take it.
  void RunOnSourceThread(void (CEventProviderMTProxy::*member)());

  System::IThreadInvoker* m_sourceInvoker;
  System::IThreadInvoker* m_targetInvoker;
  Core::IEventProvider* m_source;
  Core::TCommand<CEventProviderMTProxy> m_forward{this, &CEventProviderMTProxy::Forward};
  std::shared_ptr<Liveness> m_liveness;
};

}  // namespace Wexel::DataModel
