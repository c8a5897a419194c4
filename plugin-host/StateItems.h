// Copying single items of a hosted plug-in's saved state between keyed streams, for the state
// kept while no plug-in can take it.
#pragma once

#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"

namespace Wexel::Audio::PluginHost {

enum class EStateItemKind { Int, Bool, Double, Data, String };

// Copies one item of a known kind; false when the stream lacks it.
bool CopyStateItem(const Serialization::IReadDataStream& from, Serialization::CMemDataObject& to,
                   const char* key, EStateItemKind kind);

}  // namespace Wexel::Audio::PluginHost
