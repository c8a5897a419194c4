// A versioned container of DSP state that the plug-in core saves and loads without
// looking inside.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CharString.h"
#include "serialization/DataStream.h"

namespace Mirel::Filter {

// Writes its version under the version key, then its content: by default the byte
// count under the data key + "Size" and the bytes under the data key. Reads only its
// own version. Problems go to the debug output as one line each.
class PersistentDSPState : public virtual Wexel::Serialization::ISerializable {
 public:
  // Stored state is outside input: a larger byte count is refused.
  static constexpr std::int32_t kMaxDataBytes = 16 << 20;

  PersistentDSPState(std::int32_t version, const char* versionKey, const char* dataKey);

  bool SerializeTo(Wexel::Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& stream) override;

  // Everything after the version.
  virtual bool WriteContent(Wexel::Serialization::IWriteDataStream& stream) const;
  // Reads the content when version is this object's own.
  virtual bool ReadVersioned(const Wexel::Serialization::IReadDataStream& stream, std::int32_t version);
  // A refused content leaves the data as it was.
  virtual bool ReadContent(const Wexel::Serialization::IReadDataStream& stream);

  std::int32_t GetVersion() const noexcept { return m_version; }
  const std::vector<std::uint8_t>& GetData() const noexcept { return m_data; }
  void SetData(std::vector<std::uint8_t> data) { m_data = std::move(data); }

 protected:
  const char* VersionKey() const noexcept { return m_versionKey.CStr(); }

 private:
  std::int32_t m_version;
  Wexel::Core::CCharString m_versionKey;
  Wexel::Core::CCharString m_dataKey;
  std::vector<std::uint8_t> m_data;
};

}  // namespace Mirel::Filter
