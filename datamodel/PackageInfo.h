// Product identity: the package information that names the maker and the product for
// the settings and user folders, and the framework's version text.
#pragma once

#include "core/CharString.h"

namespace Wexel::Audio::Plugin {

class IPackageInfo {
 public:
  // Never null.
  virtual const char* GetMakerName() const = 0;
  virtual const char* GetProductName() const = 0;
  virtual const char* GetExtraText() const = 0;
  virtual ~IPackageInfo() = default;
};

class CPackageInfo : public virtual IPackageInfo {
 public:
  // Copies the texts; null reads back as an empty text.
  CPackageInfo(const char* makerName = nullptr, const char* productName = nullptr,
               const char* extraText = nullptr);
  CPackageInfo(const CPackageInfo&) = default;
  CPackageInfo& operator=(const CPackageInfo&) = default;

  const char* GetMakerName() const override { return m_makerName.CStr(); }
  const char* GetProductName() const override { return m_productName.CStr(); }
  const char* GetExtraText() const override { return m_extraText.CStr(); }

  void CopyFrom(const IPackageInfo& other);

 private:
  Core::CCharString m_makerName;
  Core::CCharString m_productName;
  Core::CCharString m_extraText;
};

// "4.2.1": a constant text, never freed.
const char* GetFrameworkVersion() noexcept;

}  // namespace Wexel::Audio::Plugin
