// Response curves of controls: each code names a normalised mapping function and its
// inverse, process-wide objects that callers never own.
#pragma once

#include <cstdint>

#include "math/Function.h"

namespace Wexel::DataModel {

// Codes (and their skin words): 0 "log3", 1 "log2", 2 "log1", 4 "square_root",
// 5 "log", 7 "exp", 8 "square", 10 "exp1", 11 "exp2", 12 "exp3"; 3, 6, 9 and every
// other code are linear (the identity both ways).
enum EParamValueCurve : std::int32_t {
  kCurveLog3 = 0,
  kCurveLog2 = 1,
  kCurveLog1 = 2,
  kCurveLog0 = 3,
  kCurveSquareRoot = 4,
  kCurveLog = 5,
  kCurveLinear = 6,
  kCurveExp = 7,
  kCurveSquare = 8,
  kCurveExp0 = 9,
  kCurveExp1 = 10,
  kCurveExp2 = 11,
  kCurveExp3 = 12,
};

// Fills both outputs with the shared function objects of the code. Allocates
// nothing once the shared objects exist (they are made on first use).
void GetMappingFunctionPair(std::int32_t code, const Math::IFunction*& mapping,
                            const Math::IFunction*& inverse);

}  // namespace Wexel::DataModel
