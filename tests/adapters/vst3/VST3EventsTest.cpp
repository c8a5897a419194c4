// MIDI between the host's events and the framework's, and the host's transport.
#include "adapters/vst3/VST3Events.h"

#include <gtest/gtest.h>

#include <vector>

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "testing/vst3/VST3TestHost.h"

using namespace WexelExt::VST3Plugin;
using namespace Steinberg;
using namespace Steinberg::Vst;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

// The trailing -1 is the SDK's mark for a note without an id. The offset is in samples from the
// start of the block and comes back as the MIDI event's time.
Event NoteOn(int channel, int pitch, float velocity, int offset = 0) {
  Event e{};
  e.type = Event::kNoteOnEvent;
  e.sampleOffset = offset;
  e.noteOn = {int16(channel), int16(pitch), 0.0f, velocity, 0, -1};
  return e;
}

// Carries controllers 0 to 127 and also the SDK's numbers above them, such as kAfterTouch and
// kPitchBend. The second value matters only to kinds with two data bytes: for pitch bend it is the
// high seven bits, for poly pressure the pressure.
Event Legacy(int controller, int channel, int value, int value2 = 0) {
  Event e{};
  e.type = Event::kLegacyMIDICCOutEvent;
  e.midiCCOut = {uint8(controller), int8(channel), int8(value), int8(value2)};
  return e;
}

}  // namespace

// Each expected status byte is the message kind in the high four bits and the zero-based channel
// in the low four, so a note off on channel index 3 gives 0x83. Floating velocities and pressures
// are scaled by 127 and rounded: 0.5 gives 63.5, which becomes 64.
TEST(VST3EventsTest, HostEventsBecomeFrameworkEvents) {
  struct Case {
    const char* what;
    Event event;
    bool taken;
    std::uint8_t status, data1, data2;
  };
  Event off{};
  off.type = Event::kNoteOffEvent;
  off.noteOff = {3, 64, 0.5f, -1, 0.0f};
  Event pressure{};
  pressure.type = Event::kPolyPressureEvent;
  pressure.polyPressure = {0, 60, 1.0f, -1};
  Event chord{};
  chord.type = Event::kChordEvent;
  const Case cases[] = {
      {"full velocity is 127", NoteOn(0, 60, 1.0f), true, 0x90, 60, 127},
      {"velocity rounds", NoteOn(1, 60, 0.5f), true, 0x91, 60, 64},
      {"channel 16 and above is channel 1", NoteOn(16, 60, 0.5f), true, 0x90, 60, 64},
      {"a negative channel is channel 1", NoteOn(-3, 60, 0.5f), true, 0x90, 60, 64},
      {"pitch and velocity are held to 0..127", NoteOn(15, 300, 7.0f), true, 0x9F, 127, 127},
      {"note off", off, true, 0x83, 64, 64},
      {"poly pressure", pressure, true, 0xA0, 60, 127},
      {"aftertouch", Legacy(kAfterTouch, 2, 90), true, 0xD2, 90, 0},
      {"pitch bend", Legacy(kPitchBend, 0, 5, 64), true, 0xE0, 5, 64},
      {"program change", Legacy(kCtrlProgramChange, 9, 12), true, 0xC9, 12, 0},
      {"poly pressure controller", Legacy(kCtrlPolyPressure, 0, 61, 30), true, 0xA0, 61, 30},
      {"control change", Legacy(7, 4, 100), true, 0xB4, 7, 100},
      {"a negative value is held to 0", Legacy(7, 0, -20), true, 0xB0, 7, 0},
      {"controller numbers past 131 are not taken", Legacy(140, 0, 1), false, 0, 0, 0},
      {"other event kinds are not taken", chord, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CMIDIEvent out;
    // An assertion, since the byte checks below mean nothing once the converter's answer differs
    // from the table.
    ASSERT_EQ(HostEventToMIDI(c.event, out), c.taken) << c.what;
    if (!c.taken) continue;
    // The size is 3 even for aftertouch and program change, which use a single data byte; their
    // unused last byte is expected to be 0.
    EXPECT_EQ(out.GetSize(), 3) << c.what;
    EXPECT_EQ(out.GetData()[0], c.status) << c.what;
    EXPECT_EQ(out.GetData()[1], c.data1) << c.what;
    EXPECT_EQ(out.GetData()[2], c.data2) << c.what;
  }
  CMIDIEvent late;
  ASSERT_TRUE(HostEventToMIDI(NoteOn(0, 60, 1.0f, 77), late));
  EXPECT_EQ(late.GetTime(), 77.0);
}

// Values here are normalized, 0 to 1, and are scaled to the range of the message they become.
TEST(VST3EventsTest, PseudoParametersBecomeControllerEvents) {
  CMIDIEvent out;
  ASSERT_TRUE(ControllerPointToMIDI(1, 7, 1.0, 12, out));
  EXPECT_EQ(out.GetData()[0], 0xB1);
  EXPECT_EQ(out.GetData()[1], 7);
  EXPECT_EQ(out.GetData()[2], 127);
  EXPECT_EQ(out.GetTime(), 12.0);
  // Pitch bend: 0 to 1 onto the 14-bit range, 0.5 in the centre.
  struct Bend {
    double value;
    int bend;
  };
  for (const Bend& b : {Bend{0.0, 0}, Bend{0.5, 8192}, Bend{1.0, 16383}}) {
    ASSERT_TRUE(ControllerPointToMIDI(0, kPitchBend, b.value, 0, out));
    EXPECT_EQ(out.GetData()[0], 0xE0);
    // The first data byte holds the low seven bits and the second the high seven. For 0.5, 16383 /
    // 2 = 8191.5 rounds to 8192, sent as 0 and 64, the exact centre of the wheel.
    EXPECT_EQ(out.GetData()[1] | out.GetData()[2] << 7, b.bend) << b.value;
  }
  ASSERT_TRUE(ControllerPointToMIDI(15, kAfterTouch, 0.5, 0, out));
  EXPECT_EQ(out.GetData()[0], 0xDF);
  EXPECT_EQ(out.GetData()[1], 64);
  ASSERT_TRUE(ProgramPointToMIDI(3, 1.0, 5, out));
  EXPECT_EQ(out.GetData()[0], 0xC3);
  EXPECT_EQ(out.GetData()[1], 127);
  // Unlike a host event, whose channel falls back to the first, a point on channel 16 is refused.
  EXPECT_FALSE(ControllerPointToMIDI(16, 1, 0.5, 0, out));
  // 130 is kCtrlProgramChange, which this function refuses; program changes go through
  // ProgramPointToMIDI.
  EXPECT_FALSE(ControllerPointToMIDI(0, 130, 0.5, 0, out));
}

TEST(VST3EventsTest, FrameworkEventsReachTheHostsOutputList) {
  auto* list = new VST3TestHost::CEventList;
  CVST3MIDITarget target(list);
  CMIDIEvent on, bend, program, sysex;
  // The fractional time shows how the offset is made: 9.6 must arrive as sample 9, cut off and not
  // rounded.
  on.GetData()[0] = 0x92, on.GetData()[1] = 60, on.GetData()[2] = 127, on.SetTime(9.6);
  bend.GetData()[0] = 0xE0, bend.GetData()[1] = 1, bend.GetData()[2] = 64;
  program.GetData()[0] = 0xC0, program.GetData()[1] = 5;
  sysex.GetData()[0] = 0xF0;
  EXPECT_TRUE(target.SendEvent(on));
  EXPECT_TRUE(target.SendEvent(bend));
  EXPECT_TRUE(target.SendEvent(program));
  // A refused event must also leave the list untouched, which the count of three below confirms.
  EXPECT_FALSE(target.SendEvent(sysex));
  const auto& events = list->Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, Event::kNoteOnEvent);
  EXPECT_EQ(events[0].noteOn.channel, 2);
  EXPECT_FLOAT_EQ(events[0].noteOn.velocity, 1.0f);
  EXPECT_EQ(events[0].noteOn.noteId, -1);
  EXPECT_EQ(events[0].sampleOffset, 9);
  EXPECT_EQ(events[1].type, Event::kLegacyMIDICCOutEvent);
  EXPECT_EQ(events[1].midiCCOut.controlNumber, kPitchBend);
  EXPECT_EQ(events[1].midiCCOut.value2, 64);
  EXPECT_EQ(events[2].midiCCOut.controlNumber, kCtrlProgramChange);
  EXPECT_EQ(events[2].midiCCOut.value, 5);
  // Released only after the last check, because events refers to storage inside the list.
  list->release();
  CVST3MIDITarget none(nullptr);
  EXPECT_FALSE(none.SendEvent(on));
}

