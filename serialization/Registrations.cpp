// The classes of this library that the object factory creates by identifier.
// Link the library whole so that these registrations are kept.
#include "core/ObjectFactory.h"
#include "serialization/DataBuffer.h"

template struct Wexel::Runtime::TStaticFactory<Wexel::Serialization::CDataBuffer,
                                               Wexel::Serialization::CDataBuffer>;
