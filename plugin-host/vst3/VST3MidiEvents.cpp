/*
 * Translates between MIDI byte messages and VST3 events in both directions, turns controller
 * messages into normalised parameter values, and moves a process context on by a block. Notes and
 * poly pressure have event types of their own; other channel messages travel as legacy controller
 * events, whose numbers from 128 up stand for messages that are not control changes. The functions
 * keep no state and report an untranslatable message by returning false.
 */
#include "plugin-host/vst3/VST3MidiEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// ToByte undoes this scaling: 100 becomes about 0.787, and 0.787 * 127 + 0.5 truncates to 100
// again.
constexpr float kByte = 1.0f / 127.0f;

// A normalised 0..1 as a data byte, rounded.
std::uint8_t ToByte(double value) { return std::uint8_t(std::clamp(value * 127.0 + 0.5, 0.0, 127.0)); }

std::uint8_t ToPitch(int pitch) { return std::uint8_t(std::clamp(pitch, 0, 127)); }

void LegacyController(Event& event, std::uint8_t number, std::uint8_t value, std::uint8_t value2 = 0) {
  event.type = Event::kLegacyMIDICCOutEvent;
  event.midiCCOut.controlNumber = number;
  event.midiCCOut.value = int8(value);
  event.midiCCOut.value2 = int8(value2);
}

}  // namespace

// The message must begin with its status byte; a leading data byte or a system message ends in the
// default case. From the reset of event onwards, a false return leaves it cleared except for the
// offset.
bool ToVST3Event(const MIDI::IConstMIDIEvent& message, Event& event) {
  const std::uint8_t* data = message.GetData();
  if (!data || message.GetSize() < 1) return false;
  const int size = message.GetSize();
  // Missing data bytes read as 0, and the mask keeps the others in 0..127, so they fit the signed
  // int8 fields.
  const std::uint8_t d1 = size > 1 ? data[1] & 0x7F : 0, d2 = size > 2 ? data[2] & 0x7F : 0;
  const int16 channel = int16(data[0] & 0x0F);
  event = Event{};
  event.sampleOffset = int32(message.GetTime());
  switch (data[0] & 0xF0) {
    case 0x80:
      event.type = Event::kNoteOffEvent;
      // The field order differs from noteOn below: velocity precedes the note id here, while there
      // tuning comes first. -1 means no note id.
      event.noteOff = {channel, int16(d1), float(d2) * kByte, -1, 0.0f};
      return true;
    case 0x90:
      event.type = Event::kNoteOnEvent;
      event.noteOn = {channel, int16(d1), 0.0f, float(d2) * kByte, 0, -1};
      return true;
    case 0xA0:
      event.type = Event::kPolyPressureEvent;
      event.polyPressure = {channel, int16(d1), float(d2) * kByte, -1};
      return true;
    case 0xB0:
      LegacyController(event, d1, d2);
      break;
    case 0xC0:
      LegacyController(event, kCtrlProgramChange, d1);
      break;
    case 0xD0:
      LegacyController(event, kAfterTouch, d1);
      break;
    case 0xE0:
      // A missing high byte would read as 0 and turn into a bend far down, so short messages are
      // refused.
      if (size < 3) return false;
      LegacyController(event, kPitchBend, d1, d2);
      break;
    default:
      return false;
  }
  // Reached only by the legacy controller cases; the note and pressure cases have already returned
  // with their channel set.
  event.midiCCOut.channel = int8(channel);
  return true;
}

