// Handles on one process-wide instance per owner class, created by the first
// handle that asks and destroyed when the last handle lets go.
#pragma once

#include "core/CriticalSection.h"
#include "core/ProcessWide.h"

namespace Wexel::System {

// Each handle takes at most one reference (at its first Get) and gives it back in
// Release or its destructor. The count and the pointer change under a process-wide
// lock created on first use (a process-wide object, freed at the module's last exit when no
// handle holds it). T is made with new T() and destroyed with delete.
template <class T, class Owner, class Lock = CCriticalSection>
class TSingletonInstance {
 public:
  TSingletonInstance() = default;
  TSingletonInstance(const TSingletonInstance&) = delete;
  TSingletonInstance& operator=(const TSingletonInstance&) = delete;
  ~TSingletonInstance() { Release(); }

  T* Get() {
    if (m_acquired) return m_instance;
    Record& record = GetRecord();
    record.lock.Lock();
    if (record.count == 0) {
      // An instance that cannot be made leaves no count and no lock held.
      try {
        record.instance = new T();
      } catch (...) {
        record.lock.Unlock();
        throw;
      }
    }
    ++record.count;
    m_instance = record.instance;
    record.lock.Unlock();
    m_acquired = true;
    return m_instance;
  }

  void Release() {
    if (!m_acquired) return;
    m_acquired = false;
    m_instance = nullptr;
    Record& record = GetRecord();
    T* last = nullptr;
    record.lock.Lock();
    if (--record.count == 0) {
      last = record.instance;
      record.instance = nullptr;
    }
    record.lock.Unlock();
    // Destroyed outside the lock: a loop's destructor waits for its thread.
    delete last;
  }

  static int GetUseCount() {
    Record& record = GetRecord();
    record.lock.Lock();
    const int count = record.count;
    record.lock.Unlock();
    return count;
  }

 private:
  struct Record {
    T* instance = nullptr;
    int count = 0;
    Lock lock;
    bool InUse() const noexcept { return count > 0; }
  };
  // Not a static object: handles may be released during static destruction.
  static Record& GetRecord() { return TProcessWide<Record>::Get(); }

  T* m_instance = nullptr;
  bool m_acquired = false;
};

}  // namespace Wexel::System
