/*
 * Keeps recent time-stamped points in a ring, either numbers or owned curves, and evaluates them
 * at a time x relative to the newest point: a negative x looks back and interpolates, an x of 0 or
 * more gives the newest. SetCapacity has to come before points are added, and each later point
 * needs a later time. Both classes share the same search and rate helpers, which wrap ring
 * positions with a mask and so rely on a power-of-two length. Reading a stream fills a copy,
 * checks the ring's lengths and indexes against each other, and swaps the copy in on success.
 */
#include "math/SweptValues.h"

#include <vector>

#include <bit>
#include <cmath>
#include <memory>
#include <utility>

#include "math/Constant.h"
#include "math/FunctionsLibrary.h"
#include "math/TypeSerializer.h"
#include "serialization/StreamSupport.h"

namespace Wexel::Math {

namespace {

using Serialization::IndexedKey;

// Rounds up to a power of two, so that i & (capacity - 1) can stand in for a modulo: 5 gives 8, 8
// stays 8 and 1 gives 2, while 0 gives a single slot.
std::int32_t CapacityFor(std::uint32_t n) noexcept {
  if (n >= kMaxSweptCapacity) return static_cast<std::int32_t>(kMaxSweptCapacity);
  if (n >= 2 && std::has_single_bit(n)) return static_cast<std::int32_t>(n);
  return static_cast<std::int32_t>(1u << std::bit_width(n));
}

// The interpolation shared by both classes. point(i) and fallback() give the recorded
// point of ring position i (any integer, taken modulo the capacity) and the default.
template <class PointAt, class Fallback>
double Interpolate(const Core::TDynamicVector<double>& times, std::int32_t currentIndex, std::int32_t mask,
                   std::int32_t count, double pointsPerSecond, double x, PointAt point, Fallback fallback) {
  if (count <= 0 || currentIndex < 0) return fallback();
  if (x >= 0) return point(currentIndex);
  // NaN fails the x >= 0 test and so has to be caught here. A single point has no neighbour to
  // interpolate with, so a time before it gives the default.
  if (std::isnan(x) || count == 1) return fallback();
  const auto time = [&](std::int64_t i) { return times[static_cast<std::int32_t>(i & mask)]; };
  const std::int64_t ci = currentIndex;
  const double t = time(ci) + x;
  // Positions are not wrapped here: the recording runs from lo + 1 to ci, and these may be
  // negative because the mask maps them into the ring (-1 & 7 is 7). lo itself marks a time older
  // than the oldest point.
  const std::int64_t lo = ci - count;
  // The guess from the rate only shortens the search; it is kept inside the recording.
  std::int64_t i = ci + FunctionsLibrary::Detail::TruncateToInt32(x * pointsPerSecond + 0.5);
  // From the clamped guess the first loop walks towards newer points and the second back to the
  // last point not later than t, so a wrong rate costs steps and not accuracy. With times 0, 1, 2,
  // 3 and x = -1.5, t is 1.5, i ends at 1 and the result lies halfway between points 1 and 2.
  if (i < lo + 1) i = lo + 1;
  if (i > ci) i = ci;
  while (i < ci - 1 && t > time(i)) ++i;
  while (i > lo && !(t >= time(i))) --i;
  if (i == lo) return fallback();
  const double a = point(i);
  const double b = point(i + 1);
  return (t - time(i)) / (time(i + 1) - time(i)) * (b - a) + a;
}

// The estimated rate of the points, from the oldest to the newest recorded one.
double RateOf(const Core::TDynamicVector<double>& times, std::int32_t currentIndex, std::int32_t mask,
              std::int32_t count) {
  const double newest = times[currentIndex];
  // The oldest point is count - 1 steps back: at index 1 with 4 points and mask 7, -2 & 7 is slot
  // 6. Callers ask only with more than one point, since a single one would divide 0 by 0.
  const double oldest = times[(currentIndex - count + 1) & mask];
  return (count - 1) / (newest - oldest);
}

// A list of doubles under prefix + "Count" and prefix + index. A missing count fails a
// full stream and reads the current length from an incremental one. A missing item
// keeps its slot in an incremental stream while the current list has one; otherwise
// the list fails at once and stays as it was, so a count far above the items present
// costs nothing.
class CDoubleListWriter : public virtual ISerialize {
 public:
  CDoubleListWriter(const char* prefix, const Core::TDynamicVector<double>& list)
      : m_prefix(prefix), m_list(list) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    Core::CCharString countKey(m_prefix);
    countKey.Append("Count");
    const std::int32_t count = m_list.GetCount();
    bool ok = stream.WriteInt(countKey.CStr(), count);
    for (std::int32_t i = 0; i < count; ++i)
      ok = stream.WriteDouble(IndexedKey(m_prefix, i).CStr(), m_list[i]) && ok;
    return ok;
  }

