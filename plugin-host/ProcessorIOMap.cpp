#include "plugin-host/ProcessorIOMap.h"

#include <algorithm>
#include <string>

namespace Wexel::Audio::DSP {

namespace {

// One direction's map as a nested object: its length under countKey, then one entry per
// index under prefix + index.
class CChannelMapObject : public virtual Serialization::ISerializable {
 public:
  CChannelMapObject(std::vector<std::int32_t>& map, const char* countKey, const char* prefix) noexcept
      : m_map(map), m_countKey(countKey), m_prefix(prefix) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool ok = stream.WriteInt(m_countKey, std::int32_t(m_map.size()));
    for (std::size_t i = 0; i < m_map.size(); ++i) ok = stream.WriteInt(Key(i).c_str(), m_map[i]) && ok;
    return ok;
  }

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    std::int32_t length = 0;
    bool ok = stream.ReadInt(m_countKey, length);
    if (ok) {
      if (length < 0 || length > CProcessorIOMap::kMaxChannels) ok = false;
      m_map.resize(std::size_t(std::clamp(length, 0, CProcessorIOMap::kMaxChannels)), 0);
    } else if (!stream.GetStreamFlag()) {
      return false;
    }
    for (std::size_t i = 0; i < m_map.size(); ++i) ok = stream.ReadInt(Key(i).c_str(), m_map[i]) && ok;
    return ok;
  }

 private:
  std::string Key(std::size_t index) const { return m_prefix + std::to_string(index); }

  std::vector<std::int32_t>& m_map;
  const char* m_countKey;
  std::string m_prefix;
};

}  // namespace

void CProcessorIOMap::SetCount(std::int32_t& count, std::vector<std::int32_t>& map, std::int32_t n) {
  if (n == count) return;
  const bool wasAutomatic = count < 0;
  count = n;
  map.resize(std::size_t(std::max(n, 0)), -1);
  if (wasAutomatic) {
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = std::int32_t(i);
  }
}

std::int32_t CProcessorIOMap::Channel(std::int32_t count, const std::vector<std::int32_t>& map,
                                      std::int32_t index) noexcept {
  if (count < 0 || index < 0 || std::size_t(index) >= map.size()) return -1;
  return map[std::size_t(index)];
}

void CProcessorIOMap::Store(std::vector<std::int32_t>& map, std::int32_t index,
                            std::int32_t channel) noexcept {
  if (index >= 0 && std::size_t(index) < map.size()) map[std::size_t(index)] = channel;
}

bool CProcessorIOMap::operator==(const CProcessorIOMap& other) const noexcept {
  return m_inputsCount == other.m_inputsCount && m_outputsCount == other.m_outputsCount &&
         m_inputsMap == other.m_inputsMap && m_outputsMap == other.m_outputsMap &&
         m_muteUnused == other.m_muteUnused;
}

bool CProcessorIOMap::SerializeTo(Serialization::IWriteDataStream& stream) const {
  auto& self = const_cast<CProcessorIOMap&>(*this);
  bool ok = stream.WriteInt("inputsCount", m_inputsCount);
  ok = stream.WriteInt("outputsCount", m_outputsCount) && ok;
  if (m_inputsCount >= 0)
    ok = stream.WriteObject("inputsMap", CChannelMapObject(self.m_inputsMap, "inCount", "in")) && ok;
  if (m_outputsCount >= 0) {
    ok = stream.WriteObject("outputsMap", CChannelMapObject(self.m_outputsMap, "outCount", "out")) && ok;
  }
  return stream.WriteBool("muteUnusedChannels", m_muteUnused) && ok;
}

bool CProcessorIOMap::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  bool ok = stream.ReadInt("inputsCount", m_inputsCount);
  ok = stream.ReadInt("outputsCount", m_outputsCount) && ok;
  if (m_inputsCount < 0) {
    m_inputsMap.clear();
  } else {
    CChannelMapObject map(m_inputsMap, "inCount", "in");
    ok = stream.ReadObject("inputsMap", map) && ok;
  }
  if (m_outputsCount < 0) {
    m_outputsMap.clear();
  } else {
    CChannelMapObject map(m_outputsMap, "outCount", "out");
    ok = stream.ReadObject("outputsMap", map) && ok;
  }
  if (!stream.ReadBool("muteUnusedChannels", m_muteUnused) && !stream.GetStreamFlag()) m_muteUnused = false;
  return ok || stream.GetStreamFlag();
}

}  // namespace Wexel::Audio::DSP
