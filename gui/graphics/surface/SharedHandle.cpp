/*
 * Counts the holders of a native handle and runs its deleter when the last one lets go.
 */
#include "gui/graphics/surface/SharedHandle.h"

namespace Wexel::Graphics {

CSharedHandle* NewSharedHandle(void* handle, CSharedHandle::Deleter deleter) {
  auto* record = new CSharedHandle;
  record->handle = handle;
  record->deleter = deleter;
  return record;
}

void AcquireSharedHandle(CSharedHandle* record) noexcept {
  if (record) record->count.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseSharedHandle(CSharedHandle* record) noexcept {
  if (!record) return;
  // fetch_sub returns the count before the drop, so 1 marks the last holder.
  if (record->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (record->owns && record->handle && record->deleter) record->deleter(record->handle);
  delete record;
}

}  // namespace Wexel::Graphics
