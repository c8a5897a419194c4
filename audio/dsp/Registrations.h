// The classes of the audio library that the object factory creates by identifier.
#pragma once

#include "audio/dsp/MIDIRoutingTable.h"
#include "core/ObjectFactory.h"

namespace Wexel::Audio::Registry {

using Wexel::Runtime::TRegistration;

using AudioRegistrations = Wexel::Runtime::TRegistrationTable<
    TRegistration<Wexel::Audio::MIDI::CMIDIRoutingTable, Wexel::DataModel::Objects::IDynamicPropertyValue>>;

}  // namespace Wexel::Audio::Registry
