// Registers the math library's function table at load; the library is linked whole wherever
// it is used, so the rows are kept.
#include "math/Registrations.h"

namespace {

[[maybe_unused]] const bool functionsRegistered = Wexel::Math::Registry::FunctionRegistrations::Register();

}  // namespace
