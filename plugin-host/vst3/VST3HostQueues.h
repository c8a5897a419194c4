// The host's side of a block's parameter changes and events. Storage is reserved when a list is
// made, so that filling and reading one in a block allocates nothing; past its capacity a list
// refuses more (as the interfaces allow).
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace Wexel::Audio::VST3Host {

using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;

// The reference count the host objects share; they start at one, owned by their maker.
#define WEXEL_VST3_REFCOUNT                                               \
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_refCount; } \
  Steinberg::uint32 PLUGIN_API release() override {                       \
    const Steinberg::uint32 left = --m_refCount;                          \
    if (left == 0) delete this;                                           \
    return left;                                                          \
  }                                                                       \
  std::atomic<Steinberg::uint32> m_refCount{1};

class CParamValueQueue final : public Steinberg::Vst::IParamValueQueue {
 public:
  struct Point {
    int32 offset;
    ParamValue value;
  };
  explicit CParamValueQueue(ParamID id = 0, int capacity = 64) : m_id(id) {
    m_points.reserve(std::size_t(capacity));
  }
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  ParamID PLUGIN_API getParameterId() override { return m_id; }
  int32 PLUGIN_API getPointCount() override { return int32(m_points.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override;
  tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override;
  void Reset(ParamID id) noexcept {
    m_id = id;
    m_points.clear();
  }
  const std::vector<Point>& Points() const noexcept { return m_points; }
  WEXEL_VST3_REFCOUNT

 private:
  ParamID m_id;
  std::vector<Point> m_points;
};

// Parameter changes of one block: up to `capacity` parameters, each with up to `points` points.
class CParameterChanges final : public Steinberg::Vst::IParameterChanges {
 public:
  explicit CParameterChanges(int capacity = 64, int points = 64);
  ~CParameterChanges();
  CParameterChanges(const CParameterChanges&) = delete;
  CParameterChanges& operator=(const CParameterChanges&) = delete;
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  int32 PLUGIN_API getParameterCount() override { return m_used; }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;
  void Clear() noexcept { m_used = 0; }
  // Adds one point to the queue of id; false when the list or the queue is full.
  bool Add(ParamID id, int32 offset, ParamValue value);
  // The last value of id in this block, or -1 when it has none.
  ParamValue Last(ParamID id) const;
  WEXEL_VST3_REFCOUNT

 private:
  std::vector<CParamValueQueue*> m_queues;
  int32 m_used = 0;
};

class CEventList final : public Steinberg::Vst::IEventList {
 public:
  explicit CEventList(int capacity = 512) { m_events.reserve(std::size_t(capacity)); }
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  int32 PLUGIN_API getEventCount() override { return int32(m_events.size()); }
  tresult PLUGIN_API getEvent(int32 index, Steinberg::Vst::Event& e) override;
  tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;
  void Clear() noexcept { m_events.clear(); }
  void NoteOn(int32 offset, int channel, int pitch, float velocity);
  void NoteOff(int32 offset, int channel, int pitch);
  // A legacy controller event (controller 129 is pitch bend with value and value2).
  void Controller(int32 offset, int channel, int controller, int value, int value2 = 0);
  const std::vector<Steinberg::Vst::Event>& Events() const noexcept { return m_events; }
  WEXEL_VST3_REFCOUNT

 private:
  std::vector<Steinberg::Vst::Event> m_events;
};

}  // namespace Wexel::Audio::VST3Host
