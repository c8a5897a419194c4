#include "core/CriticalSection.h"

namespace Wexel::System {

bool CCriticalSection::TryLock() {
  if (!m_mutex.try_lock()) return false;
  Entered();
  return true;
}

void CCriticalSection::Lock() {
  m_mutex.lock();
  Entered();
}

void CCriticalSection::Unlock() {
  Leaving();
  m_mutex.unlock();
}

}  // namespace Wexel::System
