/*
 * Holds a parameter's description and keeps its embedded linear mapper in step with it. Type, min
 * and max exist both as fields and inside that mapper, so whatever changes one of them updates
 * both before listeners are notified. The converter and the position mapper sit in holders that
 * know whether they own their object. Copying fills these holders with clones or defaults, so a
 * copy does not share the attached objects of its source.
 */
#include "datamodel/ParamInfo.h"

#include <cmath>

#include "core/TextFunctions.h"

namespace Wexel::DataModel::Objects {

IParamValueToText* CParamInfo::CreateDefaultValueToText(int type) {
  // A value of 3 is formatted as "3" for these types and as "3.00" for the rest, unknown codes
  // included.
  const bool whole = type == kBoolean || type == kInteger || type == kTwoState;
  return new CParamValueToText(whole ? "%.0f" : "%.2f", false, "{value}");
}

CParamInfo::CParamInfo(int type, double min, double max, double defaultValue, const char* name,
                       const char* unit, const char* comment, IParamValueToText* valueToText,
                       IParamPositionMapper* mapper, const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata),
      m_type(type),
      m_unit(Core::DuplicateString(unit)),
      m_min(min),
      m_max(max),
      m_default(defaultValue),
      m_linearMapper(type, min, max),
      m_valueToText(valueToText ? valueToText : CreateDefaultValueToText(type), 1) {
  if (mapper) {
    m_positionMapper.SetObject(mapper, 1);
  } else {
    // Ownership 0, because the embedded mapper is a member and must not be deleted by the holder.
    m_positionMapper.SetObject(&m_linearMapper, 0);
  }
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstParamInfo(),
      IParamInfo(),
      CObjectInfo(other),
      m_type(other.m_type),
      m_unit(Core::DuplicateString(other.m_unit)),
      m_min(other.m_min),
      m_max(other.m_max),
      m_default(other.m_default),
      m_linearMapper(other.m_linearMapper) {
  // Both holders are still empty here; this call attaches the clones and stores the plain fields
  // again with the same values.
  CopyParamMembersFrom(other);
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
      m_type(other.GetType()),
      m_unit(nullptr),
      m_min(other.GetMin()),
      m_max(other.GetMax()),
      m_default(other.GetDefaultValue()),
      m_linearMapper(other.GetType(), other.GetMin(), other.GetMax()) {
  // The unit starts as null above because this call replaces the old text, so the pointer must
  // already be defined.
  CopyParamMembersFrom(other);
}

CParamInfo::~CParamInfo() {
  // The mapper may point at the embedded linear mapper: release it first.
  m_positionMapper.SetObject(nullptr, 0);
  delete[] m_unit;
}

void CParamInfo::CopyParamMembersFrom(const IConstParamInfo& other) {
  // For the object itself, GetUnit() would return the very buffer that is being replaced.
  if (&other == static_cast<const IConstParamInfo*>(this)) {
    // A copy from itself keeps the state; the mapper becomes an owned clone as after
    // any other copy.
    if (m_positionMapper.Get() == &m_linearMapper) m_positionMapper.SetObject(m_linearMapper.Clone(), 1);
    return;
  }
  m_default = other.GetDefaultValue();
  m_max = other.GetMax();
  m_min = other.GetMin();
  // Must be stored before the default converter is created below, which picks its format by
  // m_type.
  m_type = other.GetType();
  m_linearMapper.SetType(m_type);
  m_linearMapper.SetMin(m_min);
  m_linearMapper.SetMax(m_max);
  Core::ReplaceOwnedText(m_unit, other.GetUnit());
  // A source without a converter or a mapper (one supplied from elsewhere) gives the
  // defaults of the type instead of a crash.
  const IParamValueToText* converter = other.GetValueToText();
  m_valueToText.SetObject(converter ? converter->Clone() : CreateDefaultValueToText(m_type), 1);
  const IParamPositionMapper* mapper = other.GetPositionMapper();
  if (mapper) {
    // The clone is independent of m_linearMapper: after copying a range of 0 to 10, SetMax(20)
    // changes the field and the embedded mapper, while this clone keeps 10.
    m_positionMapper.SetObject(mapper->Clone(), 1);
  } else {
    m_positionMapper.SetObject(&m_linearMapper, 0);
  }
}

void CParamInfo::CopyDescriptionFrom(const IConstParamInfo& other) {
  CopyTextsFrom(other);
  CopyParamMembersFrom(other);
  // Listeners are told once both the texts and the parameter fields are in place.
  NotifyChange();
}

void CParamInfo::CopyFrom(const IConstParamInfo& other) {
  CopyMembersFrom(other);
  CopyParamMembersFrom(other);
  NotifyChange();
}

void CParamInfo::SetType(int type) {
  if (type == m_type) return;
  m_type = type;
  // The attached converter is left as it is; passing null to SetValueToText afterwards selects the
  // default for the new type.
  m_linearMapper.SetType(type);
  NotifyChange();
}

void CParamInfo::SetUnit(const char* unit) {
  Core::ReplaceOwnedText(m_unit, unit);
  NotifyChange();
}

void CParamInfo::SetMin(double min) {
  if (!ValuesDiffer(min, m_min)) return;
  m_min = min;
  m_linearMapper.SetMin(min);
  NotifyChange();
}

void CParamInfo::SetDefaultValue(double value) {
  // The value is not checked against min and max, so the range and the default can be set in any
  // order.
  if (!ValuesDiffer(value, m_default)) return;
  m_default = value;
  NotifyChange();
}

void CParamInfo::SetMax(double max) {
  if (!ValuesDiffer(max, m_max)) return;
  m_max = max;
  m_linearMapper.SetMax(max);
  NotifyChange();
}

void CParamInfo::SetValueToText(IParamValueToText* converter, int ownership) {
  // Null restores the type's default converter, so a description always has one.
  if (converter) {
    // With ownership 0 the caller must keep the converter alive until it is replaced or this
    // description is gone.
    m_valueToText.SetObject(converter, ownership);
  } else {
    m_valueToText.SetObject(CreateDefaultValueToText(m_type), 1);
  }
  NotifyChange();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* mapper, int ownership) {
  // Null restores the embedded linear mapper.
  if (mapper) {
    m_positionMapper.SetObject(mapper, ownership);
  } else {
    m_positionMapper.SetObject(&m_linearMapper, 0);
  }
  NotifyChange();
}

}  // namespace Wexel::DataModel::Objects