 private:
  const char* m_prefix;
  const Core::TDynamicVector<double>& m_list;
};

class CDoubleListReader : public virtual IDeSerialize {
 public:
  CDoubleListReader(const char* prefix, Core::TDynamicVector<double>& list)
      : m_prefix(prefix), m_list(list) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    const bool incremental = stream.GetStreamFlag();
    Core::CCharString countKey(m_prefix);
    countKey.Append("Count");
    const std::int32_t current = m_list.GetCount();
    std::int32_t count = current;
    if (stream.ReadInt(countKey.CStr(), count)) {
      if (!Serialization::IsAcceptableCount(count)) return false;
    } else if (!incremental) {
      return false;
    }
    // Items gather here and reach m_list only once the last is in. In an incremental stream with
    // no count and only item 1 = 9, a list of 1, 2, 3 becomes 1, 9, 3.
    std::vector<double> staged;
    for (std::int32_t i = 0; i < count; ++i) {
      double value = 0;
      if (stream.ReadDouble(IndexedKey(m_prefix, i).CStr(), value))
        staged.push_back(value);
      else if (incremental && i < current)
        staged.push_back(m_list[i]);
      else
        return false;
    }
    m_list.Resize(count, true);
    for (std::int32_t i = 0; i < count; ++i) m_list[i] = staged[static_cast<std::size_t>(i)];
    return true;
  }

 private:
  const char* m_prefix;
  Core::TDynamicVector<double>& m_list;
};

class CCurveListWriter : public virtual ISerialize {
 public:
  explicit CCurveListWriter(const Core::TDynamicVector<IFunction*>& list) : m_list(list) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    const std::int32_t count = m_list.GetCount();
    bool ok = stream.WriteInt("valueCount", count);
    // Empty slots are written too, so that each curve keeps the ring position that the index and
    // the times refer to.
    for (std::int32_t i = 0; i < count; ++i) {
      Serialization::CTypeSerializer record(m_list[i]);
      ok = stream.WriteObject(IndexedKey("value", i).CStr(), record) && ok;
    }
    return ok;
  }

 private:
  const Core::TDynamicVector<IFunction*>& m_list;
};

// Reads curve records into slots preset with the current curves; owns nothing: the
// caller takes what the slots hold.
class CCurveListReader : public virtual IDeSerialize {
 public:
  // The slots start as the same pointers the current list owns. After a read, a non-null slot that
  // differs from the list holds a new object that the caller must take over or delete, even when
  // the read failed part way.
  explicit CCurveListReader(const Core::TDynamicVector<IFunction*>& current)
      : m_slots(current.begin(), current.end()), m_read(m_slots.size(), 0) {}
  // Stops at the first missing record, unless an incremental stream keeps the current
  // curve of that slot; the slots then end there.
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    const bool incremental = stream.GetStreamFlag();
    const std::int32_t current = GetCount();
    std::int32_t count = current;
    if (stream.ReadInt("valueCount", count)) {
      if (!Serialization::IsAcceptableCount(count)) return false;
    } else if (!incremental) {
      return false;
    }
    if (count < current) {
      m_slots.resize(static_cast<std::size_t>(count));
      m_read.resize(static_cast<std::size_t>(count));
    }
    for (std::int32_t i = 0; i < count; ++i) {
      const std::size_t index = static_cast<std::size_t>(i);
      // One slot is added at a time and before its address is taken, because growing the vector
      // may move its elements.
      if (index >= m_slots.size()) {
        m_slots.push_back(nullptr);
        m_read.push_back(0);
      }
      Serialization::TRuntimeDeSerializer<IFunction> reader(&m_slots[index]);
      // This mark tells a record read as null from one that failed, as both can leave a null
      // pointer in a new slot.
      m_read[index] = stream.ReadObject(IndexedKey("value", i).CStr(), reader) ? 1 : 0;
      if (!m_read[index] && !(incremental && i < current)) return false;
    }
    return true;
  }

  std::int32_t GetCount() const noexcept { return static_cast<std::int32_t>(m_slots.size()); }
  IFunction* GetSlot(std::int32_t i) const noexcept { return m_slots[static_cast<std::size_t>(i)]; }
  bool WasRead(std::int32_t i) const noexcept { return m_read[static_cast<std::size_t>(i)] != 0; }

 private:
  std::vector<IFunction*> m_slots;
  std::vector<unsigned char> m_read;
};

