// A custom property value without content that marks an input as the product's own.
#pragma once

#include <cstring>

#include "math/DynamicPropertyValue.h"

namespace SOLVARAVOCODER {

// Any two markers are equal; stored state and skins create it by its class identifier.
class CSOLVARAVOCODERPrivateInputParam : public virtual Wexel::DataModel::Objects::IDynamicPropertyValue {
 public:
  static constexpr char ClassId[] = "{8E3B06D1-4B17-4A2C-955C-0CCCCE1E6059}";

  IDynamicPropertyValue* Clone() const override { return new CSOLVARAVOCODERPrivateInputParam(); }
  bool Equals(const IDynamicPropertyValue& other) const override {
    return other.GetConstInterface(ClassId) != nullptr;
  }
  const void* GetConstInterface(const char* interfaceId) const override {
    return interfaceId && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
  }
  void* GetInterface(const char* interfaceId) override {
    return interfaceId && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
  }
  const char* GetTypeId() const override { return ClassId; }
  bool SerializeTo(Wexel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream&) override { return true; }
};

}  // namespace SOLVARAVOCODER