// The same numbers are read twice, first with no state flags and then with them, so any difference
// comes from the flags alone.
TEST(VST3EventsTest, TransportReadsOnlyValidFields) {
  ProcessContext context{};
  context.sampleRate = 48000;
  context.projectTimeSamples = 96000;
  context.tempo = 120;
  context.projectTimeMusic = 4;
  context.frameRate.framesPerSecond = 30;
  context.frameRate.flags = FrameRate::kDropRate;
  context.smpteOffsetSubframes = 80;
  CVST3TransportInfo invalid(&context);
  EXPECT_EQ(invalid.GetTempo(), 0.0);
  EXPECT_EQ(invalid.GetPositionInQuarterNotes(), 0.0);
  EXPECT_EQ(invalid.GetFrameRate(), 0);
  // The sample position needs no flag, and the seconds follow from it: 96000 / 48000 = 2.
  EXPECT_EQ(invalid.GetPositionInSamples(), 96000.0);
  EXPECT_EQ(invalid.GetPositionInSeconds(), 2.0);
  context.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid |
                  ProcessContext::kSmpteValid | ProcessContext::kPlaying;
  CVST3TransportInfo valid(&context);
  EXPECT_EQ(valid.GetTempo(), 120.0);
  EXPECT_EQ(valid.GetPositionInQuarterNotes(), 4.0);
  // The result is a code for the rate, not frames per second: 30 with the drop flag gives 6.
  EXPECT_EQ(valid.GetFrameRate(), 6);
  // The SDK counts 80 subframes to a frame, so an offset of 80 is one whole frame.
  EXPECT_DOUBLE_EQ(valid.GetSMPTEOffset(), 1.0);
  EXPECT_TRUE(valid.IsPlaying());
  EXPECT_FALSE(valid.IsRecording());
  // A null context is accepted and reads as a stopped transport at zero.
  CVST3TransportInfo absent(nullptr);
  EXPECT_EQ(absent.GetPositionInSeconds(), 0.0);
  EXPECT_FALSE(absent.IsPlaying());
}
