/*
 * Holds the frozen channel data as byte blocks, together with a status and a flag telling whether
 * it came from a stream. Writing stores the version, the channel count, the channels and the
 * status under fixed keys. Reading checks the version first, then lets the version 2 reader run
 * the version 1 reader and add the status. DeSerializeFrom keeps the old content aside meanwhile,
 * so the readers may fail halfway.
 */
#include "product/filter/FreezeBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/DebugOutput.h"
#include "core/NumberText.h"

namespace SOLVARAVOCODER {
namespace {

using Wexel::Core::CCharString;
using Wexel::Core::IntToString;
using Wexel::Serialization::IReadDataStream;
using Wexel::Serialization::IWriteDataStream;
using Wexel::System::OutputDebugLine;

// The reading lines name SerializeTo too: stored logs and tools match these texts.
constexpr char kPrefix[] = "error: SOLVARAVOCODERFreezeBuffer::SerializeTo: ";

void Report(const char* what, const char* tail = "") {
  CCharString line(kPrefix);
  line.Append(what);
  line.Append(tail);
  OutputDebugLine(line.CStr());
}

CCharString ChannelKey(int index) {
  CCharString key("freezeData_channel_");
  key.AppendString(IntToString(index));
  return key;
}

}  // namespace

// The loaded flag keeps its value here; ReadVersion1 and CopyFrom set it themselves.
void CSOLVARAVOCODERFreezeBuffer::Clear() {
  m_channels.clear();
  m_status = FreezeIdle;
}

void CSOLVARAVOCODERFreezeBuffer::AddChannel(const void* bytes, std::uint64_t size) {
  // Only the pointer decides: a non-null block of size 0 still adds an empty channel, which counts
  // in the channel numbering.
  if (!bytes) return;
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  m_channels.emplace_back(first, first + size);
}

bool CSOLVARAVOCODERFreezeBuffer::IsStatusIn(std::initializer_list<std::int32_t> statuses) const noexcept {
  return std::find(statuses.begin(), statuses.end(), m_status) != statuses.end();
}

void CSOLVARAVOCODERFreezeBuffer::CopyFrom(const CSOLVARAVOCODERFreezeBuffer& other) {
  // Copying from itself skips the channels but still clears the loaded flag below.
  if (&other != this) m_channels = other.m_channels;
  m_loadedFromStream = false;
  m_status = other.m_status;
}

bool CSOLVARAVOCODERFreezeBuffer::Equals(const IDynamicPropertyValue& other) const {
  // The cast back from void is exact because the same class id makes GetConstInterface return a
  // pointer of this very class. Another type yields null and compares unequal.
  const auto* buffer = static_cast<const CSOLVARAVOCODERFreezeBuffer*>(other.GetConstInterface(ClassId));
  return buffer && buffer->m_channels == m_channels && buffer->m_loadedFromStream == m_loadedFromStream &&
         buffer->m_status == m_status;
}

const void* CSOLVARAVOCODERFreezeBuffer::GetConstInterface(const char* interfaceId) const {
  return interfaceId && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

void* CSOLVARAVOCODERFreezeBuffer::GetInterface(const char* interfaceId) {
  return interfaceId && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

// Stops at the first failed write, so a false result can leave a partly written stream.
bool CSOLVARAVOCODERFreezeBuffer::SerializeTo(IWriteDataStream& stream) const {
  if (!stream.WriteInt("version", kVersion)) {
    Report("Can't serialize 'version'");
    return false;
  }
  if (!stream.WriteInt("numChannels", GetChannelCount())) {
    Report("Can't serialize 'numChannels'.");
    return false;
  }
  for (int i = 0; i < GetChannelCount(); ++i) {
    const CCharString key = ChannelKey(i);
    if (!stream.WriteData(key.CStr(), m_channels[i].data(), m_channels[i].size())) {
      CCharString tail = key;
      tail.Append("'.");
      Report("Can't serialize '", tail.CStr());
      return false;
    }
  }
  if (!stream.WriteInt("status", m_status)) {
    Report("Can't serialize 'status'");
    return false;
  }
  return true;
}

bool CSOLVARAVOCODERFreezeBuffer::DeSerializeFrom(const IReadDataStream& stream) {
  std::int32_t version = kVersion;
  if (!stream.ReadInt("version", version)) {
    // With the stream flag set, a missing version counts as success and the current content stays
    // untouched.
    if (stream.GetStreamFlag()) return true;
    Report("Can't deserialize 'version'");
    return false;
  }
  if (version != 1 && version != 2) {
    CCharString tail = IntToString(version);
    tail.Append(", max. expected version ");
    tail.AppendString(IntToString(kVersion));
    Report("persistence version mismatch: version = ", tail.CStr());
    return false;
  }
  // Read over the current content, which comes back when the stream is refused.
  CSOLVARAVOCODERFreezeBuffer previous;
  // Swapping hands the blocks over without copying them and leaves this buffer empty for the
  // readers.
  std::swap(previous.m_channels, m_channels);
  previous.m_loadedFromStream = m_loadedFromStream;
  previous.m_status = m_status;
  const bool ok = version == 1 ? ReadVersion1(stream) : ReadVersion2(stream);
  // The class declares copy assignment only, so this copies the channels back despite the move.
  if (!ok) *this = std::move(previous);
  return ok;
}

bool CSOLVARAVOCODERFreezeBuffer::ReadVersion1(const IReadDataStream& stream) {
  Clear();
  std::int32_t count = 0;
  const bool flag = stream.GetStreamFlag();
  // The range is checked before the count is used to reserve memory. Under the stream flag a
  // missing count is let through, and 0 channels are then read if the count was left alone.
  if ((!stream.ReadInt("numChannels", count) && !flag) || count < 0 || count > kMaxChannels) {
    Report("Can't deserialize 'numChannels'");
    return false;
  }
  m_channels.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const CCharString key = ChannelKey(i);
    if (!ReadChannel(stream, key.CStr())) {
      CCharString tail = key;
      tail.Append("'.");
      Report("Can't deserialize '", tail.CStr());
      return false;
    }
  }
  m_loadedFromStream = true;
  m_status = FreezeIdle;
  return true;
}

bool CSOLVARAVOCODERFreezeBuffer::ReadChannel(const IReadDataStream& stream, const char* key) {
  // The size first, so that an oversized block is refused before it is decoded.
  std::uint64_t size = 0;
  const bool present = stream.ReadDataInto(key, nullptr, size);
  // Under the stream flag a missing block passes without adding a channel, so fewer channels than
  // the stored count can result.
  if (!present) return stream.GetStreamFlag();
  // 16 bytes are two pairs and pass, 12 are refused; the largest block accepted is exactly 4 MiB,
  // or 524288 pairs.
  if (size % kPairBytes != 0 || size > kMaxChannelBytes) return false;
  std::uint8_t* data = nullptr;
  std::uint64_t read = 0;
  if (!stream.ReadData(key, data, read)) return stream.GetStreamFlag();
  if (data) m_channels.emplace_back(data, data + read);
  // The array from ReadData belongs to the caller, and the channel has its own copy by now.
  delete[] data;
  return true;
}

bool CSOLVARAVOCODERFreezeBuffer::ReadVersion2(const IReadDataStream& stream) {
  if (!ReadVersion1(stream)) return false;
  std::int32_t status = FreezeIdle;
  if (!stream.ReadInt("status", status) && !stream.GetStreamFlag()) {
    Report("Can't deserialize 'status'");
    return false;
  }
  // Accepts 0 to 8, the range of FreezeStatus. A missing status under the stream flag keeps the
  // idle default.
  if (status < FreezeIdle || status > FreezeLoadPending) {
    Report("Invalid value for 'status': ", IntToString(status).CStr());
    return false;
  }
  m_status = status;
  return true;
}

}  // namespace SOLVARAVOCODER
