/*
 * Keeps a plug-in's saved state as plain items, so that it can be copied and written again without
 * the plug-in.
 */
#include "plugin-host/vst3/VST3StateData.h"

#include "plugin-host/StateItems.h"

namespace Wexel::Audio::VST3Host {

using PluginHost::EStateItemKind;

CVST3StateData::CVST3StateData(const CVST3StateData& other) { other.m_items.WriteItemsTo(m_items); }

bool CVST3StateData::SerializeTo(Serialization::IWriteDataStream& stream) const {
  m_items.WriteItemsTo(stream);
  return true;
}

bool CVST3StateData::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  auto take = [&](const char* key, EStateItemKind kind) {
    const bool found = PluginHost::CopyStateItem(stream, m_items, key, kind);
    // A full state replaces the old one, so a key it lacks is removed; an incremental one keeps
    // the earlier item.
    if (!found && !incremental) m_items.RemoveItem(key);
    return found;
  };
  bool complete = take("version", EStateItemKind::Int);
  complete = take("bypassed", EStateItemKind::Bool) && complete;
  complete = take("chunk", EStateItemKind::Data) && complete;
  // Left out of the result because a plug-in without a controller saves no such chunk.
  take("controllerChunk", EStateItemKind::Data);
  return complete || incremental;
}

}  // namespace Wexel::Audio::VST3Host
