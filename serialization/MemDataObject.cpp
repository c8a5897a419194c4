#include "serialization/MemDataObject.h"

#include "serialization/StreamSupport.h"

#include <algorithm>
#include <vector>

namespace Wexel::Serialization {

using Core::CCharString;

CMemDataObject::CMemDataObject(const IConstNamedAttributes* attributes) : m_attributes(attributes) {}

CMemDataObject::CMemDataObject(const CMemDataObject& other)
    : IReadDataStream(),
      IWriteDataStream(),
      IReadWriteDataStream(),
      ISerialize(),
      IDeSerialize(),
      ISerializable(),
      m_attributes(other.m_attributes) {
  for (const auto& [key, buffer] : other.m_items) buffer->WriteToStream(*this, key.CStr());
}

CMemDataObject::~CMemDataObject() { Clear(); }

bool CMemDataObject::HasItem(const char* key) const { return FindKey(m_items, key) != m_items.end(); }

bool CMemDataObject::RemoveItem(const char* key) {
  auto it = FindKey(m_items, key);
  if (it != m_items.end()) m_items.erase(it);
  return true;
}

void CMemDataObject::Clear() { m_items.clear(); }

const CDataBuffer* CMemDataObject::FindItem(const char* key) const {
  auto it = FindKey(m_items, key);
  return it == m_items.end() ? nullptr : it->second.get();
}

bool CMemDataObject::WriteItemsTo(IWriteDataStream& stream) const {
  bool ok = true;
  for (const char* key : SortedKeys(m_items)) {
    if (!FindKey(m_items, key)->second->WriteToStream(stream, key)) ok = false;
  }
  return ok;
}

// ---- reads -------------------------------------------------------------------

bool CMemDataObject::ReadObject(const char* key, IDeSerialize& object) const {
  const CDataBuffer* item = FindItem(key);
  if (!item) return false;
  CReadNestingGuard guard;
  return guard.Entered() && item->ReadObject(object);
}

bool CMemDataObject::ReadData(const char* key, std::uint8_t*& data, std::uint64_t& size) const {
  const CDataBuffer* item = FindItem(key);
  return item && item->ReadData(data, size);
}

bool CMemDataObject::ReadData(const char* key, std::uint8_t*& data, std::int32_t& size) const {
  const CDataBuffer* item = FindItem(key);
  return item && item->ReadData(data, size);
}

bool CMemDataObject::ReadString(const char* key, char*& text) const {
  const CDataBuffer* item = FindItem(key);
  return item && item->ReadString(text);
}

bool CMemDataObject::ReadDouble(const char* key, double& value) const {
  const CDataBuffer* item = FindItem(key);
  return item && item->ReadDouble(value);
}

bool CMemDataObject::ReadFloat(const char* key, float& value) const {
  const CDataBuffer* item = FindItem(key);
  return item && item->ReadFloat(value);
}

bool CMemDataObject::ReadInt64(const char* key, std::int64_t& value) const {
  const CDataBuffer* item = FindItem(key);
  return item && item->ReadInt64(value);
}

bool CMemDataObject::ReadInt(const char* key, std::int32_t& value) const {
  const CDataBuffer* item = FindItem(key);
  return item && item->ReadInt(value);
}

bool CMemDataObject::ReadBool(const char* key, bool& value) const {
  const CDataBuffer* item = FindItem(key);
  return item && item->ReadBool(value);
}

bool CMemDataObject::ReadDataInto(const char* key, std::uint8_t* buffer, std::uint64_t& size) const {
  const CDataBuffer* item = FindItem(key);
  return item && item->ReadBytesInto(buffer, size);
}

// ---- writes ------------------------------------------------------------------

template <typename Writer>
bool CMemDataObject::StoreItem(const char* key, Writer&& write) {
  if (!key) return false;
  RemoveItem(key);
  auto buffer = std::make_unique<CDataBuffer>(0, m_attributes);
  if (!write(*buffer)) return false;
  m_items.emplace(CCharString(key), std::move(buffer));
  return true;
}

bool CMemDataObject::WriteObject(const char* key, const ISerialize& object) {
  return StoreItem(key, [&](CDataBuffer& b) { return b.WriteObject(object); });
}

bool CMemDataObject::WriteData(const char* key, const std::uint8_t* data, std::uint64_t size) {
  return StoreItem(key, [&](CDataBuffer& b) { return b.WriteData(data, size); });
}

bool CMemDataObject::WriteString(const char* key, const char* text) {
  return StoreItem(key, [&](CDataBuffer& b) { return b.WriteString(text); });
}

bool CMemDataObject::WriteDouble(const char* key, const double& value) {
  return StoreItem(key, [&](CDataBuffer& b) { return b.WriteDouble(value); });
}

bool CMemDataObject::WriteFloat(const char* key, const float& value) {
  return StoreItem(key, [&](CDataBuffer& b) { return b.WriteFloat(value); });
}

bool CMemDataObject::WriteInt64(const char* key, const std::int64_t& value) {
  return StoreItem(key, [&](CDataBuffer& b) { return b.WriteInt64(value); });
}

bool CMemDataObject::WriteInt(const char* key, const std::int32_t& value) {
  return StoreItem(key, [&](CDataBuffer& b) { return b.WriteInt(value); });
}

bool CMemDataObject::WriteBool(const char* key, const bool& value) {
  return StoreItem(key, [&](CDataBuffer& b) { return b.WriteBool(value); });
}

// ---- persistent form ---------------------------------------------------------

namespace {

class CIdsWriter : public virtual ISerialize {
 public:
  explicit CIdsWriter(const std::vector<const char*>& keys) : m_keys(keys) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    bool ok = stream.WriteInt("idCount", static_cast<std::int32_t>(m_keys.size()));
    for (std::size_t i = 0; i < m_keys.size(); ++i)
      ok = stream.WriteString(IndexedKey("id", static_cast<std::int32_t>(i)).CStr(), m_keys[i]) && ok;
    return ok;
  }

