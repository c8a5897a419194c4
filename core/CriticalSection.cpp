#include "core/CriticalSection.h"

namespace Wexel::System {

bool CCriticalSection::TryLock() {
  if (!m_mutex.try_lock()) return false;
#if WEXEL_THREAD_CHECKS
  Entered();
#endif
  return true;
}

void CCriticalSection::Lock() {
  m_mutex.lock();
#if WEXEL_THREAD_CHECKS
  Entered();
#endif
}

void CCriticalSection::Unlock() {
#if WEXEL_THREAD_CHECKS
  Leaving();
#endif
  m_mutex.unlock();
}

}  // namespace Wexel::System
