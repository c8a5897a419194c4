// A MIDI target that collects events into a preallocated buffer, keeps them in time
// order, and hands them out in time slices for sub-blocks.
#pragma once

#include <cstdint>

#include "audio/dsp/MIDIEvent.h"
#include "core/DynamicVector.h"
#include "core/VectorAdapter.h"

namespace Wexel::Audio::MIDI {

class CBufferMIDITarget : public IMIDITarget {
 public:
  using Events = Core::TDynamicVector<CMIDIEvent>;

  // Constructs reserved events in advance; they bound how many events the buffer takes.
  explicit CBufferMIDITarget(std::int32_t reserved = 0);
  CBufferMIDITarget(const CBufferMIDITarget&) = delete;
  CBufferMIDITarget& operator=(const CBufferMIDITarget&) = delete;

  // Appends a copy; false (nothing kept) when the reserved events are used up.
  bool SendEvent(const IConstMIDIEvent& event) override;
  // Appends as many as fit, in order; true when all fitted.
  bool SendEvents(const IConstMIDIEvents& events) override;

  // The events before the last LimitToBefore limit (all events without one).
  const IConstMIDIEvents& GetEvents() const noexcept { return m_readView; }
  IMIDIEvents& GetWritableEvents() noexcept { return m_writeView; }
  std::int32_t GetReserved() const noexcept { return m_events.GetCapacity(); }

  void Clear() noexcept;
  // Sets the number of events; beyond the reserved events more are reserved first.
  void Resize(std::int32_t count);
  // Shows only the events before time t and returns the time of the first event at or
  // after t; all events (and the last event's time, 0 when empty) when none reaches t;
  // all events and 0 when t is negative or not a number.
  double LimitToBefore(double t) noexcept;
  // Removes the events before t and moves the rest t samples earlier.
  void ConsumeBefore(double t) noexcept;

 private:
  void SortIfNeeded() noexcept;

  Events m_events;
  bool m_sorted = true;
  CoreUtilities::TConstVectorAdapter<Events, IConstMIDIEvent> m_readView;
  CoreUtilities::TVectorAdapter<Events, IMIDIEvent> m_writeView;
};

}  // namespace Wexel::Audio::MIDI
