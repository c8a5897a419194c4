#include "datamodel/ObjectInfo.h"

#include "core/TextFunctions.h"

namespace Wexel::DataModel {

namespace {
const Runtime::IClonableNamedObjectsFactory* CloneOf(const Runtime::IClonableNamedObjectsFactory* factory) {
  return factory ? factory->Clone() : nullptr;
}
}  // namespace

CObjectInfo::CObjectInfo(const char* name, const char* comment,
                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : m_name(Core::DuplicateString(name)),
      m_comment(Core::DuplicateString(comment)),
      m_metadata(CloneOf(metadata), 1) {}

CObjectInfo::CObjectInfo(const CObjectInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      m_name(Core::DuplicateString(other.m_name)),
      m_comment(Core::DuplicateString(other.m_comment)),
      m_metadata(CloneOf(other.m_metadata.Get()), 1) {}

CObjectInfo::CObjectInfo(const IConstObjectInfo& other)
    : m_name(Core::DuplicateString(other.GetName())),
      m_comment(Core::DuplicateString(other.GetComment())),
      m_metadata(CloneOf(other.GetMetadataFactory()), 1) {}

CObjectInfo::~CObjectInfo() {
  delete[] m_name;
  delete[] m_comment;
}

void CObjectInfo::CopyNameAndCommentFrom(const IConstObjectInfo& other) {
  CopyTextsFrom(other);
  NotifyChange();
}

void CObjectInfo::CopyTextsFrom(const IConstObjectInfo& other) {
  if (&other == static_cast<const IConstObjectInfo*>(this)) return;
  Core::ReplaceOwnedText(m_name, other.GetName());
  Core::ReplaceOwnedText(m_comment, other.GetComment());
}

CObjectInfo& CObjectInfo::Assign(const CObjectInfo& other) {
  CopyFrom(static_cast<const IConstObjectInfo&>(other));
  return *this;
}

bool CObjectInfo::HasSameNameAndComment(const IConstObjectInfo& other) const {
  return m_name && m_comment && Core::StringsEqual(m_name, other.GetName()) &&
         Core::StringsEqual(m_comment, other.GetComment());
}

void CObjectInfo::SetName(const char* name) {
  Core::ReplaceOwnedText(m_name, name);
  NotifyChange();
}

void CObjectInfo::SetComment(const char* comment) {
  Core::ReplaceOwnedText(m_comment, comment);
  NotifyChange();
}

void CObjectInfo::SetMetadataFactory(const Runtime::IClonableNamedObjectsFactory* factory) {
  m_metadata.SetObject(CloneOf(factory), 1);
  NotifyChange();
}

void CObjectInfo::CopyFrom(const IConstObjectInfo& other) {
  CopyMembersFrom(other);
  NotifyChange();
}

void CObjectInfo::CopyMembersFrom(const IConstObjectInfo& other) {
  if (&other == static_cast<const IConstObjectInfo*>(this)) return;
  CopyTextsFrom(other);
  m_metadata.SetObject(CloneOf(other.GetMetadataFactory()), 1);
}

void CObjectInfo::AttachMetadataFactory(const Runtime::IClonableNamedObjectsFactory* factory, int ownership) {
  m_metadata.SetObject(factory, ownership);
  NotifyChange();
}

}  // namespace Wexel::DataModel
