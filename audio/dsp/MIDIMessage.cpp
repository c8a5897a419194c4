/*
 * Reads and writes channel message fields directly in an event's bytes; the accessors check the
 * data pointer and the size first, so a short or empty event gives a fallback value or stays
 * unchanged.
 */
#include "audio/dsp/MIDIMessage.h"

namespace Wexel::Audio::MIDI {

namespace {

// Indexed by the EMIDIMessageType codes 0 to 6, so the order here must follow that enum.
constexpr std::uint8_t kTypeNibbles[7] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0};

bool HasBytes(const IConstMIDIEvent& event, std::int32_t count) noexcept {
  return event.GetData() && event.GetSize() >= count;
}

bool HasData(const IConstMIDIEvent& event) noexcept { return event.GetData() && event.GetSize() > 0; }

}  // namespace

std::int32_t GetMIDIData1(const IConstMIDIEvent& event) noexcept {
  return HasBytes(event, 2) ? event.GetData()[1] & 0x7F : -1;
}

std::int32_t GetMIDIData2(const IConstMIDIEvent& event) noexcept {
  return HasBytes(event, 3) ? event.GetData()[2] & 0x7F : -1;
}

std::int32_t GetMIDIChannel(const IConstMIDIEvent& event) noexcept {
  return HasData(event) ? (event.GetData()[0] & 0x0F) + 1 : 0;
}

std::int32_t GetMIDIPitchBend(const IConstMIDIEvent& event) noexcept {
  if (!HasBytes(event, 3)) return 0;
  const std::uint8_t* data = event.GetData();
  // Byte 1 gives the low seven bits and byte 2 the high seven: 0 and 64 make 0, while 127 and 127
  // make 127 + 63 * 128 = 8191.
  return (data[1] & 0x7F) + ((data[2] & 0x7F) - 64) * 128;
}

std::int32_t GetMIDIMessageType(const IConstMIDIEvent& event) noexcept {
  if (!HasData(event)) return kMIDIOther;
  const std::uint8_t high = event.GetData()[0] & 0xF0;
  for (std::int32_t type = 0; type < 7; ++type)
    if (kTypeNibbles[type] == high) return type;
  return kMIDIOther;
}

void SetMIDIData1(IMIDIEvent& event, std::int32_t value) noexcept {
  if (HasBytes(event, 2)) event.GetData()[1] = std::uint8_t(value & 0x7F);
}

void SetMIDIData2(IMIDIEvent& event, std::int32_t value) noexcept {
  if (HasBytes(event, 3)) event.GetData()[2] = std::uint8_t(value & 0x7F);
}

void SetMIDIChannel(IMIDIEvent& event, std::int32_t channel) noexcept {
  if (channel <= 0 || !HasData(event)) return;
  std::uint8_t& status = event.GetData()[0];
  // The subtraction undoes the + 1 of GetMIDIChannel; channel 17 gives 16 & 0x0F = 0 and so reads
  // back as 1.
  status = std::uint8_t((status & 0xF0) | ((channel - 1) & 0x0F));
}

void SetMIDIMessageType(IMIDIEvent& event, std::int32_t type) noexcept {
  if (type < 0 || type > 6 || !HasData(event)) return;
  std::uint8_t& status = event.GetData()[0];
  status = std::uint8_t(kTypeNibbles[type] | (status & 0x0F));
}

}  // namespace Wexel::Audio::MIDI
