/*
 * Keeps the default text of a string description as an owned array, duplicated on construction and
 * freed in the destructor. Both SetDefaultValue and CopyFrom notify last, when the new text is
 * already in place.
 */
#include "datamodel/StringInfo.h"

#include "core/TextFunctions.h"

namespace Wexel::DataModel::Objects {

CStringInfo::CStringInfo(const char* name, const char* comment, const char* defaultText)
    : CObjectInfo(name, comment), m_default(Core::DuplicateString(defaultText)) {}

CStringInfo::CStringInfo(const CStringInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstStringInfo(),
      IStringInfo(),
      CObjectInfo(other),
      m_default(Core::DuplicateString(other.m_default)) {}

CStringInfo::CStringInfo(const IConstStringInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
      m_default(Core::DuplicateString(other.GetDefaultValue())) {}

CStringInfo::~CStringInfo() { delete[] m_default; }

void CStringInfo::SetDefaultValue(const char* text) {
  Core::ReplaceOwnedText(m_default, text);
  NotifyChange();
}

void CStringInfo::CopyFrom(const IConstStringInfo& other) {
  CopyMembersFrom(other);
  // When copying from itself, the source text is the very buffer to be replaced, so it is left
  // alone; the notification still goes out.
  if (&other != static_cast<const IConstStringInfo*>(this))
    Core::ReplaceOwnedText(m_default, other.GetDefaultValue());
  NotifyChange();
}

}  // namespace Wexel::DataModel::Objects
