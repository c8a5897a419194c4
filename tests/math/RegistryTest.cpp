// The math library's registrations survive an ordinary link and create their classes.
#include "math/Registrations.h"
#include "tests/core/RegistryTableCheck.h"

TEST(Registry, EveryFunctionRowIsCreatedByItsIdentifiers) {
  ExpectEveryRowCreated<Wexel::Math::Registry::FunctionRegistrations>();
}

TEST(Registry, EveryCurveRowIsCreatedByItsIdentifiers) {
  ExpectEveryRowCreated<Wexel::Math::Registry::CurveRegistrations>();
}
