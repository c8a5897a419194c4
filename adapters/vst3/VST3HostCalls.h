// Calls from the plug-in to the host's component handler. The host expects them on its
// user-interface thread: a call made there goes straight to the handler (after whatever
// is queued, to keep the order); a call from any other thread is queued without a lock
// and delivered when the user-interface thread next drains the queue.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace WexelExt::VST3Plugin {

struct CHostCall {
  enum EKind : std::uint8_t { kBeginEdit, kPerformEdit, kEndEdit, kRestart, kDirty };
  EKind kind = kPerformEdit;
  Steinberg::Vst::ParamID id = 0;
  double value = 0.0;      // the normalized value of a perform-edit, computed when it was asked for
  std::int32_t flags = 0;  // restart flags
};

// A bounded queue for many producers and one consumer that never blocks and never
// allocates (each slot carries a sequence number).
class CHostCallQueue {
 public:
  static constexpr std::size_t kCapacity = 4096;

  CHostCallQueue() noexcept;
  // False when the queue is full; the call is dropped.
  bool Push(const CHostCall& call) noexcept;
  // The consumer's side.
  bool Pop(CHostCall& call) noexcept;

 private:
  struct Slot {
    std::atomic<std::size_t> sequence{0};
    CHostCall call;
  };
  std::array<Slot, kCapacity> m_slots;
  alignas(64) std::atomic<std::size_t> m_head{0};
  alignas(64) std::atomic<std::size_t> m_tail{0};
};

class CVST3HostCalls {
 public:
  CVST3HostCalls() = default;
  CVST3HostCalls(const CVST3HostCalls&) = delete;
  CVST3HostCalls& operator=(const CVST3HostCalls&) = delete;
  ~CVST3HostCalls();

  // The host's user-interface thread is the one that calls this (initialize).
  void BindToCurrentThread() noexcept;
  bool IsUIThread() const noexcept;

  // User-interface thread only. Keeps one reference; null forgets the handler.
  void SetHandler(Steinberg::Vst::IComponentHandler* handler);
  Steinberg::Vst::IComponentHandler* GetHandler() const noexcept { return m_handler; }

  // Any thread except the audio thread (which never speaks to the handler).
  void BeginEdit(Steinberg::Vst::ParamID id) { Call({CHostCall::kBeginEdit, id, 0.0, 0}); }
  void PerformEdit(Steinberg::Vst::ParamID id, double normalized) {
    Call({CHostCall::kPerformEdit, id, normalized, 0});
  }
  void EndEdit(Steinberg::Vst::ParamID id) { Call({CHostCall::kEndEdit, id, 0.0, 0}); }
  void Restart(std::int32_t flags) { Call({CHostCall::kRestart, 0, 0.0, flags}); }
  void SetDirty() { Call({CHostCall::kDirty, 0, 0.0, 0}); }

  // User-interface thread: delivers what other threads queued.
  void Drain();
  // Calls dropped because the queue was full.
  std::uint64_t GetDroppedCount() const noexcept { return m_dropped.load(); }

 private:
  void Call(const CHostCall& call);
  void Deliver(const CHostCall& call);

  Steinberg::Vst::IComponentHandler* m_handler = nullptr;
  Steinberg::Vst::IComponentHandler2* m_handler2 = nullptr;
  std::atomic<std::thread::id> m_uiThread{};
  CHostCallQueue m_queue;
  std::atomic<std::uint64_t> m_dropped{0};
};

}  // namespace WexelExt::VST3Plugin
