// The audio library's registrations, and those of every library under it, survive an
// ordinary link and create their classes.
#include "audio/dsp/Registrations.h"
#include "datamodel/Registrations.h"
#include "math/Registrations.h"
#include "serialization/Registrations.h"
#include "tests/core/RegistryTableCheck.h"

TEST(Registry, EveryAudioRowIsCreatedByItsIdentifiers) {
  ExpectEveryRowCreated<Wexel::Audio::Registry::AudioRegistrations>();
  ExpectEveryRowCreated<Wexel::DataModel::Registry::DataModelRegistrations>();
  ExpectEveryRowCreated<Wexel::Math::Registry::CurveRegistrations>();
  ExpectEveryRowCreated<Wexel::Serialization::Registry::SerializationRegistrations>();
}
