// How a hosted plug-in is wired to its host's channels: how many inputs and outputs it is
// given (automatic or fixed), which host channel feeds each input and receives each output,
// and whether unused host channels are muted. A plain value: copied, compared and saved whole.
#pragma once

#include <cstdint>
#include <vector>

#include "serialization/DataStream.h"

namespace Wexel::Audio::DSP {

class CProcessorIOMap : public virtual Serialization::ISerializable {
 public:
  // A bound on a stored map's length, so that a damaged state cannot ask for millions.
  static constexpr std::int32_t kMaxChannels = 1024;

  CProcessorIOMap() = default;
  CProcessorIOMap(const CProcessorIOMap& other) = default;
  CProcessorIOMap& operator=(const CProcessorIOMap& other) = default;

  // Negative counts mean automatic (as many as the host offers).
  std::int32_t GetInputsCount() const noexcept { return m_inputsCount; }
  std::int32_t GetOutputsCount() const noexcept { return m_outputsCount; }
  // Leaving automatic gives the identity wiring; added entries are unconnected (-1).
  void SetInputsCount(std::int32_t count) { SetCount(m_inputsCount, m_inputsMap, count); }
  void SetOutputsCount(std::int32_t count) { SetCount(m_outputsCount, m_outputsMap, count); }

  // -1 (none) when the count is automatic or the index is not an entry of the map.
  std::int32_t GetInputChannel(std::int32_t input) const noexcept {
    return Channel(m_inputsCount, m_inputsMap, input);
  }
  std::int32_t GetOutputChannel(std::int32_t output) const noexcept {
    return Channel(m_outputsCount, m_outputsMap, output);
  }
  // Ignored for an index that is not an entry of the map.
  void SetInputChannel(std::int32_t input, std::int32_t channel) noexcept {
    Store(m_inputsMap, input, channel);
  }
  void SetOutputChannel(std::int32_t output, std::int32_t channel) noexcept {
    Store(m_outputsMap, output, channel);
  }
  const std::vector<std::int32_t>& GetInputsMap() const noexcept { return m_inputsMap; }
  const std::vector<std::int32_t>& GetOutputsMap() const noexcept { return m_outputsMap; }

  bool GetMuteUnusedChannels() const noexcept { return m_muteUnused; }
  void SetMuteUnusedChannels(bool mute) noexcept { m_muteUnused = mute; }

  // True unless both counts are automatic (exactly -1).
  bool IsCustom() const noexcept { return m_inputsCount != -1 || m_outputsCount != -1; }

  bool operator==(const CProcessorIOMap& other) const noexcept;
  bool operator!=(const CProcessorIOMap& other) const noexcept { return !(*this == other); }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // True when both counts and every map read were complete, or on an incremental stream.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  static void SetCount(std::int32_t& count, std::vector<std::int32_t>& map, std::int32_t n);
  static std::int32_t Channel(std::int32_t count, const std::vector<std::int32_t>& map,
                              std::int32_t index) noexcept;
  static void Store(std::vector<std::int32_t>& map, std::int32_t index, std::int32_t channel) noexcept;

  std::int32_t m_inputsCount = -1;
  std::int32_t m_outputsCount = -1;
  std::vector<std::int32_t> m_inputsMap;
  std::vector<std::int32_t> m_outputsMap;
  bool m_muteUnused = false;
};

}  // namespace Wexel::Audio::DSP
