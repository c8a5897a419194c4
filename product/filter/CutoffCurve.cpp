/*
 * Builds the cutoff mapper from two clamped power functions, one for each direction.
 */
#include "product/filter/CutoffCurve.h"

#include <cmath>

#include "datamodel/ParamInfo.h"
#include "product/filter/QorFunctionPositionMapper.h"

namespace Qoravel::Utils::WexelUtils {
namespace {

float ClampedPower(float base, float exponent) {
  const float y = powf(base, exponent);
  // A negative base with a fractional exponent makes powf return NaN, which fails both comparisons
  // below and would otherwise be returned as it is.
  if (std::isnan(y)) return 0.0f;
  return y < 0.0f ? 0.0f : (y > 1.0f ? 1.0f : y);
}

}  // namespace

Wexel::DataModel::Objects::IParamPositionMapper* CreateCutoffPositionMapper(double min, double max) {
  return new Wexel::DataModel::Objects::CFunctionPositionMapper(
      Wexel::DataModel::kReal, min, max,
      new QorFunctionPositionMapper([](float p) { return ClampedPower(p, kCutoffExponent); }),
      new QorFunctionPositionMapper([](float u) { return ClampedPower(u, kCutoffInverseExponent); }));
}

}  // namespace Qoravel::Utils::WexelUtils
