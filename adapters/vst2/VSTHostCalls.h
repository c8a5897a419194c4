// The host calls that belong on the host's user-interface thread (edit gestures, automation,
// ioChanged, updateDisplay). Made there they go to the host at once; made on another thread
// they are marked in preallocated slots, one per parameter, that coalesce until the next call
// the host makes on its user-interface thread drains them. Marking allocates nothing and takes
// no lock, so the audio thread may mark.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/vst2/VSTEffectBase.h"

namespace WexelExt::VSTPlugin {

class CVSTHostCalls {
 public:
  // A pending ioChanged that no user-interface call drained for this many timer ticks is sent
  // from the timer thread: hosts accept it there, and a latency change must not wait for an
  // editor that is never opened.
  static constexpr int kIOChangedGraceTicks = 3;

  CVSTHostCalls(Wexel::Vst2::CVstEffectBase& effect, int parameterCount);

  // The calling thread becomes the host's user-interface thread.
  void BindToCurrentThread() noexcept { m_uiThread.store(std::this_thread::get_id()); }
  bool IsUIThread() const noexcept { return m_uiThread.load() == std::this_thread::get_id(); }

  // While it lives, the edits its thread makes reach no host: a state load announces a change
  // of values, never a gesture (hosts in touch or latch mode would write automation).
  class CRestoreScope {
   public:
    explicit CRestoreScope(CVSTHostCalls& calls) noexcept
        : m_calls(calls), m_saved(calls.m_restoringThread.exchange(std::this_thread::get_id())) {}
    ~CRestoreScope() { m_calls.m_restoringThread.store(m_saved); }
    CRestoreScope(const CRestoreScope&) = delete;
    CRestoreScope& operator=(const CRestoreScope&) = delete;

   private:
    CVSTHostCalls& m_calls;
    std::thread::id m_saved;
  };

  void BeginEdit(int index);
  // On the user-interface thread the effect's setParameterAutomated; elsewhere the automation
  // call alone, later (the value is set already).
  void Automate(int index, float normalized);
  void EndEdit(int index);
  void IOChanged();
  void UpdateDisplay();

  // On the user-interface thread: every marked call, per parameter in gesture order (begin,
  // value, end). Elsewhere nothing.
  void Drain();
  // The timer thread's share: the grace period of a pending ioChanged.
  void Tick();
  bool HasPending() const noexcept { return m_pending.load(std::memory_order_acquire); }

 private:
  enum : std::uint32_t { kBegin = 1, kValue = 2, kEnd = 4 };
  struct Slot {
    std::atomic<std::uint32_t> flags{0};
    std::atomic<float> value{0.0f};
  };

  bool Valid(int index) const noexcept {
    return index >= 0 && index < m_count && m_restoringThread.load() != std::this_thread::get_id();
  }
  void Mark(int index, std::uint32_t flag) noexcept;

  Wexel::Vst2::CVstEffectBase& m_effect;
  int m_count;
  std::unique_ptr<Slot[]> m_slots;
  std::atomic<std::thread::id> m_uiThread{std::this_thread::get_id()};
  std::atomic<std::thread::id> m_restoringThread{};
  std::atomic<bool> m_pending{false};
  std::atomic<bool> m_ioChanged{false};
  std::atomic<int> m_ioChangedAge{0};
  std::atomic<bool> m_updateDisplay{false};
};

}  // namespace WexelExt::VSTPlugin
