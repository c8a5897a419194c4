/*
 * Maps parameter values to positions and back, and fits a MIDI controller's range and curve on
 * top. Values are quantized by type on the way in and on the way out. The linear mapper scales by
 * the range alone, the function mapper adds a curve in each direction, and the two control
 * functions work through whichever mapper the parameter info supplies.
 */
#include "datamodel/PositionMapper.h"

#include <algorithm>
#include <cmath>

#include "datamodel/MIDICCSetting.h"
#include "datamodel/MappingFunctionPair.h"
#include "datamodel/ParamInfo.h"

namespace Wexel::DataModel::Objects {

namespace {

// Stands in as divisor when min equals max, so that the minimum maps to position 0 instead of NaN.
double RangeOrOne(double range) noexcept { return range == 0 || std::isnan(range) ? 1.0 : range; }

double Apply(const Math::IFunction* f, double x) { return f ? f->Evaluate(x) : x; }

}  // namespace

// Two-state types switch strictly above the middle: in 0 to 1, 0.5 gives min, and so does NaN.
// Integers round halves away from zero, -2.5 to -3. Nothing is clamped to the range.
double QuantizeParamValue(double value, double min, double max, int type) noexcept {
  switch (type) {
    case kBoolean:
    case kTwoState:
      return value - min > (max - min) * 0.5 ? max : min;
    case kInteger:
      if (value == 0 || std::isnan(value)) return value;
      return value > 0 ? std::trunc(value + 0.5) : -std::trunc(-value + 0.5);
    default:
      return value;
  }
}

// ---------------------------------------------------------------- linear

CLinearPositionMapper::CLinearPositionMapper(int type, double min, double max) noexcept
    : m_type(type), m_min(min), m_max(max), m_range(RangeOrOne(max - min)) {}

double CLinearPositionMapper::ValueToPosition(double value) const {
  return (QuantizeParamValue(value, m_min, m_max, m_type) - m_min) / m_range;
}

double CLinearPositionMapper::PositionToValue(double position) const {
  // Uses the true difference, not m_range, so an empty range gives min at any finite position. For
  // an integer from 0 to 10, position 0.26 gives 2.6 and then 3.
  return QuantizeParamValue(m_min + (m_max - m_min) * position, m_min, m_max, m_type);
}

// m_range is derived from both bounds and has to be renewed with either of them.
void CLinearPositionMapper::SetMin(double min) noexcept {
  m_min = min;
  m_range = RangeOrOne(m_max - min);
}

void CLinearPositionMapper::SetMax(double max) noexcept {
  m_max = max;
  m_range = RangeOrOne(max - m_min);
}

// ---------------------------------------------------------------- function

CFunctionPositionMapper::CFunctionPositionMapper(int type, double min, double max,
                                                 Math::IFunction* positionCurve,
                                                 Math::IFunction* valueCurve) noexcept
    : m_type(type),
      m_min(min),
      m_max(max),
      m_inverseRange(1.0 / RangeOrOne(max - min)),
      m_positionCurve(positionCurve),
      m_valueCurve(valueCurve) {}

// The curves are cloned because each mapper deletes its own; sharing the pointers would free them
// twice.
CFunctionPositionMapper::CFunctionPositionMapper(const CFunctionPositionMapper& other)
    : IParamPositionMapper(),
      m_type(other.m_type),
      m_min(other.m_min),
      m_max(other.m_max),
      m_inverseRange(other.m_inverseRange),
      m_positionCurve(other.m_positionCurve ? other.m_positionCurve->Clone() : nullptr),
      m_valueCurve(other.m_valueCurve ? other.m_valueCurve->Clone() : nullptr) {}

CFunctionPositionMapper::~CFunctionPositionMapper() {
  delete m_positionCurve;
  delete m_valueCurve;
}

double CFunctionPositionMapper::ValueToPosition(double value) const {
  return Apply(m_valueCurve, (QuantizeParamValue(value, m_min, m_max, m_type) - m_min) * m_inverseRange);
}

// The curve bends the position before scaling, whereas ValueToPosition bends after it, so a round
// trip needs curves that are inverses. With a square curve over 0 to 100, position 0.5 gives 25,
// and a square root leads back to 0.5.
double CFunctionPositionMapper::PositionToValue(double position) const {
  return QuantizeParamValue(m_min + (m_max - m_min) * Apply(m_positionCurve, position), m_min, m_max, m_type);
}

// ---------------------------------------------------------------- control positions

double ControlPositionToValue(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double position) {
  const Math::IFunction* mapping = nullptr;
  const Math::IFunction* inverse = nullptr;
  GetMappingFunctionPair(setting.GetCurve(), mapping, inverse);
  const IParamPositionMapper* m = info.GetPositionMapper();
  if (!m) return position;
  // The limits are interpolated as positions, not values, so the parameter's own curve still
  // applies. Over a linear 0 to 10 with limits 2 and 6, an unbent 0.5 gives 0.2 + 0.5 * 0.4 = 0.4,
  // the value 4. A minimum above the maximum reverses the direction.
  const double lo = m->ValueToPosition(setting.GetMin());
  const double hi = m->ValueToPosition(setting.GetMax());
  return m->PositionToValue(lo + mapping->Evaluate(position) * (hi - lo));
}

double ValueToControlPosition(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double value) {
  const Math::IFunction* mapping = nullptr;
  const Math::IFunction* inverse = nullptr;
  GetMappingFunctionPair(setting.GetCurve(), mapping, inverse);
  const IParamPositionMapper* m = info.GetPositionMapper();
  if (!m) return value;
  const double lo = m->ValueToPosition(setting.GetMin());
  const double hi = m->ValueToPosition(setting.GetMax());
  double e = m->ValueToPosition(value) - lo;
  // Skips the division when the limits coincide or are NaN. With limits 2 and 6 of 10, value 4
  // gives 0.2 / 0.4 = 0.5, and value 8 gives 1.5, which is then cut to 1.
  if (lo < hi || lo > hi) e /= hi - lo;
  // min first, so that a NaN becomes 1.
  e = e < 1 ? e : 1.0;
  e = e > 0 ? e : 0.0;
  return inverse->Evaluate(e);
}

}  // namespace Wexel::DataModel::Objects
