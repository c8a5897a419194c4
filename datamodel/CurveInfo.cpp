#include "datamodel/CurveInfo.h"

#include "math/Constant.h"

namespace Wexel::DataModel::Objects {

// ---------------------------------------------------------------- curve

CCurveInfo::CCurveInfo(const char* name, const char* comment) : CObjectInfo(name, comment) { ConnectAxes(); }

CCurveInfo::CCurveInfo(const CCurveInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstCurveInfo(),
      ICurveInfo(),
      CObjectInfo(other),
      m_x(other.m_x),
      m_y(other.m_y),
      m_defaultFunction(other.GetDefaultValue().Clone()) {
  ConnectAxes();
}

CCurveInfo::CCurveInfo(const IConstCurveInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
      m_x(other.GetXParamInfo()),
      m_y(other.GetYParamInfo()),
      m_defaultFunction(other.GetDefaultValue().Clone()) {
  ConnectAxes();
}

CCurveInfo::~CCurveInfo() {
  DisconnectAxes();
  delete m_defaultFunction;
  delete m_defaultConstant;
}

const Math::IFunction& CCurveInfo::GetDefaultValue() const {
  if (m_defaultFunction) return *m_defaultFunction;
  if (!m_defaultConstant) m_defaultConstant = new Math::CConstantFunction(m_y.GetDefaultValue());
  return *m_defaultConstant;
}

void CCurveInfo::SetDefaultValue(const Math::IFunction& function) {
  Math::IFunction* copy = function.Clone();  // before anything is freed: function may be ours
  delete m_defaultConstant;
  m_defaultConstant = nullptr;
  delete m_defaultFunction;
  m_defaultFunction = copy;
  NotifyChange();
}

void CCurveInfo::CopyFrom(const IConstCurveInfo& other) {
  Math::IFunction* copy = other.GetDefaultValue().Clone();
  DisconnectAxes();
  CopyMembersFrom(other);
  m_x.CopyFrom(other.GetXParamInfo());
  m_y.CopyFrom(other.GetYParamInfo());
  delete m_defaultFunction;
  m_defaultFunction = copy;
  delete m_defaultConstant;
  m_defaultConstant = nullptr;
  ConnectAxes();
  NotifyChange();
}

void CCurveInfo::OnAxisChanged() {
  delete m_defaultConstant;
  m_defaultConstant = nullptr;
  NotifyChange();
}

void CCurveInfo::ConnectAxes() {
  DisconnectAxes();
  m_x.GetChangedEventProvider().AddListener(&m_axisListener);
  m_y.GetChangedEventProvider().AddListener(&m_axisListener);
}

void CCurveInfo::DisconnectAxes() {
  m_x.GetChangedEventProvider().RemoveListener(&m_axisListener);
  m_y.GetChangedEventProvider().RemoveListener(&m_axisListener);
}

// ---------------------------------------------------------------- surface

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment) : CObjectInfo(name, comment) {
  ConnectAxes();
}

CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstSurfaceInfo(),
      ISurfaceInfo(),
      CObjectInfo(other),
      m_x(other.m_x),
      m_y(other.m_y),
      m_z(other.m_z),
      m_defaultFunction(other.GetDefaultValue().Clone()) {
  ConnectAxes();
}

CSurfaceInfo::CSurfaceInfo(const IConstSurfaceInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
      m_x(other.GetXParamInfo()),
      m_y(other.GetYParamInfo()),
      m_z(other.GetZParamInfo()),
      m_defaultFunction(other.GetDefaultValue().Clone()) {
  ConnectAxes();
}

CSurfaceInfo::~CSurfaceInfo() {
  DisconnectAxes();
  delete m_defaultFunction;
  delete m_defaultConstant;
}

const Math::IBinaryFunction& CSurfaceInfo::GetDefaultValue() const {
  if (m_defaultFunction) return *m_defaultFunction;
  // The surface's value is its z axis; x and y are its arguments.
  if (!m_defaultConstant) m_defaultConstant = new Math::CConstantBinaryFunction(m_z.GetDefaultValue());
  return *m_defaultConstant;
}

void CSurfaceInfo::SetDefaultValue(const Math::IBinaryFunction& function) {
  Math::IBinaryFunction* copy = function.Clone();
  delete m_defaultConstant;
  m_defaultConstant = nullptr;
  delete m_defaultFunction;
  m_defaultFunction = copy;
  NotifyChange();
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo& other) {
  DisconnectAxes();
  CopyMembersFrom(other);
  m_x.CopyFrom(other.GetXParamInfo());
  m_y.CopyFrom(other.GetYParamInfo());
  m_z.CopyFrom(other.GetZParamInfo());
  ConnectAxes();
  delete m_defaultConstant;
  m_defaultConstant = nullptr;
  NotifyChange();
}

void CSurfaceInfo::OnAxisChanged() {
  delete m_defaultConstant;
  m_defaultConstant = nullptr;
  NotifyChange();
}

void CSurfaceInfo::ConnectAxes() {
  DisconnectAxes();
  m_x.GetChangedEventProvider().AddListener(&m_axisListener);
  m_y.GetChangedEventProvider().AddListener(&m_axisListener);
  m_z.GetChangedEventProvider().AddListener(&m_axisListener);
}

void CSurfaceInfo::DisconnectAxes() {
  m_x.GetChangedEventProvider().RemoveListener(&m_axisListener);
  m_y.GetChangedEventProvider().RemoveListener(&m_axisListener);
  m_z.GetChangedEventProvider().RemoveListener(&m_axisListener);
}

}  // namespace Wexel::DataModel::Objects
