// The vocoder's persistent DSP state: the saved copy of the filter's freeze buffer.
#pragma once

#include "product/filter/FreezeBuffer.h"
#include "product/filter/PersistentDSPState.h"

namespace SOLVARAVOCODER {

// "version" then the object "freezeBuffer". Reads the versions 9 to 12; a stored
// buffer that was current becomes pending here: 2 (publish) when empty, 8 (hand to the
// engine) otherwise.
class SOLVARAVOCODERPersistentState : public Mirel::Filter::PersistentDSPState {
 public:
  static constexpr std::int32_t kCurrentVersion = 12;
  static constexpr std::int32_t kOldestVersion = 9;

  explicit SOLVARAVOCODERPersistentState(std::int32_t version = kCurrentVersion)
      : PersistentDSPState(version, "version", "") {}

  bool WriteContent(Wexel::Serialization::IWriteDataStream& stream) const override;
  // A refused stream leaves the state as it was.
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& stream) override;

  // The live buffer's content, taken when it changed.
  void CopyFreezeBufferFrom(const CSOLVARAVOCODERFreezeBuffer& buffer) { m_freezeBuffer.CopyFrom(buffer); }
  // Hands a loaded (2 or 8) or current (3) copy to the filter's live buffer, which then
  // waits to be published (empty) or handed to the engine; true when it did.
  bool ApplyFreezeBufferTo(CSOLVARAVOCODERFreezeBuffer& live) const;

  const CSOLVARAVOCODERFreezeBuffer& GetFreezeBuffer() const noexcept { return m_freezeBuffer; }

 private:
  CSOLVARAVOCODERFreezeBuffer m_freezeBuffer;
};

}  // namespace SOLVARAVOCODER
