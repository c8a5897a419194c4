/*
 * Gives a default-made mapper a callable curve, so that Evaluate works at once.
 */
#include "product/filter/QorFunctionPositionMapper.h"

namespace Qoravel::Utils::WexelUtils {

QorFunctionPositionMapper::QorFunctionPositionMapper() : m_curve([](float x) { return x; }) {}

}  // namespace Qoravel::Utils::WexelUtils
