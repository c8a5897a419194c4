/*
 * Copies each event into a packet of its own and posts it at once, in list order.
 */
#include "adapters/aax/AAXMIDITarget.h"

#include <algorithm>

namespace WexelExt::AAXPlugin {

bool CAAXMIDITarget::SendEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event) {
  if (!m_node) return false;
  AAX_CMidiPacket packet{};
  // A negative time would wrap to a far-off sample: it is the block's start.
  const double time = event.GetTime();
  // The cap keeps the time below 4294967296, since converting a larger double to 32 unsigned bits
  // is undefined.
  packet.mTimestamp = time > 0.0 ? std::uint32_t(std::min(time, 4.0e9)) : 0u;
  const std::uint8_t* data = event.GetData();
  // Longer data is cut to its first four bytes; null data gives length 0, so the copy below
  // touches nothing.
  const int length = data ? std::clamp(event.GetSize(), 0, 4) : 0;
  packet.mLength = std::uint32_t(length);
  std::copy(data, data + length, packet.mData);
  packet.mIsImmediate = false;
  return m_node->PostMIDIPacket(&packet) == AAX_SUCCESS;
}

bool CAAXMIDITarget::SendEvents(const Wexel::Audio::MIDI::IConstMIDIEvents& events) {
  for (int i = 0; i < events.GetCount(); ++i)
    if (!SendEvent(events.GetAt(i))) return false;
  return true;
}

}  // namespace WexelExt::AAXPlugin
