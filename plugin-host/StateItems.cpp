/*
 * Copies one keyed item by reading it into a local of the given kind and writing that under the
 * same key. A failed read returns before the write, so an item the source lacks leaves the target
 * as it was. A failed write gives false too.
 */
#include "plugin-host/StateItems.h"

#include <memory>

namespace Wexel::Audio::PluginHost {

using Serialization::CMemDataObject;
using Serialization::IReadDataStream;

bool CopyStateItem(const IReadDataStream& from, CMemDataObject& to, const char* key, EStateItemKind kind) {
  switch (kind) {
    case EStateItemKind::Int: {
      std::int32_t value = 0;
      return from.ReadInt(key, value) && to.WriteInt(key, value);
    }
    case EStateItemKind::Bool: {
      bool value = false;
      return from.ReadBool(key, value) && to.WriteBool(key, value);
    }
    case EStateItemKind::Double: {
      double value = 0.0;
      return from.ReadDouble(key, value) && to.WriteDouble(key, value);
    }
    case EStateItemKind::Data: {
      std::uint8_t* data = nullptr;
      std::uint64_t size = 0;
      if (!from.ReadData(key, data, size)) return false;
      // The array from ReadData is this function's to free; owned does so on return, after
      // WriteData has used it.
      std::unique_ptr<std::uint8_t[]> owned(data);
      return to.WriteData(key, data, size);
    }
    case EStateItemKind::String: {
      char* text = nullptr;
      if (!from.ReadString(key, text)) return false;
      std::unique_ptr<char[]> owned(text);
      return to.WriteString(key, text);
    }
  }
  return false;
}

}  // namespace Wexel::Audio::PluginHost
