// Descriptions of text values.
#pragma once

#include "datamodel/ObjectInfo.h"

namespace Wexel::DataModel {

class IConstStringInfo : public virtual IConstObjectInfo {
 public:
  // Never null: an empty text when none is set.
  virtual const char* GetDefaultValue() const = 0;
};

class IStringInfo : public virtual IConstStringInfo, public virtual IObjectInfo {
 public:
  using IObjectInfo::CopyFrom;
  // Stores a copy; always notifies.
  virtual void SetDefaultValue(const char* text) = 0;
  // Name, comment, metadata clone and default text; one notification.
  virtual void CopyFrom(const IConstStringInfo& other) = 0;
};

}  // namespace Wexel::DataModel

namespace Wexel::DataModel::Objects {

class CStringInfo : public CObjectInfo, public virtual IStringInfo {
 public:
  CStringInfo(const char* name = nullptr, const char* comment = nullptr, const char* defaultText = nullptr);
  CStringInfo(const CStringInfo& other);
  explicit CStringInfo(const IConstStringInfo& other);
  CStringInfo& operator=(const CStringInfo&) = delete;
  ~CStringInfo() override;

  CStringInfo& Assign(const CStringInfo& other) {
    CopyFrom(static_cast<const IConstStringInfo&>(other));
    return *this;
  }
  void CopyFrom(const IConstStringInfo* other) {
    if (other) CopyFrom(*other);
  }

  const char* GetDefaultValue() const override { return m_default ? m_default : ""; }
  void SetDefaultValue(const char* text) override;
  using CObjectInfo::CopyFrom;
  void CopyFrom(const IConstStringInfo& other) override;

 private:
  char* m_default;
};

}  // namespace Wexel::DataModel::Objects
