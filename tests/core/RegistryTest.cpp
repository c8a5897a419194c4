// The value types registered beside the registry are created by their identifiers.
#include "tests/core/RegistryTableCheck.h"

TEST(Registry, EveryValueTypeRowIsCreatedByItsIdentifiers) {
  ExpectEveryRowCreated<Wexel::Runtime::ValueTypeRegistrations>();
}
