// The equality policies of the data model's value holders: whether a new value is the
// same as the held one (then nothing is stored and nobody is notified).
#pragma once

#include "core/TextFunctions.h"
#include "math/DynamicPropertyValue.h"
#include "math/Function.h"

namespace Wexel::DataModel::Objects {

// No tolerance; a NaN on either side counts as equal.
struct ParamFloatEquals {
  bool operator()(double held, double given) const noexcept { return !(held < given || held > given); }
};

// Byte for byte; null equals only null.
struct StringEquals {
  bool operator()(const char* held, const char* given) const noexcept {
    return Core::StringsEqual(held, given);
  }
};

// Identity: only the very object held is the same (clones always differ).
struct MathFunctionEquals {
  bool operator()(const Math::IFunction* held, const Math::IFunction* given) const noexcept {
    return held == given;
  }
};

struct MathBinaryFunctionEquals {
  bool operator()(const Math::IBinaryFunction* held, const Math::IBinaryFunction* given) const noexcept {
    return held == given;
  }
};

// The held value's own Equals; with nothing held, only null is the same.
struct DynamicPropertyValueEquals {
  bool operator()(const IDynamicPropertyValue* held, const IDynamicPropertyValue* given) const {
    if (!held) return given == nullptr;
    return given && held->Equals(*given);
  }
};

}  // namespace Wexel::DataModel::Objects
