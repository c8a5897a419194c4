// Registers the math library's curve table at load (see Registrations.cpp).
#include "math/Registrations.h"

namespace {

[[maybe_unused]] const bool curvesRegistered = Wexel::Math::Registry::CurveRegistrations::Register();

}  // namespace
