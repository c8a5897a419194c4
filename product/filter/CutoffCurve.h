// The power-law travel of the filter cutoff control: most of the control's travel
// covers the low and middle frequencies.
#pragma once

#include "datamodel/PositionMapper.h"

namespace Qoravel::Utils::WexelUtils {

// Exponent of the position-to-value law and its single-precision reciprocal.
inline constexpr float kCutoffExponent = 3.4627066f;
inline constexpr float kCutoffInverseExponent = 1.0f / kCutoffExponent;

// A real-valued mapper over min..max whose position p gives min + (max - min) * p^P
// and whose value v gives ((v - min) / (max - min))^(1/P); both powers in single
// precision and clamped to 0..1 (a negative base gives 0).
Wexel::DataModel::Objects::IParamPositionMapper* CreateCutoffPositionMapper(double min, double max);

}  // namespace Qoravel::Utils::WexelUtils
