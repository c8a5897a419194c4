/*
 * Translates messages one at a time in both directions and reads the host's process context.
 * Towards the framework, three converters share one helper that writes a three-byte message with
 * the sample offset as its time; towards the host, one converter fills an event that the MIDI
 * target adds to the output list. A converter answers false for what it cannot express, and its
 * output is then not to be used. The transport getters read the context afresh on each call and
 * keep nothing but its pointer.
 */
#include "adapters/vst3/VST3Events.h"

#include <algorithm>
#include <cmath>

#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace WexelExt::VST3Plugin {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Wexel::Audio::MIDI::CMIDIEvent;
using Wexel::Audio::MIDI::IConstMIDIEvent;

namespace {

std::uint8_t DataByte(int value) noexcept { return std::uint8_t(std::clamp(value, 0, 127)); }

// A 0..1 value as a data byte, rounded; NaN reads as 0.
std::uint8_t UnitToDataByte(double value) noexcept {
  // The negated test also catches NaN, for which every ordered comparison is false; value <= 0.0
  // would let it through to the rounding.
  if (!(value > 0.0)) return 0;
  // Capped before rounding, since infinity has no integer value. 0.5 gives 63.5, which lround
  // takes away from zero to 64.
  return DataByte(int(std::lround(std::min(value, 1.0) * 127.0)));
}

int HostChannel(int channel) noexcept { return channel >= 0 && channel < kMIDIChannels ? channel : 0; }

// The status must have its low four bits clear, because the channel is ORed into them: 0x90 on
// channel 2 becomes 0x92. Messages with a single data byte also get size 3, with 0 as data2.
void Fill(CMIDIEvent& out, int status, int channel, std::uint8_t data1, std::uint8_t data2,
          int offset) noexcept {
  std::uint8_t* data = out.GetData();
  data[0] = std::uint8_t(status | HostChannel(channel));
  data[1] = data1;
  data[2] = data2;
  data[3] = 0;
  out.SetSize(3);
  // A negative offset is raised to 0, so no event is timed before the block.
  out.SetTime(double(std::max(offset, 0)));
}

}  // namespace

bool HostEventToMIDI(const Event& event, CMIDIEvent& out) noexcept {
  switch (event.type) {
    case Event::kNoteOnEvent:
      Fill(out, 0x90, event.noteOn.channel, DataByte(event.noteOn.pitch),
           UnitToDataByte(event.noteOn.velocity), event.sampleOffset);
      return true;
    case Event::kNoteOffEvent:
      Fill(out, 0x80, event.noteOff.channel, DataByte(event.noteOff.pitch),
           UnitToDataByte(event.noteOff.velocity), event.sampleOffset);
      return true;
    case Event::kPolyPressureEvent:
      Fill(out, 0xA0, event.polyPressure.channel, DataByte(event.polyPressure.pitch),
           UnitToDataByte(event.polyPressure.pressure), event.sampleOffset);
      return true;
    case Event::kLegacyMIDICCOutEvent: {
      const LegacyMIDICCOutEvent& cc = event.midiCCOut;
      const std::uint8_t value = DataByte(cc.value), value2 = DataByte(cc.value2);
      switch (cc.controlNumber) {
        case kAfterTouch:
          Fill(out, 0xD0, cc.channel, value, 0, event.sampleOffset);
          return true;
        case kPitchBend:
          // value holds the low seven bits of the bend and value2 the high seven, which is also
          // the MIDI byte order.
          Fill(out, 0xE0, cc.channel, value, value2, event.sampleOffset);
          return true;
        case kCtrlProgramChange:
          Fill(out, 0xC0, cc.channel, value, 0, event.sampleOffset);
          return true;
        case kCtrlPolyPressure:
          Fill(out, 0xA0, cc.channel, value, value2, event.sampleOffset);
          return true;
        default:
          // Numbers up to 127 are plain control changes; a larger one without a case above has no
          // message here.
          if (cc.controlNumber > 127) return false;
          Fill(out, 0xB0, cc.channel, cc.controlNumber, value, event.sampleOffset);
          return true;
      }
    }
    default:
      return false;
  }
}

bool ControllerPointToMIDI(int channel, int controller, double value, int sampleOffset,
                           CMIDIEvent& out) noexcept {
  if (channel < 0 || channel >= kMIDIChannels) return false;
  if (controller == kAfterTouch) {
    Fill(out, 0xD0, channel, UnitToDataByte(value), 0, sampleOffset);
  } else if (controller == kPitchBend) {
    // 0..1 onto the 14-bit range, centred at 8192.
    const double unit = std::isnan(value) ? 0.5 : std::clamp(value, 0.0, 1.0);
    // Adding 0.5 before the cut rounds to the nearest step: 0.5 gives 8192, sent as bytes 0 and
    // 64, and 1.0 gives 16383, sent as 127 and 127. NaN was mapped to 0.5, so it means no bend.
    const int bend = int(unit * 16383.0 + 0.5);
    Fill(out, 0xE0, channel, std::uint8_t(bend & 0x7F), std::uint8_t(bend >> 7), sampleOffset);
  } else if (controller >= 0 && controller < 128) {
    Fill(out, 0xB0, channel, std::uint8_t(controller), UnitToDataByte(value), sampleOffset);
  } else {
    return false;
  }
  return true;
}

bool ProgramPointToMIDI(int channel, double value, int sampleOffset, CMIDIEvent& out) noexcept {
  if (channel < 0 || channel >= kMIDIChannels) return false;
  // Programs lie 1/127 apart and count from 0, so 5/127 selects program 5.
  Fill(out, 0xC0, channel, UnitToDataByte(value), 0, sampleOffset);
  return true;
}

