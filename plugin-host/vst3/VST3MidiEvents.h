// MIDI messages of the framework as VST3 events and back, the controller values MIDI messages
// carry to mapped parameters, and the process context advanced over a block's chunks.
#pragma once

#include "audio/dsp/MIDIEvent.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace Wexel::Audio::VST3Host {

// False for a message that has no VST3 form. Notes and pressure become their own events, the
// rest legacy controller events; the offset is the message's time.
bool ToVST3Event(const MIDI::IConstMIDIEvent& message, Steinberg::Vst::Event& event);
// False for an event that has no MIDI form (data, note expression, unknown controllers).
bool FromVST3Event(const Steinberg::Vst::Event& event, MIDI::CMIDIEvent& message);

// A control change, pitch bend or channel pressure as the VST3 controller number and the
// normalised value it gives a mapped parameter; false for other messages.
bool ControllerValue(const MIDI::IConstMIDIEvent& message, Steinberg::int16& controller, double& value);

// Moves the context on by n samples: the song position when playing, the system time always.
void AdvanceProcessContext(Steinberg::Vst::ProcessContext& context, Steinberg::int32 n);

}  // namespace Wexel::Audio::VST3Host
