// The custom property value that holds nothing: the default of custom properties.
#pragma once

#include "math/DynamicPropertyValue.h"

namespace Wexel::DataModel::Objects {

// Writes and reads no item. Equal to every other empty value and to nothing else.
class CEmptyDynamicPropertyValue : public virtual IDynamicPropertyValue {
 public:
  static constexpr const char* ClassId = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";

  CEmptyDynamicPropertyValue() noexcept = default;
  CEmptyDynamicPropertyValue(const CEmptyDynamicPropertyValue&) noexcept = default;

  // Itself for its class identifier, null for anything else.
  const void* GetConstInterface(const char* id) const override;
  void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  const char* GetTypeId() const override { return ClassId; }
  IDynamicPropertyValue* Clone() const override { return new CEmptyDynamicPropertyValue(*this); }
  bool Equals(const IDynamicPropertyValue& other) const override {
    return other.GetConstInterface(ClassId) != nullptr;
  }
};

}  // namespace Wexel::DataModel::Objects
