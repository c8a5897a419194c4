/*
 * Collects MIDI events into storage sized at construction and hands them back in time order, cut
 * to the part before a given time. Sending appends and marks the buffer unsorted; sorting waits
 * until LimitToBefore or ConsumeBefore needs the order. A caller working in sub-blocks limits,
 * reads the view, then consumes the same span, which moves the remaining events to the new start.
 */
#include "audio/dsp/BufferMIDITarget.h"

#include <algorithm>
#include <cmath>

namespace Wexel::Audio::MIDI {

CBufferMIDITarget::CBufferMIDITarget(std::int32_t reserved)
    : m_events(std::max(reserved, 0)), m_readView(m_events), m_writeView(m_events) {
  // The initializer list has built the events; setting the count to zero keeps them as capacity,
  // the bound that SendEvent and SendEvents check.
  m_events.Resize(0, false);
}

bool CBufferMIDITarget::SendEvent(const IConstMIDIEvent& event) {
  const std::int32_t count = m_events.GetCount();
  if (count >= m_events.GetCapacity()) return false;
  m_events.Resize(count + 1, false);
  m_events[count] = CMIDIEvent(event);
  m_sorted = false;
  return true;
}

bool CBufferMIDITarget::SendEvents(const IConstMIDIEvents& events) {
  const std::int32_t count = m_events.GetCount();
  const std::int32_t room = m_events.GetCapacity() - count;
  const std::int32_t taken = std::min(room, events.GetCount());
  if (taken > 0) {
    m_events.Resize(count + taken, false);
    for (std::int32_t i = 0; i < taken; ++i) m_events[count + i] = CMIDIEvent(events.GetAt(i));
    m_sorted = false;
  }
  return taken == events.GetCount();
}

void CBufferMIDITarget::Clear() noexcept {
  m_events.Resize(0, false);  // within capacity: never reallocates
  m_readView.SetVisibleCount(-1);
  m_sorted = true;
}

void CBufferMIDITarget::Resize(std::int32_t count) {
  if (count < 0) count = 0;
  const std::int32_t old = m_events.GetCount();
  m_events.Resize(count, false);
  // Reused slots may hold old events; new ones read as default events.
  for (std::int32_t i = old; i < count; ++i) m_events[i] = CMIDIEvent();
  if (count > old) m_sorted = false;
}

void CBufferMIDITarget::SortIfNeeded() noexcept {
  if (m_sorted) return;
  SortMIDIEvents(m_events.GetElements(), m_events.GetCount());
  m_sorted = true;
}

double CBufferMIDITarget::LimitToBefore(double t) noexcept {
  SortIfNeeded();
  m_readView.SetVisibleCount(-1);
  if (!(t >= 0)) return 0.0;
  const std::int32_t count = m_events.GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    // With events at 0, 64 and 128, a limit of 64 shows one event and returns 64: an event exactly
    // at the limit belongs to the next slice.
    if (m_events[i].GetTime() >= t) {
      m_readView.SetVisibleCount(i);
      return m_events[i].GetTime();
    }
  }
  return count > 0 ? m_events[count - 1].GetTime() : 0.0;
}

void CBufferMIDITarget::ConsumeBefore(double t) noexcept {
  SortIfNeeded();
  if (std::isnan(t)) return;
  const std::int32_t count = m_events.GetCount();
  std::int32_t first = 0;
  while (first < count && m_events[first].GetTime() < t) ++first;
  for (std::int32_t i = first; i < count; ++i) {
    m_events[i - first] = m_events[i];
    // Subtracting the same t everywhere keeps the order, so m_sorted stays true: consuming 64 from
    // 0, 64 and 128 leaves 0 and 64.
    m_events[i - first].SetTime(m_events[i - first].GetTime() - t);
  }
  m_events.Resize(count - first, false);
  m_readView.SetVisibleCount(-1);
}

}  // namespace Wexel::Audio::MIDI
