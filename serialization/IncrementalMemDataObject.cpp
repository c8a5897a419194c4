/*
 * Stores a scope of keyed, typed values in which streams share equal values by reference count. A
 * write drops the key's old item, then takes over the previous stream's value if it is equal and
 * stores a new one if not; a nested object is written out first and then shared whole if nothing
 * in it changed. Each map entry owns one count of its value, and the value owns the key text the
 * map points to. Differences between neighbouring streams are found by comparing value pointers,
 * and outside changes are carried over by replacing values at the same place.
 */
#include "serialization/IncrementalMemDataObject.h"

#include "serialization/StreamSupport.h"

#include <vector>

namespace Wexel::Serialization {

// A value held by one or more consecutive steps. Used on one thread: a plain count.
struct CIncrementalMemDataObject::CSharedValue {
  CSharedValue(const char* name, const IConstNamedAttributes* attributes)
      : key(name), buffer(0, attributes) {}
  Core::CCharString key;  // the key of every map entry that holds this value
  CIncrementalDataBuffer buffer;
  // The first count belongs to the creator of the value and passes to the map entry that receives
  // it.
  std::int32_t useCount = 1;
};

// ---- value buffer ------------------------------------------------------------

CIncrementalDataBuffer::CIncrementalDataBuffer(std::uint64_t size, const IConstNamedAttributes* attributes)
    : m_attributes(attributes) {
  // Size 0 allocates nothing, which is the case for the buffers made by CSharedValue.
  if (size) m_value.Allocate(size);
}

CIncrementalDataBuffer::~CIncrementalDataBuffer() { Release(); }

// Deleting the nested stream only gives back its counts, so values it shares with other streams
// live on.
void CIncrementalDataBuffer::Release() noexcept {
  delete m_object;
  m_object = nullptr;
  m_value.Free();
}

// Takes ownership of nested. The old content is released first, so nested must not be the stream
// this buffer already holds. Null just releases the old content.
void CIncrementalDataBuffer::SetObject(CIncrementalMemDataObject* nested) {
  Release();
  m_object = nested;
  if (nested) m_value.SetObjectKind();
}

bool CIncrementalDataBuffer::ReadObject(IDeSerialize& object) const {
  if (!m_object || !m_value.HoldsObject()) return false;
  return object.DeSerializeFrom(*m_object);
}

bool CIncrementalDataBuffer::WriteObject(const ISerialize& object, const CIncrementalDataBuffer* previous,
                                         bool& identical) {
  // Deletes the nested stream held so far, so previous must be a different buffer.
  Release();
  const CIncrementalMemDataObject* previousNested =
      previous && previous->m_value.HoldsObject() ? previous->m_object : nullptr;
  auto* nested = new CIncrementalMemDataObject(previousNested, false, m_attributes);
  SetObject(nested);
  const bool written = object.SerializeTo(*nested);
  // Asked before m_previous is cleared below, because without a previous stream the answer is
  // false.
  identical = nested->IsIdenticalToPrevious();
  // The previous nested stream may go before this one: forget it once written.
  nested->m_previous = nullptr;
  return written;
}

bool CIncrementalDataBuffer::WriteData(const std::uint8_t* data, std::uint64_t size) {
  // The plain writes all release first, so that a buffer that held an object does not keep its
  // nested stream beside the new value.
  Release();
  m_value.StoreBytes(data, size);
  return true;
}

bool CIncrementalDataBuffer::WriteString(const char* text) {
  Release();
  m_value.StoreString(text);
  return true;
}

bool CIncrementalDataBuffer::WriteDouble(const double& value) {
  Release();
  m_value.StoreFixed(kKindFloat64, value);
  return true;
}

bool CIncrementalDataBuffer::WriteFloat(const float& value) {
  Release();
  m_value.StoreFixed(kKindFloat32, value);
  return true;
}

bool CIncrementalDataBuffer::WriteInt64(const std::int64_t& value) {
  Release();
  m_value.StoreFixed(kKindInt64, value);
  return true;
}

bool CIncrementalDataBuffer::WriteInt(const std::int32_t& value) {
  Release();
  m_value.StoreFixed(kKindInt32, value);
  return true;
}

bool CIncrementalDataBuffer::WriteBool(const bool& value) {
  Release();
  m_value.StoreBool(value);
  return true;
}

bool CIncrementalDataBuffer::Equals(const CIncrementalDataBuffer& other) const noexcept {
  // Objects are equal only when both buffers point to the same nested stream; two streams with the
  // same contents count as different. An object and a plain value differ by kind.
  if (m_value.GetKind() == kKindObject || other.m_value.GetKind() == kKindObject)
    return m_value.GetKind() == other.m_value.GetKind() && m_object == other.m_object;
  return m_value.SameValue(other.m_value);
}

// ---- stream ------------------------------------------------------------------

CIncrementalMemDataObject::CIncrementalMemDataObject(const CIncrementalMemDataObject* previous,
                                                     bool incremental,
                                                     const IConstNamedAttributes* attributes)
    : m_previous(previous),
      m_identical(previous != nullptr),
      m_incremental(incremental),
      m_attributes(attributes) {}

// A stream with no step before it: nothing written can be shared and IsIdenticalToPrevious stays
// false. Restore collects its difference in one.
CIncrementalMemDataObject::CIncrementalMemDataObject(const IConstNamedAttributes* attributes)
    : CIncrementalMemDataObject(nullptr, false, attributes) {}

CIncrementalMemDataObject::~CIncrementalMemDataObject() { Clear(); }

void CIncrementalMemDataObject::AddRef(CSharedValue* value) noexcept { ++value->useCount; }

// The last holder deletes the value, and with it the key text and any nested stream, so no map
// entry may still point at that key.
void CIncrementalMemDataObject::Release(CSharedValue* value) noexcept {
  if (--value->useCount == 0) delete value;
}

CIncrementalMemDataObject::CSharedValue* CIncrementalMemDataObject::FindShared(const char* key) const {
  auto it = FindKey(m_items, key);
  return it == m_items.end() ? nullptr : it->second;
}

const CIncrementalDataBuffer* CIncrementalMemDataObject::FindItem(const char* key) const {
  CSharedValue* value = FindShared(key);
  return value ? &value->buffer : nullptr;
}

// The count is of direct holders. When three steps share a nested stream whole, a value inside it
// may still count 1, as only that one stream holds it. A live CValueChanges adds to the count too.
std::int32_t CIncrementalMemDataObject::GetShareCount(const char* key) const {
  CSharedValue* value = FindShared(key);
  return value ? value->useCount : 0;
}

// Takes over one count of value from the caller, which must have added it. The map gets the
// value's own key text, since the key passed in may go away sooner.
void CIncrementalMemDataObject::Insert(const char* key, CSharedValue* value) {
  RemoveItem(key);
  m_items.emplace(value->key.CStr(), value);
}

bool CIncrementalMemDataObject::HasItem(const char* key) const { return FindShared(key) != nullptr; }

bool CIncrementalMemDataObject::RemoveItem(const char* key) {
  auto it = FindKey(m_items, key);
  if (it != m_items.end()) {
    CSharedValue* value = it->second;
    // The entry goes before the count is given back, because its key text may be deleted with the
    // value.
    m_items.erase(it);
    Release(value);
  }
  return true;
}

void CIncrementalMemDataObject::Clear() {
  // The keys belong to the values: empty the map before letting them go.
  std::vector<CSharedValue*> values;
  values.reserve(m_items.size());
  for (auto& entry : m_items) values.push_back(entry.second);
  m_items.clear();
  for (CSharedValue* value : values) Release(value);
  // Before a rewrite that is to be compared with the previous stream, ResetIdentical must follow;
  // otherwise the flag stays false whatever is written.
  m_identical = false;
}

// The flag alone is not enough: if the previous stream holds a and b and only an unchanged a was
// written, the flag is still true, but 1 item against 2 gives false. Two empty streams do agree.
bool CIncrementalMemDataObject::IsIdenticalToPrevious() const noexcept {
  // Every item written was shared with the previous step under the same key, so the
  // key sets agree exactly when the counts do.
  return m_identical && m_previous && m_items.size() == m_previous->m_items.size();
}

// Shared values are held by count and not through this pointer, so the link can be cut without
// losing data.
void CIncrementalMemDataObject::SetPrevious(const CIncrementalMemDataObject* previous) noexcept {
  m_previous = previous;
  m_identical = false;
}

// ---- reads -------------------------------------------------------------------

bool CIncrementalMemDataObject::ReadObject(const char* key, IDeSerialize& object) const {
  const CIncrementalDataBuffer* item = FindItem(key);
  if (!item) return false;
  // Stays in scope until the nested read returns. If it reports that it was not entered, the read
  // fails before the object is touched.
  CReadNestingGuard guard;
  return guard.Entered() && item->ReadObject(object);
}

bool CIncrementalMemDataObject::ReadData(const char* key, std::uint8_t*& data, std::uint64_t& size) const {
  // A missing key gives false and leaves the outputs untouched; the other plain reads work the
  // same way.
  const CIncrementalDataBuffer* item = FindItem(key);
  return item && item->ReadData(data, size);
}

bool CIncrementalMemDataObject::ReadData(const char* key, std::uint8_t*& data, std::int32_t& size) const {
  const CIncrementalDataBuffer* item = FindItem(key);
  return item && item->ReadData(data, size);
}

bool CIncrementalMemDataObject::ReadString(const char* key, char*& text) const {
  const CIncrementalDataBuffer* item = FindItem(key);
  return item && item->ReadString(text);
}

bool CIncrementalMemDataObject::ReadDouble(const char* key, double& value) const {
  const CIncrementalDataBuffer* item = FindItem(key);
  return item && item->ReadDouble(value);
}

bool CIncrementalMemDataObject::ReadFloat(const char* key, float& value) const {
  const CIncrementalDataBuffer* item = FindItem(key);
  return item && item->ReadFloat(value);
}

bool CIncrementalMemDataObject::ReadInt64(const char* key, std::int64_t& value) const {
  const CIncrementalDataBuffer* item = FindItem(key);
  return item && item->ReadInt64(value);
}

bool CIncrementalMemDataObject::ReadInt(const char* key, std::int32_t& value) const {
  const CIncrementalDataBuffer* item = FindItem(key);
  return item && item->ReadInt(value);
}

bool CIncrementalMemDataObject::ReadBool(const char* key, bool& value) const {
  const CIncrementalDataBuffer* item = FindItem(key);
  return item && item->ReadBool(value);
}

bool CIncrementalMemDataObject::ReadDataInto(const char* key, std::uint8_t* buffer,
                                             std::uint64_t& size) const {
  const CIncrementalDataBuffer* item = FindItem(key);
  return item && item->ReadBytesInto(buffer, size);
}

// ---- writes ------------------------------------------------------------------

template <typename Equals>
bool CIncrementalMemDataObject::ShareFromPrevious(const char* key, Equals&& equals) {
  // Callers have already removed their own item for this key, so the entry added below is its only
  // one. The entry uses the key text inside the shared value, which lives at least as long as the
  // count added here.
  if (!m_previous) return false;
  CSharedValue* previous = m_previous->FindShared(key);
  if (!previous || !equals(previous->buffer)) return false;
  AddRef(previous);
  m_items.emplace(previous->key.CStr(), previous);
  return true;
}

// Reached when sharing was refused, so the stream now differs from the previous one and the flag
// goes first. A failed write gives back the only count, which deletes the value and leaves the key
// absent.
template <typename Writer>
bool CIncrementalMemDataObject::StoreItem(const char* key, Writer&& write) {
  m_identical = false;
  auto* value = new CSharedValue(key, m_attributes);
  if (!write(value->buffer)) {
    Release(value);
    return false;
  }
  m_items.emplace(value->key.CStr(), value);
  return true;
}

bool CIncrementalMemDataObject::WriteData(const char* key, const std::uint8_t* data, std::uint64_t size) {
  if (!key) return false;
  // The old item goes even if the new value turns out equal; an equal value is then taken from the
  // previous stream and not from this one. The other writes follow the same order.
  RemoveItem(key);
  if (ShareFromPrevious(key, [&](const CIncrementalDataBuffer& b) { return b.EqualsBytes(data, size); }))
    return true;
  return StoreItem(key, [&](CIncrementalDataBuffer& b) { return b.WriteData(data, size); });
}

bool CIncrementalMemDataObject::WriteString(const char* key, const char* text) {
  if (!key) return false;
  RemoveItem(key);
  if (ShareFromPrevious(key, [&](const CIncrementalDataBuffer& b) { return b.EqualsString(text); }))
    return true;
  return StoreItem(key, [&](CIncrementalDataBuffer& b) { return b.WriteString(text); });
}

bool CIncrementalMemDataObject::WriteDouble(const char* key, const double& value) {
  if (!key) return false;
  RemoveItem(key);
  if (ShareFromPrevious(key, [&](const CIncrementalDataBuffer& b) { return b.EqualsDouble(value); }))
    return true;
  return StoreItem(key, [&](CIncrementalDataBuffer& b) { return b.WriteDouble(value); });
}

bool CIncrementalMemDataObject::WriteFloat(const char* key, const float& value) {
  if (!key) return false;
  RemoveItem(key);
  if (ShareFromPrevious(key, [&](const CIncrementalDataBuffer& b) { return b.EqualsFloat(value); }))
    return true;
  return StoreItem(key, [&](CIncrementalDataBuffer& b) { return b.WriteFloat(value); });
}

bool CIncrementalMemDataObject::WriteInt64(const char* key, const std::int64_t& value) {
  if (!key) return false;
  RemoveItem(key);
  if (ShareFromPrevious(key, [&](const CIncrementalDataBuffer& b) { return b.EqualsInt64(value); }))
    return true;
  return StoreItem(key, [&](CIncrementalDataBuffer& b) { return b.WriteInt64(value); });
}

bool CIncrementalMemDataObject::WriteInt(const char* key, const std::int32_t& value) {
  if (!key) return false;
  RemoveItem(key);
  if (ShareFromPrevious(key, [&](const CIncrementalDataBuffer& b) { return b.EqualsInt(value); }))
    return true;
  return StoreItem(key, [&](CIncrementalDataBuffer& b) { return b.WriteInt(value); });
}

bool CIncrementalMemDataObject::WriteBool(const char* key, const bool& value) {
  if (!key) return false;
  RemoveItem(key);
  if (ShareFromPrevious(key, [&](const CIncrementalDataBuffer& b) { return b.EqualsBool(value); }))
    return true;
  return StoreItem(key, [&](CIncrementalDataBuffer& b) { return b.WriteBool(value); });
}

bool CIncrementalMemDataObject::WriteObject(const char* key, const ISerialize& object) {
  if (!key) return false;
  RemoveItem(key);
  CSharedValue* previous = m_previous ? m_previous->FindShared(key) : nullptr;
  // Whether an object changed is known only after it has been written, so a new value is filled
  // first and thrown away again if the previous one can serve.
  auto* value = new CSharedValue(key, m_attributes);
  bool nestedIdentical = false;
  const bool written =
      value->buffer.WriteObject(object, previous ? &previous->buffer : nullptr, nestedIdentical);
  // One changed nested object makes the whole scope differ, and later equal items cannot set the
  // flag back.
  m_identical = m_identical && nestedIdentical;
  if (!written) {
    Release(value);
    return false;
  }
  if (nestedIdentical && previous) {
    // Unchanged nested objects are shared whole.
    Release(value);
    // The previous value gains a count for this stream's entry. An object left unchanged over
    // three recorded steps is thus one nested stream with a count of 3.
    AddRef(previous);
    value = previous;
  }
  m_items.emplace(value->key.CStr(), value);
  return true;
}

// ---- difference --------------------------------------------------------------

bool CIncrementalMemDataObject::BuildDifference(const CIncrementalMemDataObject& other,
                                                CIncrementalMemDataObject& output) const {
  // Undo passes the later step as this and redo the earlier one, so either link will do. Nested
  // streams have had their links cleared, which is why DiffInto recurses without this test.
  if (other.m_previous != this && m_previous != &other) return false;
  // Output is not emptied first; Restore hands over a fresh stream.
  DiffInto(other, output);
  return true;
}

void CIncrementalMemDataObject::DiffInto(const CIncrementalMemDataObject& other,
                                         CIncrementalMemDataObject& output) const {
  // A key that only this scope holds must go back to its default: the reader is told so
  // by a complete scope, which then has to carry every item of other.
  bool keysDropped = false;
  // Example: from {a=1, b=2} to {a=1, b=5}, with a shared, only b is sent and the flag is set.
  // From {a=1, b=2, c=3} to the same target, c has gone, so both a and b are sent and the flag
  // stays clear.
  for (const auto& entry : m_items) {
    if (!other.FindShared(entry.first)) {
      keysDropped = true;
      break;
    }
  }

  bool allIncluded = true;
  for (const auto& [key, value] : other.m_items) {
    CSharedValue* mine = FindShared(key);
    // Compares pointers, not contents. An equal value that was stored separately is sent again,
    // which makes the difference larger but not wrong.
    if (mine == value && !keysDropped) {
      allIncluded = false;
      continue;
    }
    // Both sides hold an object but not the same stream, so the object is compared item by item
    // into a new nested stream, which output then owns through wrapped.
    if (mine && mine != value && mine->buffer.GetObject() && value->buffer.GetObject()) {
      auto* nested = new CIncrementalMemDataObject(nullptr, false, output.m_attributes);
      auto* wrapped = new CSharedValue(key, output.m_attributes);
      wrapped->buffer.SetObject(nested);
      mine->buffer.GetObject()->DiffInto(*value->buffer.GetObject(), *nested);
      output.Insert(key, wrapped);
      continue;
    }
    // New keys, replaced values and, when keys were dropped, unchanged ones are passed by
    // reference; nothing is copied.
    AddRef(value);
    output.Insert(key, value);
  }
  // Each scope decides for itself, so an incremental nested scope can sit inside a complete one.
  // If other is empty, nothing was left out and the flag is clear.
  output.m_incremental = !allIncluded;
}

}  // namespace Wexel::Serialization

