// Which hosted parameters each mapped control of a skin drives: per control slot, a list of
// (plug-in slot, parameter, range) pairs. A custom property value: copied by the undo history
// and the clipboard, compared, saved with the skin's state and created by class identifier.
#pragma once

#include <cstdint>
#include <vector>

#include "math/DynamicPropertyValue.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::PluginHost {

class CParamsMappingTable : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  static constexpr char ClassId[] = "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}";
  // Bounds on stored counts, so that a damaged state cannot ask for millions.
  static constexpr std::int32_t kMaxEntries = 4096;
  static constexpr std::int32_t kMaxPairs = 4096;

  // One hosted parameter driven by a control, over the part [min, max] of its range.
  class PluginParamIndex : public virtual Serialization::ISerializable {
   public:
    PluginParamIndex(std::int32_t plugin = -1, std::int32_t param = -1, double minimum = 0.0,
                     double maximum = 1.0) noexcept
        : pluginPropIndex(plugin), paramIndex(param), min(minimum), max(maximum) {}
    PluginParamIndex(const PluginParamIndex&) = default;
    PluginParamIndex& operator=(const PluginParamIndex&) = default;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    // True when both indexes were present, or on an incremental stream.
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    bool operator==(const PluginParamIndex& other) const noexcept {
      return pluginPropIndex == other.pluginPropIndex && paramIndex == other.paramIndex && min == other.min &&
             max == other.max;
    }

    std::int32_t pluginPropIndex;
    std::int32_t paramIndex;
    double min;
    double max;
  };

  // The pairs of one control slot.
  class PluginParamIndexes : public virtual Serialization::ISerializable {
   public:
    PluginParamIndexes() = default;
    PluginParamIndexes(const PluginParamIndexes&) = default;
    PluginParamIndexes& operator=(const PluginParamIndexes&) = default;

    // Appends (plugin, param) over the full range unless that pair is present.
    void AddPair(std::int32_t pluginPropIndex, std::int32_t paramIndex);
    // True when at least one pair was removed; the rest keep their order.
    bool RemovePair(std::int32_t pluginPropIndex, std::int32_t paramIndex);
    bool RemovePlugin(std::int32_t pluginPropIndex);
    bool IsEmpty() const noexcept { return pairs.empty(); }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    // Accepts the older single-pair form as well as the list.
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    bool operator==(const PluginParamIndexes& other) const noexcept { return pairs == other.pairs; }

    std::vector<PluginParamIndex> pairs;

   private:
    template <class Matches>
    bool RemoveMarked(Matches&& matches);
    bool ReadList(const Serialization::IReadDataStream& stream);
  };

  CParamsMappingTable() = default;
  CParamsMappingTable(const CParamsMappingTable&) = default;
  CParamsMappingTable& operator=(const CParamsMappingTable&) = default;

  std::int32_t GetCount() const noexcept { return std::int32_t(m_entries.size()); }
  PluginParamIndexes& GetAt(std::int32_t index) { return m_entries[std::size_t(index)]; }
  const PluginParamIndexes& GetAt(std::int32_t index) const { return m_entries[std::size_t(index)]; }
  // New entries are empty; entries beyond count are dropped.
  void SetCount(std::int32_t count) { m_entries.resize(std::size_t(count < 0 ? 0 : count)); }

  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  // Always true.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  const char* GetTypeId() const override { return ClassId; }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CParamsMappingTable(*this); }
  bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;

 private:
  class CMapObject;

  std::vector<PluginParamIndexes> m_entries;
};

}  // namespace Wexel::Audio::PluginHost
