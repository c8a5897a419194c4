// Calls from the plug-in to the host's component handler. The host expects them on its
// user-interface thread: a call made there goes straight to the handler (after whatever
// is pending, to keep the order); a call from any other thread is recorded without a lock
// and delivered when the user-interface thread next drains.
//
// Pending calls are coalesced rather than queued, so that nothing is lost however long the
// user-interface thread is away: each parameter keeps its latest value and the begin and
// end of its gesture, restart requests keep the union of their flags, and the dirty mark
// is one flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace WexelExt::VST3Plugin {

// What one parameter has pending: bits set by any thread, taken whole by the consumer.
class CPendingEdit {
 public:
  enum EBits : std::uint32_t {
    kBegin = 1,
    kPerform = 2,
    kEnd = 4,
    kBeginAgain = 8,  // a gesture began after the pending end: delivered after it
  };
  void Begin() noexcept;
  void Perform(double normalized) noexcept;
  void End() noexcept;
  // The pending bits (cleared) and the latest value.
  std::uint32_t Take(double& normalized) noexcept;

 private:
  void Update(std::uint32_t (*step)(std::uint32_t)) noexcept;
  std::atomic<std::uint32_t> m_bits{0};
  std::atomic<double> m_value{0.0};
};

class CVST3HostCalls {
 public:
  CVST3HostCalls() = default;
  CVST3HostCalls(const CVST3HostCalls&) = delete;
  CVST3HostCalls& operator=(const CVST3HostCalls&) = delete;
  ~CVST3HostCalls();

  // Parameters 0 to count - 1 can be edited from other threads; set before any edit.
  void SetParameterCount(int count);
  // The host's user-interface thread is the one that calls this (initialize).
  void BindToCurrentThread() noexcept;
  bool IsUIThread() const noexcept;

  // User-interface thread only. Keeps one reference; null forgets the handler.
  void SetHandler(Steinberg::Vst::IComponentHandler* handler);
  Steinberg::Vst::IComponentHandler* GetHandler() const noexcept { return m_handler; }

  // Any thread except the audio thread (which never speaks to the handler).
  void BeginEdit(Steinberg::Vst::ParamID id);
  void PerformEdit(Steinberg::Vst::ParamID id, double normalized);
  void EndEdit(Steinberg::Vst::ParamID id);
  void Restart(std::int32_t flags);
  void SetDirty();

  // User-interface thread: delivers what other threads asked for: each parameter's
  // gesture and latest value, then the restart flags, then the dirty mark.
  void Drain();

  // While it lives, the edit gestures and dirty marks that the calling thread asks for
  // are dropped: a restored state is no edit of the user's, and the host learns of the
  // new values through one restart instead.
  class CRestoreScope {
   public:
    explicit CRestoreScope(CVST3HostCalls& calls) noexcept
        : m_calls(calls), m_saved(calls.m_restoringThread.exchange(std::this_thread::get_id())) {}
    ~CRestoreScope() { m_calls.m_restoringThread.store(m_saved); }
    CRestoreScope(const CRestoreScope&) = delete;
    CRestoreScope& operator=(const CRestoreScope&) = delete;

   private:
    CVST3HostCalls& m_calls;
    std::thread::id m_saved;
  };
  // Edits from other threads of a parameter past the count (never expected), not delivered.
  std::uint64_t GetDroppedCount() const noexcept { return m_dropped.load(); }

 private:
  // The record of id, or null (counted) past the count.
  CPendingEdit* Pending(Steinberg::Vst::ParamID id) noexcept;
  void DeliverEdit(Steinberg::Vst::ParamID id, std::uint32_t bits, double value);

  Steinberg::Vst::IComponentHandler* m_handler = nullptr;
  Steinberg::Vst::IComponentHandler2* m_handler2 = nullptr;
  std::atomic<std::thread::id> m_uiThread{};
  std::atomic<std::thread::id> m_restoringThread{};
  bool IsRestoring() const noexcept { return m_restoringThread.load() == std::this_thread::get_id(); }
  std::unique_ptr<CPendingEdit[]> m_edits;
  int m_count = 0;
  std::atomic<std::uint32_t> m_anyEdit{0};
  std::atomic<std::int32_t> m_restartFlags{0};
  std::atomic<bool> m_dirty{false};
  std::atomic<std::uint64_t> m_dropped{0};
};

}  // namespace WexelExt::VST3Plugin