 private:
  const std::vector<const char*>& m_keys;
};

// Reads the ids. A missing id ends the list: from an incremental stream the current
// key at the same position (ascending order) stands in for it while there is one;
// otherwise the list fails. The work is bounded by the ids present, never by the count.
class CIdsReader : public virtual IDeSerialize {
 public:
  CIdsReader(std::vector<CCharString>& ids, const std::vector<CCharString>& current, bool incremental)
      : m_ids(ids), m_current(current), m_incremental(incremental) {}

  bool DeSerializeFrom(const IReadDataStream& stream) override {
    std::int32_t count = 0;
    if (stream.ReadInt("idCount", count)) {
      if (!IsAcceptableCount(count)) {
        m_refused = true;
        return false;
      }
    } else if (m_incremental) {
      count = static_cast<std::int32_t>(m_current.size());
    } else {
      return false;
    }
    m_ids.clear();
    for (std::int32_t i = 0; i < count; ++i) {
      char* text = nullptr;
      if (stream.ReadString(IndexedKey("id", i).CStr(), text) && text) {
        m_ids.emplace_back();
        m_ids.back().Attach(text);
        continue;
      }
      delete[] text;
      const std::size_t index = static_cast<std::size_t>(i);
      if (!m_incremental || index >= m_current.size()) break;
      m_ids.push_back(m_current[index]);
    }
    m_allRead = m_ids.size() == static_cast<std::size_t>(count);
    return m_allRead || m_incremental;
  }

  bool Refused() const noexcept { return m_refused; }
  bool AllRead() const noexcept { return m_allRead; }

 private:
  std::vector<CCharString>& m_ids;
  const std::vector<CCharString>& m_current;
  bool m_incremental;
  bool m_refused = false;
  bool m_allRead = false;
};

}  // namespace

class CMemDataObject::CMemDataSerializer : public virtual ISerialize {
 public:
  CMemDataSerializer(const CMemDataObject& source, const std::vector<const char*>& keys)
      : m_source(source), m_keys(keys) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    bool ok = true;
    for (const char* key : m_keys) ok = stream.WriteObject(key, *m_source.FindItem(key)) && ok;
    return ok;
  }

 private:
  const CMemDataObject& m_source;
  const std::vector<const char*>& m_keys;
};

