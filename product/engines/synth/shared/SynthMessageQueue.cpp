/*
 * Turns the counts raised by Post into printed lines: Flush takes each count, looks up its text
 * and hands it to PrintMessage. Lines come out grouped in enum order, not in the order they were
 * posted.
 */
#include "product/engines/synth/shared/SynthMessageQueue.h"

#include "product/engines/synth/shared/SynthMessages.h"

namespace Qor::Synth {

const char* MessageQueue::Text(QueuedMessage m) noexcept {
  switch (m) {
    case QueuedMessage::kNoSlot:
      return "Error - no slot for new voice\n";
    case QueuedMessage::kActiveCount:
      return "Error in DecreaseActiveVoiceCount()\n";
    case QueuedMessage::kConvertingFreeze:
      return "!!! WARNING: Converting data in SetFreezeBuffer()\n";
    case QueuedMessage::kIllegalMagnitude:
      return "!!! ERROR: Illegal value in SetFreezeBuffer(), (mag < 0)\n";
    case QueuedMessage::kIllegalFrequency:
      return "!!! ERROR: Illegal value in SetFreezeBuffer(), (frq < 0)\n";
    case QueuedMessage::kFreezeTooLarge:
      return "!!! ERROR: Freeze data too large in SetFreezeBuffer()\n";
    default:
      return "";
  }
}

int MessageQueue::Flush() {
  int lines = 0;
  for (int i = 0; i < int(QueuedMessage::kCount); ++i) {
    // Reading and zeroing in one atomic step keeps a Post that lands during the flush: it is
    // either in n or left for the next flush.
    const std::uint32_t n = m_counts[i].exchange(0, std::memory_order_relaxed);
    for (std::uint32_t k = 0; k < n; ++k) {
      PrintMessage(Text(QueuedMessage(i)));
      ++lines;
    }
  }
  return lines;
}

}  // namespace Qor::Synth