// Reads an integer member: missing in a full stream it becomes 0.
bool ReadMember(const IReadDataStream& stream, const char* key, std::int32_t& member) {
  std::int32_t value = 0;
  if (stream.ReadInt(key, value)) {
    member = value;
    return true;
  }
  if (!stream.GetStreamFlag()) member = 0;
  return false;
}

bool ReadMember(const IReadDataStream& stream, const char* key, double& member) {
  double value = 0;
  if (stream.ReadDouble(key, value)) {
    member = value;
    return true;
  }
  if (!stream.GetStreamFlag()) member = 0.0;
  return false;
}

// The ring's invariants, checked after a read: equal lengths, a power-of-two length
// of at least 2 that matches the mask, and an index and a count inside the ring.
bool IsConsistent(std::int32_t valuesLength, std::int32_t timesLength, std::int32_t mask,
                  std::int32_t currentIndex, std::int32_t count) {
  if (valuesLength != timesLength || valuesLength < 2) return false;
  if (!std::has_single_bit(static_cast<std::uint32_t>(valuesLength))) return false;
  if (mask != valuesLength - 1) return false;
  if (count < 0 || count > valuesLength) return false;
  if (currentIndex < -1 || currentIndex > mask) return false;
  // An index of -1 stands for an empty ring, so index and count must agree: a length of 8 needs
  // mask 7, and an index of 3 needs a count of 1 to 8.
  return (currentIndex == -1) == (count == 0);
}

}  // namespace

// Numbers ------------------------------------------------------------------------------

void CSweptValues::SetCapacity(std::uint32_t n) {
  const std::int32_t capacity = CapacityFor(n);
  m_values.Resize(0, true);
  m_times.Resize(0, true);
  m_values.Resize(capacity, true);
  m_times.Resize(capacity, true);
  for (std::int32_t i = 0; i < capacity; ++i) {
    m_values[i] = 0.0;
    m_times[i] = 0.0;
  }
  m_pointsCount = 0;
  m_mask = capacity - 1;
  m_currentIndex = -1;
}

bool CSweptValues::AddValue(double time, double value) {
  const std::int32_t capacity = m_values.GetCount();
  if (capacity == 0) return false;
  // Written as a negation so that a NaN time is refused along with equal and earlier ones; equal
  // times would make Interpolate divide by 0.
  if (m_currentIndex != -1 && !(time > m_times[m_currentIndex])) return false;
  // Wraps onto the oldest point once the ring is full: with 4 slots, index 3 is followed by 4 & 3
  // = 0, while the count stays at 4.
  m_currentIndex = (m_currentIndex + 1) & m_mask;
  m_pointsCount = m_pointsCount + 1 < capacity ? m_pointsCount + 1 : capacity;
  m_values[m_currentIndex] = value;
  m_times[m_currentIndex] = time;
  if (m_pointsCount > 1) m_pointsPerSecond = RateOf(m_times, m_currentIndex, m_mask, m_pointsCount);
  return true;
}

double CSweptValues::Evaluate(double x) const {
  return Interpolate(
      m_times, m_currentIndex, m_mask, m_pointsCount, m_pointsPerSecond, x,
      [this](std::int64_t i) { return m_values[static_cast<std::int32_t>(i & m_mask)]; },
      [this] { return m_defaultValue; });
}

