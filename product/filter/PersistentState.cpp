/*
 * Carries a freeze buffer from a saved stream into this state's own copy, and from there into the
 * filter's live buffer. DeSerializeFrom fills m_freezeBuffer and ApplyFreezeBufferTo later copies
 * it on. Both call MarkPending after the copy, so the final status depends on the channel count
 * alone and a restored buffer is not taken as current.
 */
#include "product/filter/PersistentState.h"

#include "core/DebugOutput.h"
#include "core/NumberText.h"

namespace SOLVARAVOCODER {

using Wexel::Core::CCharString;
using Wexel::Core::IntToString;

namespace {

void MarkPending(CSOLVARAVOCODERFreezeBuffer& buffer) {
  buffer.SetStatus(buffer.GetChannelCount() == 0 ? FreezePublishRequested : FreezeLoadPending);
}

}  // namespace

bool SOLVARAVOCODERPersistentState::WriteContent(Wexel::Serialization::IWriteDataStream& stream) const {
  return stream.WriteObject("freezeBuffer", m_freezeBuffer);
}

bool SOLVARAVOCODERPersistentState::DeSerializeFrom(const Wexel::Serialization::IReadDataStream& stream) {
  const bool partial = stream.GetStreamFlag();
  // A partial snapshot without a version is read as the current format.
  std::int32_t version = GetVersion();
  if (!stream.ReadInt(VersionKey(), version) && !partial) {
    Wexel::System::OutputDebugLine("error: Load preset: Can't deserialize 'version'");
    return false;
  }
  if (version < kOldestVersion || version > kCurrentVersion) {
    CCharString line("error: persistence version mismatch: version = ");
    line.AppendString(IntToString(version));
    line.Append(", expected version ");
    line.AppendString(IntToString(kCurrentVersion));
    Wexel::System::OutputDebugLine(line.CStr());
    return false;
  }
  // Read into a local buffer first, so that a failed read cannot leave m_freezeBuffer half filled.
  CSOLVARAVOCODERFreezeBuffer stored;
  if (!stream.ReadObject("freezeBuffer", stored) && !partial) {
    Wexel::System::OutputDebugLine(
        "error: SOLVARAVOCODERFreezeBuffer::DeSerializeFrom: Can't deserialize 'freezeBuffer'");
    return false;
  }
  // Any other stored status still counts as a successful load, but m_freezeBuffer then keeps its
  // earlier content.
  if (stored.GetStatus() == FreezeCurrent) {
    m_freezeBuffer.CopyFrom(stored);
    MarkPending(m_freezeBuffer);
  }
  return true;
}

bool SOLVARAVOCODERPersistentState::ApplyFreezeBufferTo(CSOLVARAVOCODERFreezeBuffer& live) const {
  // A false return leaves the live buffer untouched. The stored copy is not changed either way, so
  // it can be applied again.
  if (!m_freezeBuffer.IsStatusIn({FreezePublishRequested, FreezeCurrent, FreezeLoadPending})) return false;
  live.CopyFrom(m_freezeBuffer);
  MarkPending(live);
  return true;
}

}  // namespace SOLVARAVOCODER
