// The thread-safe event provider.
#pragma once

#include "core/CriticalSection.h"
#include "core/EventProvider.h"

namespace Wexel::System {

// A CEventProvider whose every operation, listeners included, runs under its own
// recursive lock. A listener may therefore add, remove or notify on the same
// provider from inside Notify; a listener that takes another lock holds the
// provider's lock first (lock order: provider, then the listener's lock).
class CMTEventProvider : public Core::CEventProvider {
 public:
  CMTEventProvider() = default;

  using Core::CEventProvider::AddListener;
  void AddListener(Core::ICommand* listener) override;
  void RemoveListener(Core::ICommand* listener) override;
  void RemoveListenerAndDelete(Core::ICommand*& listener, bool destroy) override;
  void Notify() override;

  std::int64_t GetListenerCount();

 private:
  CCriticalSection m_lock;
};

}  // namespace Wexel::System
