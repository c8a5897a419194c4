// The note, bend, pedal, kill and envelope messages that the synthesizer voice layer, its
// envelopes and the pitch quantiser exchange through HandleEvent.
#pragma once

#include <cstdint>

#include "product/dsp/Event.h"

namespace Qor::Event {

enum Type : std::int32_t {
  kNoteOn = 0,
  kNoteOff = 1,
  kPitchBend = 2,
  kKillAllVoices = 3,
  kEnvelopeOn = 4,
  kEnvelopeOff = 5,
  kEnvelopeEnded = 6,
  kSustainPedalOn = 7,
  kSustainPedalOff = 8,
};

// Sample index of an event's time: nearest integer, halves away from zero.
std::int64_t SampleIndex(const Msg& event) noexcept;

struct NoteOn : Msg {
  NoteOn(float time_, std::int64_t blockLength_, float note_, float velocity_)
      : Msg(kNoteOn, time_, blockLength_), note(note_), velocity(velocity_) {}
  float note = 0.0f;      // MIDI note number
  float velocity = 0.0f;  // 0..1
};

struct NoteOff : Msg {
  NoteOff(float time_, std::int64_t blockLength_, float note_)
      : Msg(kNoteOff, time_, blockLength_), note(note_) {}
  float note = 0.0f;
};

struct PitchBend : Msg {
  PitchBend(float time_, std::int64_t blockLength_, float semitones_)
      : Msg(kPitchBend, time_, blockLength_), semitones(semitones_) {}
  float semitones = 0.0f;
};

struct KillAllVoices : Msg {
  KillAllVoices(float time_, std::int64_t blockLength_) : Msg(kKillAllVoices, time_, blockLength_) {}
  std::uint64_t payload = 0;
};

struct EnvelopeOnData {
  float velocity = 0.0f;
  std::uint64_t voiceIndex = 0;
};

// The data is owned by the sender for the duration of the call.
struct EnvelopeOn : Msg {
  EnvelopeOn(float time_, std::int64_t blockLength_, const EnvelopeOnData* data_)
      : Msg(kEnvelopeOn, time_, blockLength_), data(data_) {}
  const EnvelopeOnData* data = nullptr;
};

struct EnvelopeOff : Msg {
  EnvelopeOff(float time_, std::int64_t blockLength_) : Msg(kEnvelopeOff, time_, blockLength_) {}
  std::uint64_t payload = 0;
};

struct EnvelopeEnded : Msg {
  explicit EnvelopeEnded(std::uint64_t voiceIndex_) : Msg(kEnvelopeEnded, 0.0f, 1), voiceIndex(voiceIndex_) {}
  std::uint64_t voiceIndex = 0;
};

struct SustainPedalOn : Msg {
  SustainPedalOn(float time_, std::int64_t blockLength_) : Msg(kSustainPedalOn, time_, blockLength_) {}
  std::uint64_t payload = 0;
};

struct SustainPedalOff : Msg {
  SustainPedalOff(float time_, std::int64_t blockLength_) : Msg(kSustainPedalOff, time_, blockLength_) {}
  std::uint64_t payload = 0;
};

}  // namespace Qor::Event
