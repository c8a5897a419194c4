// The saved state of a hosted VST3 plug-in kept while no plug-in can take it: "version",
// "bypassed", "chunk" and "controllerChunk" exactly as read, written back on save.
#pragma once

#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"

namespace Wexel::Audio::VST3Host {

class CVST3StateData : public virtual Serialization::ISerializable {
 public:
  CVST3StateData() = default;
  CVST3StateData(const CVST3StateData& other);
  CVST3StateData& operator=(const CVST3StateData&) = delete;

  // Every stored item; always true.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Present items replace the stored ones, missing ones go unless the stream is incremental.
  // True when "version", "bypassed" and "chunk" were present, or the stream is incremental.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  const Serialization::CMemDataObject& GetItems() const noexcept { return m_items; }
  bool IsEmpty() const noexcept { return m_items.GetItemCount() == 0; }

 private:
  Serialization::CMemDataObject m_items;
};

}  // namespace Wexel::Audio::VST3Host