// The message is written only once the type is known, so a false return leaves it untouched.
bool FromVST3Event(const Event& event, MIDI::CMIDIEvent& message) {
  std::uint8_t* data = message.GetData();
  std::uint8_t status = 0, d1 = 0, d2 = 0;
  int channel = 0;
  switch (event.type) {
    case Event::kNoteOnEvent:
      status = 0x90, channel = event.noteOn.channel;
      d1 = ToPitch(event.noteOn.pitch), d2 = ToByte(event.noteOn.velocity);
      break;
    case Event::kNoteOffEvent:
      status = 0x80, channel = event.noteOff.channel;
      d1 = ToPitch(event.noteOff.pitch), d2 = ToByte(event.noteOff.velocity);
      break;
    case Event::kPolyPressureEvent:
      status = 0xA0, channel = event.polyPressure.channel;
      d1 = ToPitch(event.polyPressure.pitch), d2 = ToByte(event.polyPressure.pressure);
      break;
    case Event::kLegacyMIDICCOutEvent: {
      const LegacyMIDICCOutEvent& cc = event.midiCCOut;
      channel = cc.channel;
      d1 = std::uint8_t(cc.value) & 0x7F, d2 = std::uint8_t(cc.value2) & 0x7F;
      if (cc.controlNumber == kAfterTouch) {
        status = 0xD0, d2 = 0;
      } else if (cc.controlNumber == kPitchBend) {
        status = 0xE0;
      } else if (cc.controlNumber == kCtrlProgramChange) {
        status = 0xC0, d2 = 0;
      } else if (cc.controlNumber == kCtrlPolyPressure) {
        status = 0xA0;
      } else if (cc.controlNumber < 128) {
        // The order matters: the value moves to the second data byte before the controller number
        // replaces it. Controller 7 with value 100 on channel 0 gives B0 07 64.
        status = 0xB0, d2 = d1, d1 = cc.controlNumber;
      } else {
        return false;
      }
      break;
    }
    default:
      return false;
  }
  // Channels outside the sixteen of MIDI go to the first.
  const unsigned index = unsigned(channel) < 16 ? unsigned(channel) : 0;
  // Four bytes are written though the size is set to 3, so the message's buffer must hold at least
  // four.
  data[0] = std::uint8_t(status | index);
  data[1] = d1;
  data[2] = d2;
  data[3] = 0;
  message.SetSize(3);
  message.SetTime(event.sampleOffset);
  return true;
}

bool ControllerValue(const MIDI::IConstMIDIEvent& message, int16& controller, double& value) {
  const std::uint8_t* data = message.GetData();
  const int size = message.GetSize();
  if (!data || size < 2) return false;
  switch (data[0] & 0xF0) {
    case 0xB0:
      if (size < 3) return false;
      controller = int16(data[1] & 0x7F);
      value = double(data[2] & 0x7F) / 127.0;
      return true;
    case 0xE0: {
      if (size < 3) return false;
      const int bend = ((data[2] & 0x7F) << 7 | (data[1] & 0x7F)) - 8192;
      controller = kPitchBend;
      // The low byte comes first: 00 00 gives 0, 7F 7F gives 1, and the centre 00 40 (8192) gives
      // about 0.50003, not exactly one half.
      value = double(bend + 8192) / 16383.0;
      return true;
    }
    case 0xD0:
      controller = kAfterTouch;
      value = double(data[1] & 0x7F) / 127.0;
      return true;
    default:
      return false;
  }
}

void AdvanceProcessContext(ProcessContext& context, int32 n) {
  if (n < 1) return;
  // Recording alone counts as rolling too; when stopped, only the system time moves on.
  const bool rolling = (context.state & (ProcessContext::kPlaying | ProcessContext::kRecording)) != 0;
  if (rolling) {
    context.projectTimeSamples += n;
    if (context.sampleRate > 1.0) {
      double beats = double(n) / context.sampleRate * context.tempo / 60.0;
      if (context.timeSigDenominator != 0) beats *= 4.0 / context.timeSigDenominator;
      context.projectTimeMusic += beats;
      const double bar = context.timeSigDenominator != 0
                             ? context.timeSigNumerator * 4.0 / context.timeSigDenominator
                             : double(context.timeSigNumerator);
      // Steps the bar start forward to the last bar line not after the position: with bars of 4,
      // start 8 and position 12.5 it becomes 12. It never moves back, so after a jump backwards
      // the caller must set the bar start. An infinite position would keep the loop running for
      // very long.
      while (bar > 0.0 && std::isfinite(context.projectTimeMusic) &&
             context.barPositionMusic + bar <= context.projectTimeMusic) {
        const double next = context.barPositionMusic + bar;
        // Far from zero a bar may no longer move the position.
        if (next == context.barPositionMusic) break;
        context.barPositionMusic = next;
      }
    }
  }
  // In nanoseconds: 480 samples at 48000 Hz add 10,000,000.
  if (context.sampleRate > 1.0) context.systemTime += int64(double(n) / context.sampleRate * 1e9);
}

}  // namespace Wexel::Audio::VST3Host
