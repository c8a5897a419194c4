// The record that every holder of one native handle shares.
#pragma once

#include <atomic>
#include <cstdint>

namespace Wexel::Graphics {

struct CSharedHandle {
  using Deleter = void (*)(void* handle);
  bool owns = true;  // the handle dies with the record
  void* handle = nullptr;
  Deleter deleter = nullptr;
  std::atomic<std::int32_t> count{1};
};

// A new record (count 1) that owns the handle.
CSharedHandle* NewSharedHandle(void* handle, CSharedHandle::Deleter deleter);
// Joins a record: atomic increment.
void AcquireSharedHandle(CSharedHandle* record) noexcept;
// Leaves a record: the holder that takes the count to 0 deletes the owned handle and the record.
void ReleaseSharedHandle(CSharedHandle* record) noexcept;

}  // namespace Wexel::Graphics