namespace Wexel::Serialization {

// ---- changes carried over to other steps ---------------------------------------

CIncrementalMemDataObject::CValueChanges::~CValueChanges() {
  // Gives back the counts that CollectChanges added, so the values outlive the stream they were
  // collected from.
  for (auto& change : m_values) Release(change.second);
}

void CIncrementalMemDataObject::CollectChanges(const CIncrementalMemDataObject& after,
                                               CValueChanges& changes) const {
  std::vector<std::string> place;
  // A lambda cannot name itself, so it receives itself as the argument self in order to recurse.
  const auto walk = [&](const auto& self, const CIncrementalMemDataObject& before,
                        const CIncrementalMemDataObject& now) -> void {
    for (const auto& [key, value] : now.m_items) {
      CSharedValue* old = before.FindShared(key);
      if (!old || old == value) continue;
      // The place works as a stack, pushed here and popped at the end of the pass, so inside
      // nested scopes it spells the full path, such as a then b for item b of object a. The skip
      // above comes before the push and keeps the two paired.
      place.emplace_back(key);
      CIncrementalMemDataObject* oldNested = old->buffer.GetObject();
      CIncrementalMemDataObject* newNested = value->buffer.GetObject();
      // A key that went from object to plain value, or back, matches neither branch and is not
      // carried over.
      if (oldNested && newNested) {
        self(self, *oldNested, *newNested);
      } else if (!oldNested && !newNested && !old->buffer.Equals(value->buffer)) {
        AddRef(value);
        changes.m_values.emplace_back(place, value);
      }
      place.pop_back();
    }
  };
  walk(walk, *this, after);
}

void CIncrementalMemDataObject::TakeChanges(const CValueChanges& changes) {
  for (const auto& [place, value] : changes.m_values) {
    CIncrementalMemDataObject* scope = this;
    // Follows every key but the last: for the place a, b, c it enters a, then b, and leaves c for
    // the lookup below. A key that is missing or holds a plain value makes scope null, and the
    // change is skipped for this stream.
    for (std::size_t i = 0; scope && i + 1 < place.size(); ++i) {
      CSharedValue* nested = scope->FindShared(place[i].c_str());
      scope = nested ? nested->buffer.GetObject() : nullptr;
    }
    if (!scope) continue;
    CSharedValue* mine = scope->FindShared(place.back().c_str());
    // A nested stream shared by several steps takes the value once for all of them.
    if (!mine || mine == value || mine->buffer.GetObject()) continue;
    // This count passes to the new map entry. Insert gives back the count on the old value, which
    // other streams may still hold.
    AddRef(value);
    scope->Insert(place.back().c_str(), value);
  }
}

}  // namespace Wexel::Serialization
