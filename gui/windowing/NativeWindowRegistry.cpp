/*
 * Keeps one record per native handle in a process-wide map and delivers messages to the object
 * attached to that record. The map has no lock, and SendToNativeWindow refuses a caller on any
 * thread but the one that made the record. A message goes to the hook when a widget has set one,
 * else to the sink; the hook hands on what it leaves through CallNativeWindowSink, which works on
 * the same event object.
 */
#include "gui/windowing/NativeWindowRegistry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "core/ThreadRole.h"
#include "gui/graphics/surface/DisplayScale.h"

namespace Wexel::GUI {

namespace {

// Records sit behind unique_ptr, so a rehash moves the pointers and not the records: a
// NativeWindowRecord pointer stays good until its own entry is erased.
std::unordered_map<NativeHandle, std::unique_ptr<NativeWindowRecord>>& Table() {
  static std::unordered_map<NativeHandle, std::unique_ptr<NativeWindowRecord>> table;
  return table;
}

std::atomic<std::size_t> g_threadFaults{0};

}  // namespace

bool CheckWindowThread(const NativeWindowRecord& record, const char* entryPoint) {
  if (record.thread == std::this_thread::get_id()) return true;
  // The counter is atomic because callers that get here are on other threads, and several may
  // arrive at once.
  ++g_threadFaults;
  char what[160];
  std::snprintf(what, sizeof what, "%s on window 0x%llx from a thread that is not the window's", entryPoint,
                static_cast<unsigned long long>(record.handle));
#if WEXEL_THREAD_CHECKS
  System::ThreadRoleViolation(what);
#else
  std::fprintf(stderr, "Refused: %s\n", what);
#endif
  return false;
}

std::size_t GetWindowThreadFaultCount() { return g_threadFaults.load(); }

NativeWindowRecord* FindNativeWindow(NativeHandle handle) {
  if (handle == 0) return nullptr;
  auto& table = Table();
  auto it = table.find(handle);
  return it == table.end() ? nullptr : it->second.get();
}

NativeWindowRecord& GetOrAddNativeWindow(NativeHandle handle) {
  // operator[] adds an empty slot for an unknown handle, and the empty slot marks a record still
  // to be made.
  auto& slot = Table()[handle];
  if (!slot) {
    slot = std::make_unique<NativeWindowRecord>();
    slot->handle = handle;
  }
  return *slot;
}

void RemoveNativeWindow(NativeHandle handle) { Table().erase(handle); }

std::vector<NativeHandle> GetOwnedNativeWindows(NativeHandle owner) {
  std::vector<NativeHandle> owned;
  if (owner == 0) return owned;
  for (auto& [handle, record] : Table()) {
    if (record->ours && (record->owner == owner || record->parent == owner)) owned.push_back(handle);
  }
  return owned;
}

std::size_t GetNativeWindowCount() { return Table().size(); }

bool IsInForeignWindow(NativeHandle handle) {
  const NativeWindowRecord* r = FindNativeWindow(handle);
  if (r == nullptr || !r->ours) return false;
  // Climbs parent by parent: a window without the Child bit ends the climb as a top-level of ours,
  // while a child whose parent is unknown or not ours lies in a foreign window.
  for (; r != nullptr; r = FindNativeWindow(r->parent)) {
    if ((r->style & Style::Child) == 0) return false;
    const NativeWindowRecord* parent = FindNativeWindow(r->parent);
    if (parent == nullptr || !parent->ours) return true;
  }
  return false;
}

void SetNativeWindowScale(NativeHandle handle, double scale) {
  if (NativeWindowRecord* record = FindNativeWindow(handle))
    record->scale = std::isfinite(scale) && scale > 0 ? scale : 0;
}

double GetNativeWindowScale(NativeHandle handle) {
  // Bounded: a parent link that loops must not hang the caller.
  const NativeWindowRecord* r = FindNativeWindow(handle);
  // A child with scale 0 under a parent with scale 1.5 answers 1.5; if all the windows looked at
  // hold 0, the display scale is the answer.
  for (int depth = 0; r != nullptr && depth < 64; ++depth, r = FindNativeWindow(r->parent))
    if (r->scale > 0) return r->scale;
  return Graphics::GetDisplayScale();
}

void UnwatchNativeWindowDestruction(NativeHandle handle, std::uint64_t watch) {
  NativeWindowRecord* record = FindNativeWindow(handle);
  if (record == nullptr || watch == 0) return;
  auto& w = record->destroyWatchers;
  w.erase(std::remove_if(w.begin(), w.end(), [watch](const auto& e) { return e.first == watch; }), w.end());
}

void RunDestroyWatchers(NativeHandle handle) {
  NativeWindowRecord* record = FindNativeWindow(handle);
  if (record == nullptr) return;
  // Taken out before the calls, since a watcher may remove the record or change its list; the loop
  // then touches nothing but the local vector.
  auto watchers = std::move(record->destroyWatchers);
  record->destroyWatchers.clear();
  for (auto& [id, watcher] : watchers) watcher();
}

std::intptr_t SendToNativeWindow(NativeHandle handle, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
  NativeWindowRecord* record = FindNativeWindow(handle);
  if (record == nullptr || !CheckWindowThread(*record, "a message")) return 0;
  INativeWindowSink* target = record->hook != nullptr ? record->hook : record->sink;
  if (target == nullptr) return 0;
  CNativeEvent event(handle, message, wParam, lParam);
  target->OnNativeMessage(event);
  // The answer lies in the event on this stack, so it can be read even when the handler destroyed
  // the window and its record.
  return event.GetResult();
}

std::intptr_t CallNativeWindowSink(INativeEvent& event) {
  NativeWindowRecord* record = FindNativeWindow(event.GetWindowHandle());
  if (record == nullptr || record->sink == nullptr) {
    // Stored as well as returned, so that a caller reading the event finds no earlier answer in
    // it.
    event.SetResult(0);
    return 0;
  }
  record->sink->OnNativeMessage(event);
  return event.GetResult();
}

}  // namespace Wexel::GUI
