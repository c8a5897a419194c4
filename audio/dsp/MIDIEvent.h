// MIDI events: four message bytes, a byte count and a time in samples from the start
// of the block; the receiver interface; and the stable, allocation-free time sort.
#pragma once

#include <cstdint>

#include "core/Collections.h"

namespace Wexel::Audio::MIDI {

class IConstMIDIEvent {
 public:
  // Number of valid message bytes.
  virtual std::int32_t GetSize() const = 0;
  virtual const std::uint8_t* GetData() const = 0;
  // Samples from the block start; fractions allowed.
  virtual double GetTime() const = 0;
  virtual ~IConstMIDIEvent() = default;
};

class IMIDIEvent : public virtual IConstMIDIEvent {
 public:
  using IConstMIDIEvent::GetData;
  virtual void SetSize(std::int32_t size) = 0;
  virtual std::uint8_t* GetData() = 0;
  virtual void SetTime(double time) = 0;
};

using IConstMIDIEvents = Containers::IConstVector<IConstMIDIEvent>;
using IMIDIEvents = Containers::IVector<IMIDIEvent>;

// A value event. Copies, moves and the sort transfer the three value fields only.
class CMIDIEvent : public IMIDIEvent {
 public:
  CMIDIEvent() noexcept = default;
  CMIDIEvent(const CMIDIEvent& other) noexcept : IConstMIDIEvent(), IMIDIEvent() { CopyFields(other); }
  // From any event: size and time, and the data bytes up to the event's size (at most
  // four; the rest stay 0). Another CMIDIEvent gives all four bytes.
  explicit CMIDIEvent(const IConstMIDIEvent& other) noexcept;
  CMIDIEvent& operator=(const CMIDIEvent& other) noexcept {
    CopyFields(other);
    return *this;
  }

  std::int32_t GetSize() const override { return m_size; }
  const std::uint8_t* GetData() const override { return m_data; }
  double GetTime() const override { return m_time; }
  void SetSize(std::int32_t size) override { m_size = size; }
  std::uint8_t* GetData() override { return m_data; }
  void SetTime(double time) override { m_time = time; }
  // The time without a virtual call, for sorting.
  double Time() const noexcept { return m_time; }

 private:
  void CopyFields(const CMIDIEvent& other) noexcept {
    for (int i = 0; i < 4; ++i) m_data[i] = other.m_data[i];
    m_size = other.m_size;
    m_time = other.m_time;
  }

  std::uint8_t m_data[4] = {0, 0, 0, 0};
  std::int32_t m_size = 3;
  double m_time = 0.0;
};

// The receiver of events.
class IMIDITarget {
 public:
  // True when the event was taken.
  virtual bool SendEvent(const IConstMIDIEvent& event) = 0;
  // True when every event was taken.
  virtual bool SendEvents(const IConstMIDIEvents& events) = 0;
  virtual ~IMIDITarget() = default;
};

// The owning event list that holds its events by pointer; an empty one is the empty list.
using CMIDIEventCollection = CoreUtilities::TCollection<CMIDIEvent, IConstMIDIEvent>;

// Sorts count events in place by time; events of equal time keep their order. A null
// array or a count below 2 changes nothing. Nothing is allocated: the only scratch is
// a fixed cache of 64 to 512 events on the stack. O(n log n) while the merged runs fit
// the cache; larger merges split by rotation, adding a log(n / 512) factor of moves.
void SortMIDIEvents(CMIDIEvent* events, std::int32_t count) noexcept;

}  // namespace Wexel::Audio::MIDI

// A MIDI output that takes and drops everything.
class CDummyMidiTarget : public Wexel::Audio::MIDI::IMIDITarget {
 public:
  bool SendEvent(const Wexel::Audio::MIDI::IConstMIDIEvent&) override { return true; }
  bool SendEvents(const Wexel::Audio::MIDI::IConstMIDIEvents&) override { return true; }
};
