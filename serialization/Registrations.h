// The classes of the serialization library that the object factory creates by identifier.
#pragma once

#include "core/ObjectFactory.h"
#include "serialization/DataBuffer.h"

namespace Wexel::Serialization::Registry {

using Wexel::Runtime::TRegistration;

using SerializationRegistrations = Wexel::Runtime::TRegistrationTable<
    TRegistration<Wexel::Serialization::CDataBuffer, Wexel::Serialization::CDataBuffer>>;

}  // namespace Wexel::Serialization::Registry
