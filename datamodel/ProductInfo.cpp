#include "datamodel/ProductInfo.h"

#include <cstring>
#include <string>

#include "core/TextFunctions.h"

namespace Wexel::DataModel::Objects {

namespace {

// Null and "" differ: a version that becomes null is a change.
bool SameText(const char* a, const char* b) {
  // Two nulls are equal. The test also keeps strcmp, which needs two real strings, away from null.
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

// Building a std::string from a null pointer is undefined, so null is read as empty here.
std::string Copy(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

CProductInfo::CProductInfo(const char* manufacturer, const char* name, const char* version,
                           const char* copyright, const char* comment)
    : CObjectInfo(name, comment),
      m_manufacturer(manufacturer != nullptr ? manufacturer : ""),
      m_version(Core::DuplicateString(version)),
      m_copyright(Core::DuplicateString(copyright)) {}

// The display name is taken through the getter, so a source named "Synth" with no display name
// yields a copy whose display name is fixed to "Synth" and no longer follows its name.
CProductInfo::CProductInfo(const IConstProductInfo& source)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(source)),
      m_manufacturer(source.GetManufacturer()),
      m_version(Core::DuplicateString(source.GetVersion())),
      m_copyright(Core::DuplicateString(source.GetCopyright())),
      m_displayName(source.GetDisplayName()) {}

CProductInfo::~CProductInfo() {
  delete[] m_version;
  delete[] m_copyright;
}

const char* CProductInfo::GetDisplayName() const {
  return m_displayName.IsEmpty() ? GetName() : m_displayName.CStr();
}

void CProductInfo::SetVersion(const char* version) {
  Core::ReplaceOwnedText(m_version, version);
  NotifyChange();
}

void CProductInfo::SetCopyright(const char* copyright) {
  Core::ReplaceOwnedText(m_copyright, copyright);
  NotifyChange();
}

CProductInfo& CProductInfo::Assign(const IConstProductInfo& other) {
  // Self-assignment leaves before the closing notification, so listeners hear nothing.
  if (&other == static_cast<const IConstProductInfo*>(this)) return *this;
  // Held as copies, because CopyMembersFrom replaces the texts that these getters point to.
  const std::string oldComment = GetComment(), oldName = GetName();
  // Read before anything changes: the source's display name may fall back to its name.
  const std::string display = Copy(other.GetDisplayName()), manufacturer = Copy(other.GetManufacturer());
  CopyMembersFrom(other);
  if (oldComment != GetComment()) NotifyChange();
  if (!SameText(m_copyright, other.GetCopyright())) {
    Core::ReplaceOwnedText(m_copyright, other.GetCopyright());
    NotifyChange();
  }
  if (oldName != GetName()) NotifyChange();
  // Compares with the stored text, not with GetDisplayName: an unset display name counts as
  // changed even if the fallback reads the same.
  if (display != m_displayName.CStr()) {
    m_displayName = display.c_str();
    NotifyChange();
  }
  if (!SameText(m_version, other.GetVersion())) {
    Core::ReplaceOwnedText(m_version, other.GetVersion());
    NotifyChange();
  }
  if (manufacturer != m_manufacturer.CStr()) {
    m_manufacturer = manufacturer.c_str();
    NotifyChange();
  }
  // Sent even if nothing differed. A source that differs in its version alone therefore causes two
  // notifications.
  NotifyChange();
  return *this;
}

}  // namespace Wexel::DataModel::Objects
