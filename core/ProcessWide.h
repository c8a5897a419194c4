// Objects a library keeps for the whole process (registries, shared settings, tables), freed
// together when the plug-in module is left for the last time, so that a host that unloads
// and loads the module again loses no memory. Each is made again on its next use.
#pragma once

#include <atomic>

namespace Wexel::System {

// Registers release, called once by the next ReleaseProcessWideObjects (in the reverse order
// of registration). Any thread.
void AtProcessWideRelease(void (*release)());
// Runs and forgets every registered release. Only when nothing of the library runs any more
// (the module's last exit): the objects go while no one uses them.
void ReleaseProcessWideObjects();

// One process-wide T, made with new T() at the first Get after the start or after a release.
// A T with a member InUse() that answers true at the release is kept, never destroyed under
// a user.
template <class T>
class TProcessWide {
 public:
  static T& Get() {
    if (T* object = s_object.load(std::memory_order_acquire)) return *object;
    return Make();
  }

 private:
  static T& Make();
  static void Release() {
    T* object = s_object.load(std::memory_order_acquire);
    if (!object) return;
    if constexpr (requires(T & t) { t.InUse(); }) {
      if (object->InUse()) return;
    }
    s_object.store(nullptr, std::memory_order_release);
    delete object;
  }
  static inline std::atomic<T*> s_object{nullptr};
};

namespace Detail {
// Serialises the first Get of every process-wide object.
void LockProcessWide();
void UnlockProcessWide();
}  // namespace Detail

template <class T>
T& TProcessWide<T>::Make() {
  Detail::LockProcessWide();
  T* object = s_object.load(std::memory_order_acquire);
  if (!object) {
    object = new T();
    s_object.store(object, std::memory_order_release);
    AtProcessWideRelease(&Release);
  }
  Detail::UnlockProcessWide();
  return *object;
}

}  // namespace Wexel::System
