#include "plugin-host/vst2/VSTStateData.h"

#include <string>

#include "plugin-host/StateItems.h"

namespace Wexel::Audio::VSTHost {

namespace {

using Serialization::CMemDataObject;
using Serialization::IReadDataStream;

using PluginHost::CopyStateItem;
using Kind = PluginHost::EStateItemKind;

}  // namespace

CVSTStateData::CVSTStateData(const CVSTStateData& other) { other.m_items.WriteItemsTo(m_items); }

bool CVSTStateData::SerializeTo(Serialization::IWriteDataStream& stream) const {
  m_items.WriteItemsTo(stream);
  return true;
}

bool CVSTStateData::DeSerializeFrom(const IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  std::int32_t version = 2;
  m_items.ReadInt("version", version);
  stream.ReadInt("version", version);

  // A present item replaces the stored one; a missing one goes unless the stream is partial.
  auto take = [&](const char* key, Kind kind) {
    const bool found = CopyStateItem(stream, m_items, key, kind);
    if (!found && !incremental) m_items.RemoveItem(key);
    return found;
  };
  auto valueKey = [](int i) { return "p" + std::to_string(i); };
  int stored = 0;
  while (m_items.HasItem(valueKey(stored).c_str())) ++stored;

  bool complete = take("version", Kind::Int);
  complete = take("bypassed", Kind::Bool) && complete;
  complete = take("uniqueID", Kind::Int) && complete;
  const bool chunk = take("chunk", Kind::Data);
  if (version > 1) {
    complete = take("programNumber", Kind::Int) && complete;
    complete = take("programName", Kind::String) && complete;
  }
  int missing = 0;
  if (!chunk) {
    while (take(valueKey(missing).c_str(), Kind::Double)) ++missing;
  }
  // A complete state replaces the values of an earlier one: none of those may survive it.
  if (!incremental) {
    for (int i = missing; i < stored; ++i) m_items.RemoveItem(valueKey(i).c_str());
  }
  return complete || incremental;
}

}  // namespace Wexel::Audio::VSTHost
