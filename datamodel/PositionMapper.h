// Conversions between a parameter's value (in its own range and units) and a control
// position 0..1, with the snapping that the parameter type asks for. Neither direction
// clamps.
#pragma once

#include "math/Function.h"

namespace Wexel::Audio::Plugin {
class IMIDICCSetting;
}

namespace Wexel::DataModel {
class IConstParamInfo;
}

namespace Wexel::DataModel::Objects {

class IParamPositionMapper {
 public:
  virtual double ValueToPosition(double value) const = 0;
  virtual double PositionToValue(double position) const = 0;
  // A new mapper of the same class and state, owned by the caller.
  virtual IParamPositionMapper* Clone() const = 0;
  virtual ~IParamPositionMapper() = default;
};

// The value that the type allows: booleans and two-state types snap to min or max
// (halfway and NaN give min), integers round halves away from zero (zero and NaN
// unchanged), every other type is unchanged.
double QuantizeParamValue(double value, double min, double max, int type) noexcept;

// Linear travel from min (position 0) to max (position 1). A degenerate range (max
// equal to min, or NaN) maps every value to position 0 or beyond and every position to min.
class CLinearPositionMapper : public virtual IParamPositionMapper {
 public:
  CLinearPositionMapper(int type, double min, double max) noexcept;
  CLinearPositionMapper(const CLinearPositionMapper&) = default;
  CLinearPositionMapper& operator=(const CLinearPositionMapper&) = default;

  double ValueToPosition(double value) const override;
  double PositionToValue(double position) const override;
  IParamPositionMapper* Clone() const override { return new CLinearPositionMapper(*this); }

  void SetType(int type) noexcept { m_type = type; }
  void SetMin(double min) noexcept;
  void SetMax(double max) noexcept;

 private:
  int m_type;
  double m_min;
  double m_max;
  double m_range;
};

// Non-linear travel: the position curve maps a position to a normalised value 0..1,
// the value curve maps back; the two are inverse to each other. A missing curve acts
// as the identity.
class CFunctionPositionMapper : public virtual IParamPositionMapper {
 public:
  // Takes ownership of both functions.
  CFunctionPositionMapper(int type, double min, double max, Math::IFunction* positionCurve,
                          Math::IFunction* valueCurve) noexcept;
  CFunctionPositionMapper(const CFunctionPositionMapper& other);
  CFunctionPositionMapper& operator=(const CFunctionPositionMapper&) = delete;
  ~CFunctionPositionMapper() override;

  double ValueToPosition(double value) const override;
  double PositionToValue(double position) const override;
  IParamPositionMapper* Clone() const override { return new CFunctionPositionMapper(*this); }

 private:
  int m_type;
  double m_min;
  double m_max;
  double m_inverseRange;
  Math::IFunction* m_positionCurve;
  Math::IFunction* m_valueCurve;
};

// A control position (a MIDI controller value times 1/127, or a host automation value)
// to a parameter value, through the setting's response curve and sub-range.
double ControlPositionToValue(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double position);
// The inverse: the value's place in the setting's sub-range, clamped to 0..1 (NaN
// gives 1), then through the inverse curve. Allocates nothing.
double ValueToControlPosition(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double value);

}  // namespace Wexel::DataModel::Objects