// Writes the whole ring, unused slots included, together with its index and mask, so that the
// layout can be restored without reordering.
bool CSweptValues::SerializeTo(IWriteDataStream& stream) const {
  bool ok = stream.WriteInt("version", 1);
  ok = stream.WriteObject("values", CDoubleListWriter("value", m_values)) && ok;
  ok = stream.WriteObject("times", CDoubleListWriter("time", m_times)) && ok;
  ok = stream.WriteInt("currentIndex", m_currentIndex) && ok;
  ok = stream.WriteInt("mask", m_mask) && ok;
  ok = stream.WriteInt("pointsCount", m_pointsCount) && ok;
  ok = stream.WriteDouble("duration", m_duration) && ok;
  ok = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && ok;
  ok = stream.WriteDouble("defaultValue", m_defaultValue) && ok;
  return ok;
}

bool CSweptValues::DeSerializeFrom(const IReadDataStream& stream) {
  // Read into a copy, so that a failed read leaves this object as it was.
  CSweptValues staged(*this);
  if (!staged.ReadFrom(stream)) return false;
  Swap(staged);
  return true;
}

// Hands over the state that ReadFrom built in the copy; a member left out here would keep its old
// value after a read.
void CSweptValues::Swap(CSweptValues& other) noexcept {
  std::swap(m_defaultValue, other.m_defaultValue);
  std::swap(m_values, other.m_values);
  std::swap(m_times, other.m_times);
  std::swap(m_currentIndex, other.m_currentIndex);
  std::swap(m_mask, other.m_mask);
  std::swap(m_pointsCount, other.m_pointsCount);
  std::swap(m_duration, other.m_duration);
  std::swap(m_pointsPerSecond, other.m_pointsPerSecond);
}

bool CSweptValues::ReadFrom(const IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  std::int32_t version = 0;
  bool ok = stream.ReadInt("version", version);
  CDoubleListReader values("value", m_values);
  ok = stream.ReadObject("values", values) && ok;
  CDoubleListReader times("time", m_times);
  ok = stream.ReadObject("times", times) && ok;
  ok = ReadMember(stream, "currentIndex", m_currentIndex) && ok;
  ok = ReadMember(stream, "mask", m_mask) && ok;
  ok = ReadMember(stream, "pointsCount", m_pointsCount) && ok;
  ok = ReadMember(stream, "duration", m_duration) && ok;
  ok = ReadMember(stream, "pointsPerSecond", m_pointsPerSecond) && ok;
  ok = ReadMember(stream, "defaultValue", m_defaultValue) && ok;
  // Checked after the last member, since an incremental stream may change a length without its
  // mask. A ring that does not hold together is emptied; DeSerializeFrom then accepts the empty
  // ring from an incremental stream and drops it from a full one.
  if (!IsConsistent(m_values.GetCount(), m_times.GetCount(), m_mask, m_currentIndex, m_pointsCount)) {
    Reset();
    return incremental;
  }
  return ok || incremental;
}

// Leaves a ring without slots: Evaluate gives the default, now 0, and AddValue refuses points
// until the ring has slots again.
void CSweptValues::Reset() {
  m_values.Resize(0, true);
  m_times.Resize(0, true);
  m_currentIndex = 0;
  m_mask = 0;
  m_pointsCount = 0;
  m_defaultValue = 0.0;
}

// Curves --------------------------------------------------------------------------------

CSweptCurvesFunction::CSweptCurvesFunction() : m_defaultFunction(new CConstantFunction(0.0)) {}

CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& other)
    : m_defaultFunction(other.m_defaultFunction ? other.m_defaultFunction->Clone()
                                                : new CConstantFunction(0.0)),
      m_values(other.m_values.GetCount()),
      m_times(other.m_times),
      m_currentIndex(other.m_currentIndex),
      m_mask(other.m_mask),
      m_pointsCount(other.m_pointsCount),
      m_duration(other.m_duration),
      m_pointsPerSecond(other.m_pointsPerSecond) {
  // Slots become null before the first Clone, so that the handler can delete every slot if a later
  // Clone throws. The destructor does not run for an object whose constructor fails, so the
  // handler frees the default as well.
  for (std::int32_t i = 0; i < m_values.GetCount(); ++i) m_values[i] = nullptr;
  try {
    for (std::int32_t i = 0; i < m_values.GetCount(); ++i) {
      m_values[i] = other.m_values[i] ? other.m_values[i]->Clone() : nullptr;
    }
  } catch (...) {
    DestroyCurves(0);
    delete m_defaultFunction;
    throw;
  }
}

