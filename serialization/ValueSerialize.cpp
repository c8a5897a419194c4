/*
 * Binds a stream and a key into a temporary holder for value serializers, and tests contexts
 * against lists.
 */
#include "serialization/ValueSerialize.h"

#include "core/TextFunctions.h"

namespace Wexel::Serialization {

bool WriteValue(IWriteDataStream& stream, const char* key, const IValueSerialize& serializer) {
  CWriteDataStreamAttribute holder(stream, key);
  return serializer.SerializeValue(holder);
}

bool ReadValue(const IReadDataStream& stream, const char* key, IValueDeSerialize& deserializer) {
  CReadDataStreamAttribute holder(stream, key);
  return deserializer.DeSerializeValue(holder);
}

bool ContextListMatches(const char* list, const char* context) noexcept {
  // Comes first, because a "-" list would otherwise match a missing context.
  if (!context || !*context) return false;
  if (!list) list = "";
  // "-Undo;Init" matches "Preset" but not "Undo".
  if (list[0] == '-') return !Core::ContainsDelimitedWord(context, list + 1, ';');
  if (list[0] == '+') return Core::ContainsDelimitedWord(context, list + 1, ';');
  return Core::ContainsDelimitedWord(context, list, ';');
}

}  // namespace Wexel::Serialization
