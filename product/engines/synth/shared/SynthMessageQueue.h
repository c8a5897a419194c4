// Messages raised on the audio thread: counted there without allocation or I/O, printed later
// by a call that is not on the audio thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace Qor::Synth {

enum class QueuedMessage : int {
  kNoSlot = 0,        // "Error - no slot for new voice"
  kActiveCount,       // "Error in DecreaseActiveVoiceCount()"
  kConvertingFreeze,  // "!!! WARNING: Converting data in SetFreezeBuffer()"
  kIllegalMagnitude,  // "!!! ERROR: Illegal value in SetFreezeBuffer(), (mag < 0)"
  kIllegalFrequency,  // "!!! ERROR: Illegal value in SetFreezeBuffer(), (frq < 0)"
  kFreezeTooLarge,    // "!!! ERROR: Freeze data too large in SetFreezeBuffer()"
  kCount
};

class MessageQueue {
 public:
  static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

  // Audio thread: counts one occurrence.
  void Post(QueuedMessage m) noexcept { m_counts[int(m)].fetch_add(1, std::memory_order_relaxed); }
  // Any thread: the occurrences counted so far, without taking them.
  std::uint32_t Pending(QueuedMessage m) const noexcept {
    return m_counts[int(m)].load(std::memory_order_relaxed);
  }
  // Not the audio thread: prints each counted message once per occurrence and clears the
  // counts. Returns the number of lines printed.
  int Flush();

  static const char* Text(QueuedMessage m) noexcept;

 private:
  std::atomic<std::uint32_t> m_counts[int(QueuedMessage::kCount)] = {};
};

}  // namespace Qor::Synth
