// The saved state of a hosted VST2 plug-in kept while no plug-in can take it (its module is
// missing or failed to load): the state's items exactly as read, written back on save and
// handed to the next plug-in that loads.
#pragma once

#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"

namespace Wexel::Audio::VSTHost {

class CVSTStateData : public virtual Serialization::ISerializable {
 public:
  CVSTStateData() = default;
  CVSTStateData(const CVSTStateData& other);
  CVSTStateData& operator=(const CVSTStateData&) = delete;

  // Every stored item; always true.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Takes the state's items from the stream: present ones replace the stored ones, missing ones
  // are removed unless the stream is incremental. True when the required items were present.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // The stored items, as a stream a plug-in reads its state from.
  const Serialization::CMemDataObject& GetItems() const noexcept { return m_items; }
  bool IsEmpty() const noexcept { return m_items.GetItemCount() == 0; }

 private:
  Serialization::CMemDataObject m_items;
};

}  // namespace Wexel::Audio::VSTHost
