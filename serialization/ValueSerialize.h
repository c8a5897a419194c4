// Value serializers: write the value of one model object into a data holder and read
// it back, so that the same serializer works under any key, in any stream kind and
// at any nesting. Model objects hand them out by these interface identifiers.
#pragma once

#include "serialization/DataStream.h"

namespace Wexel::Serialization {

class IValueSerialize {
 public:
  static constexpr char InterfaceId[] = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";
  // Reads the object and never changes it; true when the write succeeded.
  virtual bool SerializeValue(IWriteDataHolder& holder) const = 0;
  virtual ~IValueSerialize() = default;
};

class IValueDeSerialize {
 public:
  static constexpr char InterfaceId[] = "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}";
  // True when the value was read, or is missing from an incremental stream; false
  // when it is missing from a complete stream (the object is then reset to its default).
  virtual bool DeSerializeValue(const IReadDataHolder& holder) = 0;
  virtual ~IValueDeSerialize() = default;
};

class IValueSerializable : public virtual IValueSerialize, public virtual IValueDeSerialize {
 public:
  static constexpr char InterfaceId[] = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";
};

// The serializer's result for the item key of stream.
bool WriteValue(IWriteDataStream& stream, const char* key, const IValueSerialize& serializer);
// The deserializer's result for the item key of stream.
bool ReadValue(const IReadDataStream& stream, const char* key, IValueDeSerialize& deserializer);

// Context lists decide in which applicative contexts an object is saved or locked: items
// separated by ";". A list beginning with "-" names, after it, the excluded contexts
// (every other context matches); one beginning with "+" names, after it, the matching
// contexts; any other list names the matching contexts. Items match as whole words, with
// case. A null or empty context matches nothing.
bool ContextListMatches(const char* list, const char* context) noexcept;

}  // namespace Wexel::Serialization
