// Descriptions of custom properties: values of any class behind IDynamicPropertyValue.
#pragma once

#include "datamodel/ObjectInfo.h"
#include "math/DynamicPropertyValue.h"

namespace Wexel::DataModel {

class IConstCustomPropertyInfo : public virtual IConstObjectInfo {
 public:
  // Never missing: the empty property value unless another default was copied in.
  virtual const Objects::IDynamicPropertyValue& GetDefaultValue() const = 0;
};

}  // namespace Wexel::DataModel

namespace Wexel::DataModel::Objects {

class CCustomPropertyInfo : public CObjectInfo, public virtual IConstCustomPropertyInfo {
 public:
  CCustomPropertyInfo(const char* name = nullptr, const char* comment = nullptr,
                      const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
  CCustomPropertyInfo(const CCustomPropertyInfo& other);
  explicit CCustomPropertyInfo(const IConstCustomPropertyInfo& other);
  CCustomPropertyInfo& operator=(const CCustomPropertyInfo&) = delete;
  ~CCustomPropertyInfo() override;

  CCustomPropertyInfo& Assign(const CCustomPropertyInfo& other) {
    CopyFrom(static_cast<const IConstCustomPropertyInfo&>(other));
    return *this;
  }
  void CopyFrom(const IConstCustomPropertyInfo* other) {
    if (other) CopyFrom(*other);
  }
  using CObjectInfo::CopyFrom;
  // Members and a clone of other's default value; one notification.
  void CopyFrom(const IConstCustomPropertyInfo& other);

  const IDynamicPropertyValue& GetDefaultValue() const override { return *m_default; }

 private:
  IDynamicPropertyValue* m_default;
};

}  // namespace Wexel::DataModel::Objects
