// The classes of this library that the object factory creates by identifier.
// Link the library whole so that these registrations are kept.
#include "audio/dsp/MIDIRoutingTable.h"
#include "core/ObjectFactory.h"

template struct Wexel::Runtime::TStaticFactory<Wexel::Audio::MIDI::CMIDIRoutingTable,
                                               Wexel::DataModel::Objects::IDynamicPropertyValue>;
