// Parameter descriptions: type, unit, range, default, value-to-text converter and
// position mapper of a number value.
#pragma once

#include <cstdint>

#include "core/TypeInfo.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/PositionMapper.h"

namespace Wexel::DataModel {

// Parameter type codes; every other code behaves as kReal. No type clamps.
enum EParamType : std::int32_t {
  kBoolean = 0,   // snaps to min or max
  kInteger = 1,   // rounds halves away from zero
  kReal = 2,      // continuous
  kTwoState = 3,  // snaps to min or max
};

class IConstParamInfo : public virtual IConstObjectInfo {
 public:
  static constexpr char InterfaceId[] = "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}";
  virtual int GetType() const = 0;
  // Never null: an empty text when there is no unit.
  virtual const char* GetUnit() const = 0;
  virtual const Objects::IParamValueToText* GetValueToText() const = 0;
  virtual const Objects::IParamPositionMapper* GetPositionMapper() const = 0;
  virtual double GetMin() const = 0;
  virtual double GetDefaultValue() const = 0;
  virtual double GetMax() const = 0;
};

class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo {
 public:
  using IObjectInfo::CopyFrom;
  // Stores a different type (also in the embedded linear mapper); notifies.
  virtual void SetType(int type) = 0;
  // Always stores and notifies.
  virtual void SetUnit(const char* unit) = 0;
  // Min, default and max change (and notify) only for a value less or greater than the
  // stored one: never for an equal value, never for NaN.
  virtual void SetMin(double min) = 0;
  virtual void SetDefaultValue(double value) = 0;
  virtual void SetMax(double max) = 0;
  // Replace the attached object (ownership 1 = owned); always notify.
  virtual void SetValueToText(Objects::IParamValueToText* converter, int ownership) = 0;
  virtual void SetPositionMapper(Objects::IParamPositionMapper* mapper, int ownership) = 0;
  // Every field with clones of the converter and the mapper; one notification.
  virtual void CopyFrom(const IConstParamInfo& other) = 0;
};

}  // namespace Wexel::DataModel

namespace Wexel::DataModel::Objects {

// Ordered apart; NaN differs from nothing, so it never counts as a change.
inline bool ValuesDiffer(double a, double b) noexcept { return a < b || a > b; }

// A parameter description. Without a converter it formats with "%.0f" for the types
// 0, 1 and 3 and "%.2f" otherwise; without a mapper it maps linearly from min to max
// through an embedded mapper that follows SetType, SetMin and SetMax. After any copy
// the mapper is an owned clone and no longer follows those setters.
class CParamInfo : public CObjectInfo, public virtual IParamInfo {
 public:
  // Takes over valueToText and mapper (owned); clones metadata.
  CParamInfo(int type = kReal, double min = 0, double max = 0, double defaultValue = 0,
             const char* name = nullptr, const char* unit = nullptr, const char* comment = nullptr,
             IParamValueToText* valueToText = nullptr, IParamPositionMapper* mapper = nullptr,
             const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
  CParamInfo(const CParamInfo& other);
  explicit CParamInfo(const IConstParamInfo& other);
  CParamInfo& operator=(const CParamInfo&) = delete;
  ~CParamInfo() override;

  // Name, comment (not the metadata), default, max, min, type, unit and clones of the
  // converter and the mapper; one notification.
  virtual void CopyDescriptionFrom(const IConstParamInfo& other);
  CParamInfo& Assign(const CParamInfo& other) {
    CopyFrom(static_cast<const IConstParamInfo&>(other));
    return *this;
  }
  void CopyFrom(const IConstParamInfo* other) {
    if (other) CopyFrom(*other);
  }

  int GetType() const override { return m_type; }
  const char* GetUnit() const override { return m_unit ? m_unit : ""; }
  const IParamValueToText* GetValueToText() const override { return m_valueToText.Get(); }
  const IParamPositionMapper* GetPositionMapper() const override { return m_positionMapper.Get(); }
  double GetMin() const override { return m_min; }
  double GetDefaultValue() const override { return m_default; }
  double GetMax() const override { return m_max; }

  void SetType(int type) override;
  void SetUnit(const char* unit) override;
  void SetMin(double min) override;
  void SetDefaultValue(double value) override;
  void SetMax(double max) override;
  void SetValueToText(IParamValueToText* converter, int ownership) override;
  void SetPositionMapper(IParamPositionMapper* mapper, int ownership) override;
  using CObjectInfo::CopyFrom;
  void CopyFrom(const IConstParamInfo& other) override;

  // The converter a description gets when it is given none.
  static IParamValueToText* CreateDefaultValueToText(int type);

 private:
  // Type, range, default, unit and attached objects of other, without notifying.
  void CopyParamMembersFrom(const IConstParamInfo& other);

  int m_type;
  char* m_unit;
  double m_min;
  double m_max;
  double m_default;
  CLinearPositionMapper m_linearMapper;
  Core::TOwnership<IParamValueToText> m_valueToText;
  Core::TOwnership<IParamPositionMapper> m_positionMapper;
};

}  // namespace Wexel::DataModel::Objects

WEXEL_TYPE_NAME(Wexel::DataModel::IConstParamInfo, "IConstParamInfo")
