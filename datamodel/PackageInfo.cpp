/*
 * Keeps copies of three product texts, replaced together by CopyFrom, and supplies the version as
 * a constant.
 */
#include "datamodel/PackageInfo.h"

namespace Wexel::Audio::Plugin {

CPackageInfo::CPackageInfo(const char* makerName, const char* productName, const char* extraText)
    : m_makerName(makerName), m_productName(productName), m_extraText(extraText) {}

void CPackageInfo::CopyFrom(const IPackageInfo& other) {
  // Without this return each string would be assigned from its own text.
  if (&other == this) return;
  m_makerName = other.GetMakerName();
  m_productName = other.GetProductName();
  m_extraText = other.GetExtraText();
}

const char* GetFrameworkVersion() noexcept { return "4.2.1"; }

}  // namespace Wexel::Audio::Plugin
