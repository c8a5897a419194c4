// The serialization library's registrations survive an ordinary link and create their classes.
#include "serialization/Registrations.h"
#include "tests/core/RegistryTableCheck.h"

TEST(Registry, EverySerializationRowIsCreatedByItsIdentifiers) {
  ExpectEveryRowCreated<Wexel::Serialization::Registry::SerializationRegistrations>();
}
