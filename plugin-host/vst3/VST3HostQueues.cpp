/*
 * Carries one block's parameter points and events between host and plug-in. Changes enter through
 * Add or a direct addParameterData, which finds or claims the queue of an id, and then addPoint;
 * they are read back by index or through Last. The event list takes events through addEvent,
 * directly or from the note and controller helpers. Nothing here locks, so a list belongs to one
 * thread at a time.
 */
#include "plugin-host/vst3/VST3HostQueues.h"

#include "platform/vst3/Iid.h"

#include <cstring>

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

using Wexel::VST3::Answer;
using Wexel::VST3::IidEqual;

// --- Parameter changes ---

tresult PLUGIN_API CParamValueQueue::queryInterface(const TUID iid, void** obj) {
  return Answer<CParamValueQueue, IParamValueQueue>(this, iid, obj);
}

tresult PLUGIN_API CParamValueQueue::getPoint(int32 index, int32& offset, ParamValue& value) {
  if (index < 0 || index >= int32(m_points.size())) return kResultFalse;
  offset = m_points[std::size_t(index)].offset;
  value = m_points[std::size_t(index)].value;
  return kResultOk;
}

tresult PLUGIN_API CParamValueQueue::addPoint(int32 offset, ParamValue value, int32& index) {
  // Compared with the real capacity, which reserve may have made larger than requested; growing
  // here would allocate during a block.
  if (m_points.size() == m_points.capacity()) return kResultFalse;
  // Points are appended, not sorted by offset: the third one added gets index 2 whatever its
  // offset.
  index = int32(m_points.size());
  m_points.push_back({offset, value});
  return kResultOk;
}

CParameterChanges::CParameterChanges(int capacity, int points) {
  m_queues.reserve(std::size_t(capacity));
  for (int i = 0; i < capacity; ++i) m_queues.push_back(new CParamValueQueue(0, points));
}

CParameterChanges::~CParameterChanges() {
  // Gives up only the list's own reference; a queue still held elsewhere outlives the list.
  for (CParamValueQueue* queue : m_queues) queue->release();
}

tresult PLUGIN_API CParameterChanges::queryInterface(const TUID iid, void** obj) {
  return Answer<CParameterChanges, IParameterChanges>(this, iid, obj);
}

IParamValueQueue* PLUGIN_API CParameterChanges::getParameterData(int32 index) {
  // Bounded by m_used, not by the vector's size: queues past it still hold ids and points of
  // earlier blocks.
  return index >= 0 && index < m_used ? m_queues[std::size_t(index)] : nullptr;
}

IParamValueQueue* PLUGIN_API CParameterChanges::addParameterData(const ParamID& id, int32& index) {
  for (int32 i = 0; i < m_used; ++i)
    if (m_queues[std::size_t(i)]->getParameterId() == id) {
      index = i;
      return m_queues[std::size_t(i)];
    }
  if (m_used == int32(m_queues.size())) return nullptr;
  index = m_used;
  // Clear only sets m_used to 0, so old points are dropped here, when the queue is claimed again.
  m_queues[std::size_t(m_used)]->Reset(id);
  return m_queues[std::size_t(m_used++)];
}

bool CParameterChanges::Add(ParamID id, int32 offset, ParamValue value) {
  int32 index = 0;
  IParamValueQueue* queue = addParameterData(id, index);
  // index is reused: first the queue's position, now the point's.
  return queue && queue->addPoint(offset, value, index) == kResultOk;
}

ParamValue CParameterChanges::Last(ParamID id) const {
  // A queue can be claimed and get no point, hence the empty test. The result is the point added
  // last, and -1 lies outside the normalised 0..1.
  for (int32 i = 0; i < m_used; ++i)
    if (m_queues[std::size_t(i)]->getParameterId() == id && !m_queues[std::size_t(i)]->Points().empty())
      return m_queues[std::size_t(i)]->Points().back().value;
  return -1;
}

// --- Events ---

tresult PLUGIN_API CEventList::queryInterface(const TUID iid, void** obj) {
  return Answer<CEventList, IEventList>(this, iid, obj);
}

tresult PLUGIN_API CEventList::getEvent(int32 index, Event& e) {
  if (index < 0 || index >= int32(m_events.size())) return kResultFalse;
  e = m_events[std::size_t(index)];
  return kResultOk;
}

tresult PLUGIN_API CEventList::addEvent(Event& e) {
  if (m_events.size() == m_events.capacity()) return kResultFalse;
  m_events.push_back(e);
  return kResultOk;
}

void CEventList::NoteOn(int32 offset, int channel, int pitch, float velocity) {
  Event e{};
  e.type = Event::kNoteOnEvent;
  e.sampleOffset = offset;
  e.noteOn = {int16(channel), int16(pitch), 0.0f, velocity, 0, -1};
  // The result is dropped, so an event for a full list is lost without notice.
  addEvent(e);
}

void CEventList::NoteOff(int32 offset, int channel, int pitch) {
  Event e{};
  e.type = Event::kNoteOffEvent;
  e.sampleOffset = offset;
  e.noteOff = {int16(channel), int16(pitch), 0.0f, -1, 0.0f};
  addEvent(e);
}

void CEventList::Controller(int32 offset, int channel, int controller, int value, int value2) {
  Event e{};
  e.type = Event::kLegacyMIDICCOutEvent;
  e.sampleOffset = offset;
  // Both values must fit 0..127. For pitch bend value is the low seven bits and value2 the high
  // seven: 0 and 64 are the centre.
  e.midiCCOut = {uint8(controller), int8(channel), int8(value), int8(value2)};
  addEvent(e);
}

}  // namespace Wexel::Audio::VST3Host