CSweptCurvesFunction::~CSweptCurvesFunction() {
  DestroyCurves(0);
  delete m_defaultFunction;
}

// Destroys the curves from a slot on but keeps the length. Cleared pointers mean that a second
// call over the same slots does nothing.
void CSweptCurvesFunction::DestroyCurves(std::int32_t from) noexcept {
  for (std::int32_t i = from; i < m_values.GetCount(); ++i) {
    delete m_values[i];
    m_values[i] = nullptr;
  }
}

void CSweptCurvesFunction::SetCapacity(std::uint32_t n) {
  // The list holds plain pointers, so the curves must go before the resize drops them. The default
  // function is kept.
  DestroyCurves(0);
  const std::int32_t capacity = CapacityFor(n);
  m_values.Resize(0, true);
  m_times.Resize(0, true);
  m_values.Resize(capacity, true);
  m_times.Resize(capacity, true);
  for (std::int32_t i = 0; i < capacity; ++i) {
    m_values[i] = nullptr;
    m_times[i] = 0.0;
  }
  m_pointsCount = 0;
  m_mask = capacity - 1;
  m_currentIndex = -1;
}

bool CSweptCurvesFunction::AddCurve(double time, const IFunction* curve) {
  const std::int32_t capacity = m_values.GetCount();
  if (capacity == 0 || !curve) return false;
  if (m_currentIndex != -1 && !(time > m_times[m_currentIndex])) return false;
  // Cloned before the ring changes, so an exception from Clone leaves it as it was; the caller
  // keeps its own curve.
  IFunction* clone = curve->Clone();
  m_currentIndex = (m_currentIndex + 1) & m_mask;
  m_pointsCount = m_pointsCount + 1 < capacity ? m_pointsCount + 1 : capacity;
  delete m_values[m_currentIndex];
  m_values[m_currentIndex] = clone;
  m_times[m_currentIndex] = time;
  if (m_pointsCount > 1) m_pointsPerSecond = RateOf(m_times, m_currentIndex, m_mask, m_pointsCount);
  return true;
}

void CSweptCurvesFunction::SetDefaultFunction(const IFunction* curve) {
  // Cloned before the old default is deleted, because curve may be that very object.
  IFunction* replacement = curve ? curve->Clone() : new CConstantFunction(0.0);
  delete m_defaultFunction;
  m_defaultFunction = replacement;
}

double CSweptCurvesFunction::Point(std::int64_t index, double y) const {
  const IFunction* curve = m_values[static_cast<std::int32_t>(index & m_mask)];
  // Only a damaged stream leaves an empty slot inside the recording.
  return curve ? curve->Evaluate(y) : Default(y);
}

// x picks the time and y the place on the curves. Only the curves needed for the result are
// evaluated at y: if the older gives 2 and the newer 4, a time midway between them gives 3.
double CSweptCurvesFunction::Evaluate(double x, double y) const {
  return Interpolate(
      m_times, m_currentIndex, m_mask, m_pointsCount, m_pointsPerSecond, x,
      [this, y](std::int64_t i) { return Point(i, y); }, [this, y] { return Default(y); });
}

bool CSweptCurvesFunction::SerializeTo(IWriteDataStream& stream) const {
  bool ok = stream.WriteInt("version", 1);
  ok = stream.WriteObject("values", CCurveListWriter(m_values)) && ok;
  ok = stream.WriteObject("times", CDoubleListWriter("time", m_times)) && ok;
  ok = stream.WriteInt("currentIndex", m_currentIndex) && ok;
  ok = stream.WriteInt("mask", m_mask) && ok;
  ok = stream.WriteInt("pointsCount", m_pointsCount) && ok;
  ok = stream.WriteDouble("duration", m_duration) && ok;
  ok = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && ok;
  Serialization::CTypeSerializer defaultRecord(m_defaultFunction);
  ok = stream.WriteObject("defaultValue", defaultRecord) && ok;
  return ok;
}

