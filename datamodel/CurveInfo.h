// Descriptions of curves (functions of one variable) and surfaces (functions of two
// variables): their axes as parameter descriptions and their default function. Without
// an explicit default, the default is a constant of the value axis's default, rebuilt
// whenever an axis changes.
#pragma once

#include "datamodel/ParamInfo.h"
#include "math/Function.h"

namespace Wexel::DataModel {

class IConstCurveInfo : public virtual IConstObjectInfo {
 public:
  // Both accessors of an axis return the same description.
  virtual const IConstParamInfo& GetXInfo() const = 0;
  virtual const IConstParamInfo& GetXParamInfo() const = 0;
  virtual const IConstParamInfo& GetYInfo() const = 0;
  virtual const IConstParamInfo& GetYParamInfo() const = 0;
  virtual const Math::IFunction& GetDefaultValue() const = 0;
};

class ICurveInfo : public virtual IConstCurveInfo, public virtual IObjectInfo {
 public:
  using IObjectInfo::CopyFrom;
  virtual void SetXInfo(const IConstParamInfo& info) = 0;
  virtual void SetYInfo(const IConstParamInfo& info) = 0;
  // Stores a clone; notifies.
  virtual void SetDefaultValue(const Math::IFunction& function) = 0;
  // Members, both axes and a clone of other's default (explicit from then on); one notification.
  virtual void CopyFrom(const IConstCurveInfo& other) = 0;
};

class IConstSurfaceInfo : public virtual IConstObjectInfo {
 public:
  virtual const IConstParamInfo& GetXInfo() const = 0;
  virtual const IConstParamInfo& GetXParamInfo() const = 0;
  virtual const IConstParamInfo& GetYInfo() const = 0;
  virtual const IConstParamInfo& GetYParamInfo() const = 0;
  virtual const IConstParamInfo& GetZInfo() const = 0;
  virtual const IConstParamInfo& GetZParamInfo() const = 0;
  virtual const Math::IBinaryFunction& GetDefaultValue() const = 0;
};

class ISurfaceInfo : public virtual IConstSurfaceInfo, public virtual IObjectInfo {
 public:
  using IObjectInfo::CopyFrom;
  virtual void SetXInfo(const IConstParamInfo& info) = 0;
  virtual void SetYInfo(const IConstParamInfo& info) = 0;
  virtual void SetZInfo(const IConstParamInfo& info) = 0;
  virtual void SetDefaultValue(const Math::IBinaryFunction& function) = 0;
  // Members and the three axes; the surface keeps its own default function. One notification.
  virtual void CopyFrom(const IConstSurfaceInfo& other) = 0;
};

}  // namespace Wexel::DataModel

namespace Wexel::DataModel::Objects {

class CCurveInfo : public CObjectInfo, public virtual ICurveInfo {
 public:
  CCurveInfo(const char* name = nullptr, const char* comment = nullptr);
  CCurveInfo(const CCurveInfo& other);
  explicit CCurveInfo(const IConstCurveInfo& other);
  CCurveInfo& operator=(const CCurveInfo&) = delete;
  ~CCurveInfo() override;

  CCurveInfo& Assign(const CCurveInfo& other) {
    CopyFrom(static_cast<const IConstCurveInfo&>(other));
    return *this;
  }
  void CopyFrom(const IConstCurveInfo* other) {
    if (other) CopyFrom(*other);
  }

  const IConstParamInfo& GetXInfo() const override { return m_x; }
  const IConstParamInfo& GetXParamInfo() const override { return m_x; }
  const IConstParamInfo& GetYInfo() const override { return m_y; }
  const IConstParamInfo& GetYParamInfo() const override { return m_y; }
  const Math::IFunction& GetDefaultValue() const override;

  void SetXInfo(const IConstParamInfo& info) override { m_x.CopyFrom(info); }
  void SetYInfo(const IConstParamInfo& info) override { m_y.CopyFrom(info); }
  // The axes in place, for builders whose value texts follow an axis for its life.
  CParamInfo& GetXInfoObject() noexcept { return m_x; }
  CParamInfo& GetYInfoObject() noexcept { return m_y; }
  void SetDefaultValue(const Math::IFunction& function) override;
  using CObjectInfo::CopyFrom;
  void CopyFrom(const IConstCurveInfo& other) override;

 private:
  void OnAxisChanged();
  void ConnectAxes();
  void DisconnectAxes();

  CParamInfo m_x;
  CParamInfo m_y;
  Core::TCommand<CCurveInfo> m_axisListener{this, &CCurveInfo::OnAxisChanged};
  Math::IFunction* m_defaultFunction = nullptr;
  mutable Math::IFunction* m_defaultConstant = nullptr;
};

class CSurfaceInfo : public CObjectInfo, public virtual ISurfaceInfo {
 public:
  CSurfaceInfo(const char* name = nullptr, const char* comment = nullptr);
  CSurfaceInfo(const CSurfaceInfo& other);
  explicit CSurfaceInfo(const IConstSurfaceInfo& other);
  CSurfaceInfo& operator=(const CSurfaceInfo&) = delete;
  ~CSurfaceInfo() override;

  CSurfaceInfo& Assign(const CSurfaceInfo& other) {
    CopyFrom(static_cast<const IConstSurfaceInfo&>(other));
    return *this;
  }
  void CopyFrom(const IConstSurfaceInfo* other) {
    if (other) CopyFrom(*other);
  }

  const IConstParamInfo& GetXInfo() const override { return m_x; }
  const IConstParamInfo& GetXParamInfo() const override { return m_x; }
  const IConstParamInfo& GetYInfo() const override { return m_y; }
  const IConstParamInfo& GetYParamInfo() const override { return m_y; }
  const IConstParamInfo& GetZInfo() const override { return m_z; }
  const IConstParamInfo& GetZParamInfo() const override { return m_z; }
  // The explicit default, or a constant of the value (z) axis's default.
  const Math::IBinaryFunction& GetDefaultValue() const override;

  void SetXInfo(const IConstParamInfo& info) override { m_x.CopyFrom(info); }
  void SetYInfo(const IConstParamInfo& info) override { m_y.CopyFrom(info); }
  void SetZInfo(const IConstParamInfo& info) override { m_z.CopyFrom(info); }
  CParamInfo& GetXInfoObject() noexcept { return m_x; }
  CParamInfo& GetYInfoObject() noexcept { return m_y; }
  CParamInfo& GetZInfoObject() noexcept { return m_z; }
  void SetDefaultValue(const Math::IBinaryFunction& function) override;
  using CObjectInfo::CopyFrom;
  void CopyFrom(const IConstSurfaceInfo& other) override;

 private:
  void OnAxisChanged();
  void ConnectAxes();
  void DisconnectAxes();

  CParamInfo m_x;
  CParamInfo m_y;
  CParamInfo m_z;
  Core::TCommand<CSurfaceInfo> m_axisListener{this, &CSurfaceInfo::OnAxisChanged};
  Math::IBinaryFunction* m_defaultFunction = nullptr;
  mutable Math::IBinaryFunction* m_defaultConstant = nullptr;
};

}  // namespace Wexel::DataModel::Objects
