#include "product/filter/PersistentDSPState.h"

#include "core/DebugOutput.h"
#include "core/NumberText.h"

namespace Mirel::Filter {

using Wexel::Core::CCharString;
using Wexel::Core::IntToString;
using Wexel::Serialization::IReadDataStream;
using Wexel::Serialization::IWriteDataStream;
using Wexel::System::OutputDebugLine;

PersistentDSPState::PersistentDSPState(std::int32_t version, const char* versionKey, const char* dataKey)
    : m_version(version), m_versionKey(versionKey), m_dataKey(dataKey) {}

bool PersistentDSPState::SerializeTo(IWriteDataStream& stream) const {
  if (!stream.WriteInt(m_versionKey.CStr(), m_version)) {
    OutputDebugLine("error: Save preset: Can't serialize 'version'");
    return false;
  }
  return WriteContent(stream);
}

bool PersistentDSPState::WriteContent(IWriteDataStream& stream) const {
  CCharString sizeKey = m_dataKey;
  sizeKey.Append("Size");
  if (!stream.WriteInt(sizeKey.CStr(), static_cast<std::int32_t>(m_data.size()))) {
    OutputDebugLine("error: Save preset: Can't serialize 'dspState size'");
    return false;
  }
  if (!stream.WriteData(m_dataKey.CStr(), m_data.data(), m_data.size())) {
    OutputDebugLine("error: Save preset: Can't serialize 'dspState'");
    return false;
  }
  return true;
}

bool PersistentDSPState::DeSerializeFrom(const IReadDataStream& stream) {
  std::int32_t version = m_version;
  if (!stream.ReadInt(m_versionKey.CStr(), version)) {
    OutputDebugLine("error: Load preset: Can't deserialize 'version'");
    return false;
  }
  return ReadVersioned(stream, version);
}

bool PersistentDSPState::ReadVersioned(const IReadDataStream& stream, std::int32_t version) {
  if (version == m_version) return ReadContent(stream);
  // Only the exact version is read, whatever "max." says.
  CCharString line("error: persistency version mismatch: version = ");
  line.AppendString(IntToString(version));
  line.Append(", max. expected version ");
  line.AppendString(IntToString(m_version));
  OutputDebugLine(line.CStr());
  return false;
}

bool PersistentDSPState::ReadContent(const IReadDataStream& stream) {
  CCharString sizeKey = m_dataKey;
  sizeKey.Append("Size");
  std::int32_t size = 0;
  if (!stream.ReadInt(sizeKey.CStr(), size) || size < 0 || size > kMaxDataBytes) return false;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  std::uint64_t capacity = data.size();
  if (!stream.ReadDataInto(m_dataKey.CStr(), data.data(), capacity)) return false;
  data.resize(static_cast<std::size_t>(capacity));
  m_data.swap(data);
  return true;
}

}  // namespace Mirel::Filter
