// A position mapper that holds positions inside a sub-range of the parameter's range.
#pragma once

#include "datamodel/PositionMapper.h"

namespace Qoravel::Utils::WexelUtils {

// Positions are clamped to the normalised places of low and high before they map to
// values, and values map to positions inside the same band. Real-valued, linear inside
// the band; all arithmetic of the clamp in single precision.
class QorCappedPositionMapper : public virtual Wexel::DataModel::Objects::IParamPositionMapper {
 public:
  QorCappedPositionMapper(float min, float max, float low, float high);
  QorCappedPositionMapper(const QorCappedPositionMapper& other) : m_mapper(other.m_mapper) {}
  QorCappedPositionMapper& operator=(const QorCappedPositionMapper&) = delete;

  double ValueToPosition(double value) const override { return m_mapper.ValueToPosition(value); }
  double PositionToValue(double position) const override { return m_mapper.PositionToValue(position); }
  IParamPositionMapper* Clone() const override { return new QorCappedPositionMapper(*this); }

 private:
  Wexel::DataModel::Objects::CFunctionPositionMapper m_mapper;
};

}  // namespace Qoravel::Utils::WexelUtils
