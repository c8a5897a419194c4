// The description of a software product for display: maker, display name, version
// and copyright on top of the object description (name and comment).
#pragma once

#include "core/CharString.h"
#include "datamodel/ObjectInfo.h"

namespace Wexel::DataModel::Objects {

class IConstProductInfo : public virtual IConstObjectInfo {
 public:
  // Texts owned by the object; version and copyright may be null.
  virtual const char* GetManufacturer() const = 0;
  // The display name, or the object's name when no display name is set.
  virtual const char* GetDisplayName() const = 0;
  virtual const char* GetVersion() const = 0;
  virtual const char* GetCopyright() const = 0;
};

class CProductInfo : public CObjectInfo, public virtual IConstProductInfo {
 public:
  // The display name starts empty; a null version or copyright stays null.
  CProductInfo(const char* manufacturer = nullptr, const char* name = nullptr, const char* version = nullptr,
               const char* copyright = nullptr, const char* comment = nullptr);
  // The description and the four texts as the source reports them.
  explicit CProductInfo(const IConstProductInfo& source);
  CProductInfo(const CProductInfo& other) : CProductInfo(static_cast<const IConstProductInfo&>(other)) {}
  CProductInfo& operator=(const CProductInfo&) = delete;
  ~CProductInfo() override;

  const char* GetManufacturer() const override { return m_manufacturer.CStr(); }
  const char* GetDisplayName() const override;
  const char* GetVersion() const override { return m_version; }
  const char* GetCopyright() const override { return m_copyright; }

  // Replace the stored copy (null clears it) and notify the change listeners.
  void SetVersion(const char* version);
  void SetCopyright(const char* copyright);

  // Copies the description and every text (a fallback display name becomes
  // explicit); each text that changed notifies, and one notification follows.
  using CObjectInfo::Assign;
  CProductInfo& Assign(const IConstProductInfo& other);
  CProductInfo& Assign(const CProductInfo& other) {
    return Assign(static_cast<const IConstProductInfo&>(other));
  }

 private:
  Core::CCharString m_manufacturer;
  char* m_version = nullptr;
  char* m_copyright = nullptr;
  Core::CCharString m_displayName;
};

}  // namespace Wexel::DataModel::Objects
