// A host block's MIDI events as the filter reads them when the block is processed in pieces
// no longer than the prepared maximum: the events of each piece, timed from its start.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/dsp/MIDIEvent.h"

namespace Wexel::Audio::MIDI {

// A vector of events seen as the filter's event list.
class CMIDIEventVectorView : public IConstMIDIEvents {
 public:
  explicit CMIDIEventVectorView(const std::vector<CMIDIEvent>& events) noexcept : m_events(events) {}
  std::int32_t GetCount() const override { return std::int32_t(m_events.size()); }
  const IConstMIDIEvent& GetAt(int index) const override { return m_events[std::size_t(index)]; }

 private:
  const std::vector<CMIDIEvent>& m_events;
};

// Replaces piece with the events of block (block times) that fall into [offset, offset +
// frames), in time order, timed from offset; the first piece also takes earlier events and the
// last one later events, clamped into the piece. Allocates nothing while piece's capacity holds
// them.
void SelectMIDIEventsOfPiece(const std::vector<CMIDIEvent>& block, std::int32_t offset, std::int32_t frames,
                             bool last, std::vector<CMIDIEvent>& piece) noexcept;

}  // namespace Wexel::Audio::MIDI