// Reads the value of every id into a new map. From an incremental stream a value
// starts as a copy of the current one and a missing value keeps it; any other missing
// value fails the read, which then changes nothing.
class CMemDataObject::CMemDataDeSerializer : public virtual IDeSerialize {
 public:
  using Items = TKeyMap<std::unique_ptr<CDataBuffer>>;
  CMemDataDeSerializer(const CMemDataObject& source, const std::vector<CCharString>& ids, bool incremental,
                       Items& staged)
      : m_source(source), m_ids(ids), m_incremental(incremental), m_staged(staged) {}

  bool DeSerializeFrom(const IReadDataStream& stream) override {
    m_called = true;
    for (const CCharString& id : m_ids) {
      if (FindKey(m_staged, id.CStr()) != m_staged.end()) continue;  // an id listed twice
      // The nested objects of a restored value see the stream's context too.
      auto buffer = std::make_unique<CDataBuffer>(0, m_source.m_attributes);
      const CDataBuffer* current = m_incremental ? m_source.FindItem(id.CStr()) : nullptr;
      if (current && !CopyValue(*current, *buffer)) return false;
      if (!stream.ReadObject(id.CStr(), *buffer) && !current) return false;
      m_staged.emplace(id, std::move(buffer));
    }
    return true;
  }

  // The values of ids that the stream does not hold at all: the current ones when
  // incremental.
  bool KeepCurrent() {
    for (const CCharString& id : m_ids) {
      if (FindKey(m_staged, id.CStr()) != m_staged.end()) continue;
      const CDataBuffer* current = m_incremental ? m_source.FindItem(id.CStr()) : nullptr;
      auto buffer = std::make_unique<CDataBuffer>(0, m_source.m_attributes);
      if (!current || !CopyValue(*current, *buffer)) return false;
      m_staged.emplace(id, std::move(buffer));
    }
    return true;
  }

  bool WasCalled() const noexcept { return m_called; }

 private:
  static bool CopyValue(const CDataBuffer& from, CDataBuffer& to) {
    CMemDataObject record(from.GetAttributes());
    return from.SerializeTo(record) && to.DeSerializeFrom(record);
  }

  const CMemDataObject& m_source;
  const std::vector<CCharString>& m_ids;
  bool m_incremental;
  Items& m_staged;
  bool m_called = false;
};

bool CMemDataObject::SerializeTo(IWriteDataStream& stream) const {
  // Both lists in ascending key order, so that the text of a state is reproducible.
  const std::vector<const char*> keys = SortedKeys(m_items);
  const bool idsWritten = stream.WriteObject("ids", CIdsWriter(keys));
  const bool dataWritten = stream.WriteObject("data", CMemDataSerializer(*this, keys));
  return idsWritten && dataWritten;
}

bool CMemDataObject::DeSerializeFrom(const IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  std::vector<CCharString> current;
  current.reserve(m_items.size());
  for (const char* key : SortedKeys(m_items)) current.emplace_back(key);

  std::vector<CCharString> ids;
  CIdsReader idsReader(ids, current, incremental);
  const bool idsFound = stream.ReadObject("ids", idsReader);
  if (idsReader.Refused()) return false;
  // A complete state without its full list of keys would drop or invent items.
  if (!(idsFound && idsReader.AllRead()) && !incremental) return false;
  if (!idsFound) ids = current;

  // Every value is read before anything changes, so a failed read leaves the stream
  // as it was.
  CMemDataDeSerializer::Items staged;
  CMemDataDeSerializer dataReader(*this, ids, incremental, staged);
  const bool dataRead = stream.ReadObject("data", dataReader);
  if (dataReader.WasCalled() ? !dataRead : !dataReader.KeepCurrent()) return false;
  m_items.swap(staged);
  return true;
}

bool CMemDataObjectWriter::SerializeTo(IWriteDataStream& stream) const {
  return m_source.WriteItemsTo(stream);
}

}  // namespace Wexel::Serialization