bool CSweptCurvesFunction::DeSerializeFrom(const IReadDataStream& stream) {
  // Read into a copy, so that a failed read leaves this object as it was.
  CSweptCurvesFunction staged(*this);
  if (!staged.ReadFrom(stream)) return false;
  Swap(staged);
  return true;
}

// Ownership moves with the pointers: the copy leaves with the old curves and default function, and
// its destructor deletes them.
void CSweptCurvesFunction::Swap(CSweptCurvesFunction& other) noexcept {
  std::swap(m_defaultFunction, other.m_defaultFunction);
  std::swap(m_values, other.m_values);
  std::swap(m_times, other.m_times);
  std::swap(m_currentIndex, other.m_currentIndex);
  std::swap(m_mask, other.m_mask);
  std::swap(m_pointsCount, other.m_pointsCount);
  std::swap(m_duration, other.m_duration);
  std::swap(m_pointsPerSecond, other.m_pointsPerSecond);
}

bool CSweptCurvesFunction::ReadFrom(const IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  std::int32_t version = 0;
  stream.ReadInt("version", version);  // not compared, and not counted

  CCurveListReader curves(m_values);
  bool ok = stream.ReadObject("values", curves);
  const std::int32_t old = m_values.GetCount();
  if (ok) {
    const std::int32_t count = curves.GetCount();
    // Surplus curves are deleted before the list shrinks, and added slots are set to null before
    // they are compared and deleted below.
    DestroyCurves(count);
    m_values.Resize(count, true);
    for (std::int32_t i = old; i < count; ++i) m_values[i] = nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
      IFunction* read = curves.GetSlot(i);
      const IFunction* current = i < old ? m_values[i] : nullptr;
      // A record marked null empties its slot; a failed one keeps the curve.
      if (read == current || (!read && !curves.WasRead(i))) continue;
      delete m_values[i];
      m_values[i] = read;
    }
  } else {
    // After a failed read the list keeps its curves. Only objects it does not hold are deleted; a
    // slot still equal to the list's pointer would otherwise be freed twice.
    for (std::int32_t i = 0; i < curves.GetCount(); ++i) {
      IFunction* read = curves.GetSlot(i);
      if (read && (i >= old || read != m_values[i])) delete read;
    }
  }

  CDoubleListReader times("time", m_times);
  const bool timesOk = stream.ReadObject("times", times);
  if (!timesOk && !incremental) m_times.Resize(0, true);
  ok = timesOk && ok;
  ok = ReadMember(stream, "currentIndex", m_currentIndex) && ok;
  ok = ReadMember(stream, "mask", m_mask) && ok;
  ok = ReadMember(stream, "pointsCount", m_pointsCount) && ok;
  ok = ReadMember(stream, "duration", m_duration) && ok;
  ok = ReadMember(stream, "pointsPerSecond", m_pointsPerSecond) && ok;

  // Starts as the present default, so that a changed pointer shows a newly created object. A
  // record that yields null counts as a failure, which keeps null from becoming the default.
  IFunction* slot = m_defaultFunction;
  Serialization::TRuntimeDeSerializer<IFunction> reader(&slot);
  const bool defaultOk = stream.ReadObject("defaultValue", reader) && slot;
  if (defaultOk) {
    if (slot != m_defaultFunction) {
      delete m_defaultFunction;
      m_defaultFunction = slot;
    }
  } else {
    // Deletes an object created by a read that then failed. Without a usable record an incremental
    // stream keeps the present default and a full one gets the constant 0.
    if (slot && slot != m_defaultFunction) delete slot;
    if (!incremental) {
      delete m_defaultFunction;
      m_defaultFunction = new CConstantFunction(0.0);
    }
  }
  ok = defaultOk && ok;

  if (!IsConsistent(m_values.GetCount(), m_times.GetCount(), m_mask, m_currentIndex, m_pointsCount)) {
    Reset();
    return incremental;
  }
  return ok || incremental;
}

void CSweptCurvesFunction::Reset() {
  DestroyCurves(0);
  m_values.Resize(0, true);
  m_times.Resize(0, true);
  m_currentIndex = 0;
  m_mask = 0;
  m_pointsCount = 0;
  delete m_defaultFunction;
  m_defaultFunction = new CConstantFunction(0.0);
}

}  // namespace Wexel::Math
