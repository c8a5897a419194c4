// The saved state of a hosted VST2 plug-in inside the skin's state.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin-host/vst2/VSTPluginAdapter.h"

namespace Wexel::Audio::VSTHost {

using namespace Vst2;

namespace {

constexpr std::int32_t kStateVersion = 2;

std::string ValueKey(int index) { return "p" + std::to_string(index); }

}  // namespace

bool CVSTPluginAdapter::SerializeTo(Serialization::IWriteDataStream& stream) const {
  auto* self = const_cast<CVSTPluginAdapter*>(this);
  bool ok = stream.WriteInt("version", kStateVersion);
  ok = stream.WriteBool("bypassed", m_processor->IsBypassed()) && ok;
  ok = stream.WriteInt("uniqueID", m_effect->uniqueID) && ok;
  if (m_effect->flags & effFlagsProgramChunks) {
    void* chunk = nullptr;
    const VstIntPtr size = self->Dispatch(effGetChunk, 0, 0, &chunk);
    const bool present = chunk && size > 0;
    ok = stream.WriteData("chunk", static_cast<const std::uint8_t*>(chunk),
                          present ? std::uint64_t(size) : 0) &&
         ok;
  } else {
    const auto& params = m_processor->GetConstParams();
    for (int i = 0; i < params.GetCount(); ++i)
      ok = stream.WriteDouble(ValueKey(i).c_str(), params.GetAt(i).GetValue()) && ok;
  }
  ok = stream.WriteInt("programNumber", std::int32_t(self->Dispatch(effGetProgram))) && ok;
  char name[256] = {};
  self->Dispatch(effGetProgramName, 0, 0, name);
  name[sizeof name - 1] = 0;
  return stream.WriteString("programName", name) && ok;
}

bool CVSTPluginAdapter::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  // The identity is checked first: a state of another plug-in changes nothing, not even bypass.
  std::int32_t id = 0;
  const bool hasId = stream.ReadInt("uniqueID", id);
  if (hasId && id != m_effect->uniqueID) return false;

  std::int32_t version = incremental ? m_stateVersion : 1;
  stream.ReadInt("version", version);
  m_stateVersion = version;
  bool bypassed = false;
  const bool hasBypass = stream.ReadBool("bypassed", bypassed);
  if (hasBypass) m_processor->SetBypass(bypassed);

  // The program is selected before the chunk and the values are applied: a plug-in whose
  // program switch loads that program's stored values would otherwise overwrite the state's.
  std::int32_t program = 0;
  if (version >= 2 && stream.ReadInt("programNumber", program) && program >= 0 &&
      program < m_effect->numPrograms)
    Dispatch(effSetProgram, 0, program);
  bool hasChunk = true;
  if (m_effect->flags & effFlagsProgramChunks) {
    std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    hasChunk = stream.ReadData("chunk", data, size);
    std::unique_ptr<std::uint8_t[]> owned(data);
    // A program chunk in the first format, a bank chunk since. A NUL follows a copy of it: some
    // plug-ins read their chunk as text up to one it does not hold.
    if (hasChunk && size > 0 && size <= std::uint64_t(INT32_MAX)) {
      std::vector<std::uint8_t> chunk(data, data + size);
      chunk.push_back(0);
      Dispatch(effSetChunk, version < 2 ? 1 : 0, VstIntPtr(size), chunk.data());
    }
  }
  if (version >= 2) {
    char* name = nullptr;
    if (stream.ReadString("programName", name)) {
      std::unique_ptr<char[]> owned(name);
      // Plug-ins copy names into buffers of the interface's size.
      char bounded[kVstMaxProgNameLen] = {};
      std::strncpy(bounded, name, sizeof bounded - 1);
      Dispatch(effSetProgramName, 0, 0, bounded);
    }
  }
  if (!(m_effect->flags & effFlagsProgramChunks)) {
    auto& params = m_processor->Params();
    for (int i = 0; i < params.GetCount(); ++i) {
      double value = 0.0;
      if (stream.ReadDouble(ValueKey(i).c_str(), value) || !incremental) params.Item(i).SetValue(value);
    }
  }
  return (hasBypass && hasId && hasChunk) || incremental;
}

}  // namespace Wexel::Audio::VSTHost
