// Fields of channel messages read and written through the event interfaces. Byte 0 is
// the status byte, bytes 1 and 2 the data bytes; channels are numbered 1 to 16 here.
#pragma once

#include <cstdint>

#include "audio/dsp/MIDIEvent.h"

namespace Wexel::Audio::MIDI {

// Message type codes.
enum EMIDIMessageType : std::int32_t {
  kMIDINoteOff = 0,
  kMIDINoteOn = 1,
  kMIDIControlChange = 2,
  kMIDIProgramChange = 3,
  kMIDIPitchBend = 4,
  kMIDIPolyPressure = 5,
  kMIDIChannelPressure = 6,
  kMIDIOther = 7,  // no data, a system message, or a data byte in the status place
};

// Byte 1 & 0x7F; -1 without at least 2 bytes.
std::int32_t GetMIDIData1(const IConstMIDIEvent& event) noexcept;
// Byte 2 & 0x7F; -1 without at least 3 bytes.
std::int32_t GetMIDIData2(const IConstMIDIEvent& event) noexcept;
// 1..16; 0 without data.
std::int32_t GetMIDIChannel(const IConstMIDIEvent& event) noexcept;
// -8192..8191, 0 at the centre; 0 without 3 bytes.
std::int32_t GetMIDIPitchBend(const IConstMIDIEvent& event) noexcept;
// A type code; kMIDIOther without data.
std::int32_t GetMIDIMessageType(const IConstMIDIEvent& event) noexcept;

// The setters never change the size; an event without the byte stays unchanged.
void SetMIDIData1(IMIDIEvent& event, std::int32_t value) noexcept;
void SetMIDIData2(IMIDIEvent& event, std::int32_t value) noexcept;
// Channels above 0 only; the low four bits of channel - 1 are used.
void SetMIDIChannel(IMIDIEvent& event, std::int32_t channel) noexcept;
// Codes 0 to 6 only; the channel nibble stays.
void SetMIDIMessageType(IMIDIEvent& event, std::int32_t type) noexcept;

}  // namespace Wexel::Audio::MIDI
