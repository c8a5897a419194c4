/*
 * Converts a range of values into a band of positions and clamps to it in both directions of the
 * mapper.
 */
#include "product/filter/QorCappedPositionMapper.h"

#include <algorithm>

#include "datamodel/ParamInfo.h"
#include "product/filter/QorFunctionPositionMapper.h"

namespace Qoravel::Utils::WexelUtils {
namespace {

struct Band {
  float lo;
  float hi;
};

Band NormalisedBand(float min, float max, float low, float high) {
  const float range = max - min;
  // An empty range cannot be divided by, so the limits are used unscaled.
  if (range == 0.0f) return {low, high};
  // With min 20, max 120, low 45 and high 95 the band is 0.25 to 0.75.
  return {(low - min) / range, (high - min) / range};
}

Wexel::Math::IFunction* MakeClamp(Band band) {
  // The upper limit is applied last and wins if the band is reversed.
  return new QorFunctionPositionMapper([band](float x) { return std::min(std::max(band.lo, x), band.hi); });
}

}  // namespace

QorCappedPositionMapper::QorCappedPositionMapper(float min, float max, float low, float high)
    : m_mapper(Wexel::DataModel::kReal, min, max, MakeClamp(NormalisedBand(min, max, low, high)),
               MakeClamp(NormalisedBand(min, max, low, high))) {}

}  // namespace Qoravel::Utils::WexelUtils
