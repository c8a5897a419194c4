#include "plugin-host/ParamsMappingTable.h"

#include <algorithm>
#include <string>

#include "core/ObjectFactory.h"

namespace Wexel::Audio::PluginHost {

namespace {

std::string Key(char prefix, std::size_t index) { return prefix + std::to_string(index); }

// A missing range value takes its default on a complete stream and stays on an incremental one.
void ReadRange(const Serialization::IReadDataStream& stream, const char* key, double& value,
               double fallback) {
  if (!stream.ReadDouble(key, value) && !stream.GetStreamFlag()) value = fallback;
}

}  // namespace

bool CParamsMappingTable::PluginParamIndex::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteInt("pluginPropIndex", pluginPropIndex);
  ok = stream.WriteInt("paramIndex", paramIndex) && ok;
  ok = stream.WriteDouble("min", min) && ok;
  return stream.WriteDouble("max", max) && ok;
}

bool CParamsMappingTable::PluginParamIndex::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  bool ok = stream.ReadInt("pluginPropIndex", pluginPropIndex);
  ok = stream.ReadInt("paramIndex", paramIndex) && ok;
  ReadRange(stream, "min", min, 0.0);
  ReadRange(stream, "max", max, 1.0);
  return ok || stream.GetStreamFlag();
}

void CParamsMappingTable::PluginParamIndexes::AddPair(std::int32_t pluginPropIndex, std::int32_t paramIndex) {
  for (const PluginParamIndex& pair : pairs) {
    if (pair.pluginPropIndex == pluginPropIndex && pair.paramIndex == paramIndex) return;
  }
  pairs.emplace_back(pluginPropIndex, paramIndex, 0.0, 1.0);
}

// Marks the matching pairs, then closes the gaps in one pass keeping the order.
template <class Matches>
bool CParamsMappingTable::PluginParamIndexes::RemoveMarked(Matches&& matches) {
  constexpr std::int32_t kMarked = -9999;
  bool removed = false;
  for (PluginParamIndex& pair : pairs) {
    if (matches(pair)) {
      pair.pluginPropIndex = pair.paramIndex = kMarked;
      removed = true;
    }
  }
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                             [](const PluginParamIndex& p) {
                               return p.pluginPropIndex == kMarked && p.paramIndex == kMarked;
                             }),
              pairs.end());
  return removed;
}

bool CParamsMappingTable::PluginParamIndexes::RemovePair(std::int32_t pluginPropIndex,
                                                         std::int32_t paramIndex) {
  return RemoveMarked([&](const PluginParamIndex& p) {
    return p.pluginPropIndex == pluginPropIndex && p.paramIndex == paramIndex;
  });
}

bool CParamsMappingTable::PluginParamIndexes::RemovePlugin(std::int32_t pluginPropIndex) {
  return RemoveMarked([&](const PluginParamIndex& p) { return p.pluginPropIndex == pluginPropIndex; });
}

bool CParamsMappingTable::PluginParamIndexes::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteInt("pCount", std::int32_t(pairs.size()));
  for (std::size_t i = 0; i < pairs.size(); ++i) ok = stream.WriteObject(Key('p', i).c_str(), pairs[i]) && ok;
  return ok;
}

bool CParamsMappingTable::PluginParamIndexes::ReadList(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  std::int32_t count = 0;
  bool ok = stream.ReadInt("pCount", count);
  if (ok) {
    if (count < 0 || count > kMaxPairs) ok = false;
    pairs.resize(std::size_t(std::clamp(count, 0, kMaxPairs)));
  } else if (!incremental) {
    return false;
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) ok = stream.ReadObject(Key('p', i).c_str(), pairs[i]) && ok;
  return ok;
}

bool CParamsMappingTable::PluginParamIndexes::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  if (!incremental) {
    // Older writers stored one pair directly in the entry.
    PluginParamIndex single;
    if (stream.ReadInt("pluginPropIndex", single.pluginPropIndex) &&
        stream.ReadInt("paramIndex", single.paramIndex)) {
      single.DeSerializeFrom(stream);
      pairs.clear();
      if (single.pluginPropIndex != -1 && single.paramIndex != -1) pairs.push_back(single);
      return true;
    }
  }
  const bool ok = ReadList(stream);
  if (pairs.size() == 1 && (pairs[0].pluginPropIndex == -1 || pairs[0].paramIndex == -1)) pairs.clear();
  return ok || incremental;
}

// The content of the "map" object.
class CParamsMappingTable::CMapObject : public virtual Serialization::ISerializable {
 public:
  explicit CMapObject(std::vector<PluginParamIndexes>& entries) noexcept : m_entries(entries) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    stream.WriteInt("mCount", std::int32_t(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i) stream.WriteObject(Key('m', i).c_str(), m_entries[i]);
    return true;
  }

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    const bool incremental = stream.GetStreamFlag();
    std::int32_t count = 0;
    bool ok = stream.ReadInt("mCount", count);
    if (ok) {
      if (count < 0 || count > kMaxEntries) ok = false;
      m_entries.resize(std::size_t(std::clamp(count, 0, kMaxEntries)));
    } else if (!incremental) {
      return false;
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i)
      ok = stream.ReadObject(Key('m', i).c_str(), m_entries[i]) && ok;
    return ok || incremental;
  }

 private:
  std::vector<PluginParamIndexes>& m_entries;
};

const void* CParamsMappingTable::GetConstInterface(const char* interfaceId) const {
  return Runtime::Detail::SameId(interfaceId, ClassId) ? this : nullptr;
}

void* CParamsMappingTable::GetInterface(const char* interfaceId) {
  return Runtime::Detail::SameId(interfaceId, ClassId) ? this : nullptr;
}

bool CParamsMappingTable::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const {
  const auto* table = static_cast<const CParamsMappingTable*>(other.GetConstInterface(ClassId));
  return table && table->m_entries == m_entries;
}

bool CParamsMappingTable::SerializeTo(Serialization::IWriteDataStream& stream) const {
  stream.WriteObject("map", CMapObject(const_cast<std::vector<PluginParamIndexes>&>(m_entries)));
  return true;
}

bool CParamsMappingTable::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  CMapObject object(m_entries);
  return stream.ReadObject("map", object) || stream.GetStreamFlag();
}

}  // namespace Wexel::Audio::PluginHost
