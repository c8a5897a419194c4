// The frozen spectrum of the synthesizer outside the engine: kept across a new
// preparation, saved with the plug-in state and shown by the editor.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "math/DynamicPropertyValue.h"

namespace SOLVARAVOCODER {

// What is pending for the data; the filter, the engine, the saved state and the editor
// hand the buffer on by these.
enum FreezeStatus : std::int32_t {
  FreezeIdle = 0,
  FreezeCaptureRequested = 1,
  FreezePublishRequested = 2,
  FreezeCurrent = 3,
  FreezeEditorCopy = 4,
  FreezeReapplyAfterPrepare = 5,
  FreezeReappliedAfterPrepare = 6,
  FreezeClearRequested = 7,
  FreezeLoadPending = 8,
};

// One opaque block per synthesizer channel: N float magnitudes then N float
// frequencies. Not thread-safe; its owners guard it.
class CSOLVARAVOCODERFreezeBuffer : public virtual Wexel::DataModel::Objects::IDynamicPropertyValue {
 public:
  static constexpr char ClassId[] = "{C0A0333E-1874-4FA6-AD46-3B2BC7BA894F}";
  static constexpr std::int32_t kVersion = 2;
  // Stored data is outside input: more channels than the synthesizer has, or a block
  // that is not whole magnitude-frequency pairs or is beyond any frame, is refused.
  static constexpr std::int32_t kMaxChannels = 2;
  static constexpr std::uint64_t kPairBytes = 8;
  static constexpr std::uint64_t kMaxChannelBytes = 4u << 20;

  CSOLVARAVOCODERFreezeBuffer() = default;
  CSOLVARAVOCODERFreezeBuffer(const CSOLVARAVOCODERFreezeBuffer&) = default;
  CSOLVARAVOCODERFreezeBuffer& operator=(const CSOLVARAVOCODERFreezeBuffer&) = default;

  // Removes every channel; status 0.
  void Clear();
  // Appends a copy of the block; a null block appends nothing.
  void AddChannel(const void* bytes, std::uint64_t size);
  void SetStatus(std::int32_t status) noexcept { m_status = status; }
  bool IsStatusIn(std::initializer_list<std::int32_t> statuses) const noexcept;
  // Channels and status of other; the loaded flag is cleared.
  void CopyFrom(const CSOLVARAVOCODERFreezeBuffer& other);

  std::int32_t GetStatus() const noexcept { return m_status; }
  bool IsLoadedFromStream() const noexcept { return m_loadedFromStream; }
  int GetChannelCount() const noexcept { return static_cast<int>(m_channels.size()); }
  const std::vector<std::uint8_t>& GetChannel(int index) const { return m_channels[index]; }

  // IDynamicPropertyValue
  IDynamicPropertyValue* Clone() const override { return new CSOLVARAVOCODERFreezeBuffer(*this); }
  // Same channel bytes, loaded flag and status.
  bool Equals(const IDynamicPropertyValue& other) const override;
  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  const char* GetTypeId() const override { return ClassId; }
  // "version" 2, "numChannels", "freezeData_channel_<i>" per channel, "status".
  bool SerializeTo(Wexel::Serialization::IWriteDataStream& stream) const override;
  // Versions 1 and 2. A refused stream leaves the buffer as it was.
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& stream) override;

  virtual bool ReadVersion1(const Wexel::Serialization::IReadDataStream& stream);
  virtual bool ReadVersion2(const Wexel::Serialization::IReadDataStream& stream);

 private:
  bool ReadChannel(const Wexel::Serialization::IReadDataStream& stream, const char* key);

  std::vector<std::vector<std::uint8_t>> m_channels;
  bool m_loadedFromStream = false;
  std::int32_t m_status = FreezeIdle;
};

}  // namespace SOLVARAVOCODER
