// The data model's registrations, and those of the math library under it, survive an
// ordinary link and create their classes.
#include "datamodel/Registrations.h"
#include "math/Registrations.h"
#include "tests/core/RegistryTableCheck.h"

TEST(Registry, EveryDataModelRowIsCreatedByItsIdentifiers) {
  ExpectEveryRowCreated<Wexel::DataModel::Registry::DataModelRegistrations>();
  ExpectEveryRowCreated<Wexel::Math::Registry::FunctionRegistrations>();
}