bool MIDIToHostEvent(const IConstMIDIEvent& event, Event& out) noexcept {
  // Fields not set below must not keep values from an earlier event.
  out = Event{};
  const int size = event.GetSize();
  if (size < 1) return false;
  const std::uint8_t* data = event.GetData();
  const int status = data[0] & 0xF0;
  const int channel = data[0] & 0x0F;
  // Data bytes missing from a short message read as 0.
  const int data1 = size > 1 ? data[1] & 0x7F : 0;
  const int data2 = size > 2 ? data[2] & 0x7F : 0;
  out.busIndex = 0;
  // Fractions of a sample are dropped: time 63.9 becomes offset 63.
  out.sampleOffset = int32(std::max(0.0, event.GetTime()));
  auto legacy = [&](int controller, int value, int value2) {
    out.type = Event::kLegacyMIDICCOutEvent;
    out.midiCCOut.controlNumber = uint8(controller);
    out.midiCCOut.channel = int8(channel);
    out.midiCCOut.value = int8(value);
    out.midiCCOut.value2 = int8(value2);
    return true;
  };
  switch (status) {
    case 0x80:
      out.type = Event::kNoteOffEvent;
      // The -1 says that there is no note ID, which leaves channel and pitch to identify the note.
      out.noteOff = {int16(channel), int16(data1), float(data2) / 127.0f, -1, 0.0f};
      return true;
    case 0x90:
      out.type = Event::kNoteOnEvent;
      // The field order differs from note-off: tuning comes before velocity, and length before the
      // note ID.
      out.noteOn = {int16(channel), int16(data1), 0.0f, float(data2) / 127.0f, 0, -1};
      return true;
    case 0xA0:
      out.type = Event::kPolyPressureEvent;
      out.polyPressure = {int16(channel), int16(data1), float(data2) / 127.0f, -1};
      return true;
    case 0xB0:
      return legacy(data1, data2, 0);
    case 0xC0:
      return legacy(kCtrlProgramChange, data1, 0);
    case 0xD0:
      return legacy(kAfterTouch, data1, 0);
    case 0xE0:
      // A bend without its last byte would lose its high seven bits and read as nearly full down,
      // so it is refused.
      return size > 2 && legacy(kPitchBend, data1, data2);
    default:
      return false;
  }
}

bool CVST3MIDITarget::SendEvent(const IConstMIDIEvent& event) {
  Event converted;
  if (!m_events || !MIDIToHostEvent(event, converted)) return false;
  return m_events->addEvent(converted) == kResultOk;
}

// Stops at the first event that fails; those already added stay in the host's list. An empty
// sequence succeeds.
bool CVST3MIDITarget::SendEvents(const Wexel::Audio::MIDI::IConstMIDIEvents& events) {
  for (int i = 0; i < events.GetCount(); ++i)
    if (!SendEvent(events.GetAt(i))) return false;
  return true;
}

double CVST3TransportInfo::GetTempo() const noexcept {
  // State also tests the pointer, so the context is read only when there is one.
  return State(ProcessContext::kTempoValid) ? m_context->tempo : 0.0;
}
int CVST3TransportInfo::GetTimeSignatureNumerator() const noexcept {
  return State(ProcessContext::kTimeSigValid) ? m_context->timeSigNumerator : 0;
}
int CVST3TransportInfo::GetTimeSignatureDenominator() const noexcept {
  return State(ProcessContext::kTimeSigValid) ? m_context->timeSigDenominator : 0;
}
double CVST3TransportInfo::GetPositionInSamples() const noexcept {
  return m_context ? double(m_context->projectTimeSamples) : 0.0;
}
double CVST3TransportInfo::GetPositionInSeconds() const noexcept {
  // A zero rate would divide by zero. At 48000, sample 96000 is 2.0 seconds.
  if (!m_context || m_context->sampleRate == 0.0) return 0.0;
  return double(m_context->projectTimeSamples) / m_context->sampleRate;
}
double CVST3TransportInfo::GetPositionInQuarterNotes() const noexcept {
  return State(ProcessContext::kProjectTimeMusicValid) ? m_context->projectTimeMusic : 0.0;
}
double CVST3TransportInfo::GetBarStartPosition() const noexcept {
  return State(ProcessContext::kBarPositionValid) ? m_context->barPositionMusic : 0.0;
}
double CVST3TransportInfo::GetLoopStart() const noexcept {
  return State(ProcessContext::kCycleValid) ? m_context->cycleStartMusic : 0.0;
}
double CVST3TransportInfo::GetLoopEnd() const noexcept {
  return State(ProcessContext::kCycleValid) ? m_context->cycleEndMusic : 0.0;
}
int CVST3TransportInfo::GetFrameRate() const noexcept {
  if (!State(ProcessContext::kSmpteValid)) return 0;
  const bool drop = (m_context->frameRate.flags & FrameRate::kDropRate) != 0;
  switch (m_context->frameRate.framesPerSecond) {
    case 24:
      return 1;
    case 25:
      return 2;
    case 30:
      // The drop-frame flag matters only at 30; the other rates ignore it.
      return drop ? 6 : 5;
    case 60:
      return 10;
    default:
      return 0;
  }
}
double CVST3TransportInfo::GetSMPTEOffset() const noexcept {
  // A frame has 80 subframes, so 40 subframes give 0.5 frames.
  return State(ProcessContext::kSmpteValid) ? m_context->smpteOffsetSubframes * 0.0125 : 0.0;
}

}  // namespace WexelExt::VST3Plugin
