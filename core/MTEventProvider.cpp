/*
 * Wraps the base provider's operations in one lock, so calls from different threads run one after
 * another.
 */
#include "core/MTEventProvider.h"

namespace Wexel::System {

void CMTEventProvider::AddListener(Core::ICommand* listener) {
  CLockScope scope(m_lock);
  CEventProvider::AddListener(listener);
}

void CMTEventProvider::RemoveListener(Core::ICommand* listener) {
  CLockScope scope(m_lock);
  CEventProvider::RemoveListener(listener);
}

void CMTEventProvider::RemoveListenerAndDelete(Core::ICommand*& listener, bool destroy) {
  CLockScope scope(m_lock);
  CEventProvider::RemoveListenerAndDelete(listener, destroy);
}

void CMTEventProvider::Notify() {
  // Held until the last listener returns, so a removal on another thread waits out a running
  // notification.
  CLockScope scope(m_lock);
  CEventProvider::Notify();
}

std::int64_t CMTEventProvider::GetListenerCount() {
  // The result may be outdated once the lock is released.
  CLockScope scope(m_lock);
  return CEventProvider::GetListenerCount();
}

}  // namespace Wexel::System
