/*
 * Checks the translation between raw MIDI messages and VST3 events in both directions, the
 * normalised value a message gives a mapped parameter, and how a ProcessContext moves from block
 * to block. Messages come from one helper and results land in caller-owned output objects reused
 * between calls, so an assertion on them means something only after the conversion has returned
 * true. The channel travels in the low four bits of the status byte, which is why the expected
 * bytes differ from the plain statuses.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "plugin-host/vst3/VST3MidiEvents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

using namespace Wexel::Audio;
using namespace Wexel::Audio::VST3Host;
using namespace Steinberg;
using namespace Steinberg::Vst;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace vST3MidiEventsTest {

namespace {

// All three data bytes are written whatever the size; size alone tells the converter how many
// count, so two-byte messages such as program change pass 2.
MIDI::CMIDIEvent Message(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, double time = 0,
                         int size = 3) {
  MIDI::CMIDIEvent message;
  message.GetData()[0] = status;
  message.GetData()[1] = d1;
  message.GetData()[2] = d2;
  message.SetSize(size);
  message.SetTime(time);
  return message;
}

}  // namespace

TEST(VST3MidiEventsTest, MidiMessagesBecomeNotesOrLegacyControllers) {
  Event e{};
  ASSERT_TRUE(ToVST3Event(Message(0x91, 60, 127, 12), e));
  EXPECT_EQ(e.type, Event::kNoteOnEvent);
  EXPECT_EQ(e.sampleOffset, 12);
  EXPECT_EQ(e.noteOn.channel, 1);
  EXPECT_EQ(e.noteOn.pitch, 60);
  EXPECT_FLOAT_EQ(e.noteOn.velocity, 1.0f);
  // MIDI notes carry no identifier, and -1 is VST3's mark for that.
  EXPECT_EQ(e.noteOn.noteId, -1);

  ASSERT_TRUE(ToVST3Event(Message(0x80, 61, 64), e));
  EXPECT_EQ(e.type, Event::kNoteOffEvent);
  EXPECT_FLOAT_EQ(e.noteOff.velocity, 64.0f / 127.0f);
  ASSERT_TRUE(ToVST3Event(Message(0xA2, 62, 32), e));
  EXPECT_EQ(e.type, Event::kPolyPressureEvent);
  EXPECT_EQ(e.polyPressure.channel, 2);
  EXPECT_FLOAT_EQ(e.polyPressure.pressure, 32.0f / 127.0f);

  struct Case {
    MIDI::CMIDIEvent message;
    int number, value, value2;
  };
  // All four use channel 3. Pitch bend keeps its two 7-bit halves apart: low part 1 in value, high
  // part 64 in value2.
  for (const Case& c :
       {Case{Message(0xB3, 7, 100), 7, 100, 0}, Case{Message(0xC3, 5, 0, 0, 2), kCtrlProgramChange, 5, 0},
        Case{Message(0xD3, 90, 0, 0, 2), kAfterTouch, 90, 0},
        Case{Message(0xE3, 1, 64), kPitchBend, 1, 64}}) {
    ASSERT_TRUE(ToVST3Event(c.message, e));
    EXPECT_EQ(e.type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(e.midiCCOut.channel, 3);
    EXPECT_EQ(e.midiCCOut.controlNumber, c.number);
    EXPECT_EQ(e.midiCCOut.value, c.value);
    EXPECT_EQ(e.midiCCOut.value2, c.value2);
  }
  // A pitch bend of two bytes lacks its high part, and 0xF8 is a system message without a channel;
  // both are refused.
  EXPECT_FALSE(ToVST3Event(Message(0xE0, 1, 0, 0, 2), e));
  EXPECT_FALSE(ToVST3Event(Message(0xF8, 0, 0, 0, 1), e));
}

TEST(VST3MidiEventsTest, PlugInEventsBecomeMidiWithRoundedClampedBytes) {
  auto note = [](float velocity, int pitch, int channel) {
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.sampleOffset = 9;
    e.noteOn = {int16(channel), int16(pitch), 0.0f, velocity, 0, -1};
    return e;
  };
  MIDI::CMIDIEvent m;
  ASSERT_TRUE(FromVST3Event(note(0.5f, 60, 0), m));
  EXPECT_EQ(m.GetData()[0], 0x90);
  // 0.5 * 127 is 63.5, which rounds to 64; truncation would give 63.
  EXPECT_EQ(m.GetData()[2], 64);
  EXPECT_EQ(m.GetTime(), 9);
  EXPECT_EQ(m.GetSize(), 3);
  // Velocity 2.0 and pitch 300 both clamp to 127, so no data byte gets its top bit set.
  ASSERT_TRUE(FromVST3Event(note(2.0f, 300, 5), m));
  EXPECT_EQ(m.GetData()[0], 0x95);
  EXPECT_EQ(m.GetData()[1], 127);
  EXPECT_EQ(m.GetData()[2], 127);
  // A channel beyond MIDI's sixteen goes to the first.
  ASSERT_TRUE(FromVST3Event(note(0.0f, -4, 40), m));
  EXPECT_EQ(m.GetData()[0], 0x90);
  EXPECT_EQ(m.GetData()[1], 0);

  struct Case {
    int number, value, value2;
    std::uint8_t status, d1, d2;
  };
  // For poly pressure, value is the key and value2 the pressure. Channel 2 shows in each status.
  for (const Case& c : {Case{kAfterTouch, 90, 0, 0xD2, 90, 0}, Case{kPitchBend, 1, 64, 0xE2, 1, 64},
                        Case{kCtrlProgramChange, 5, 0, 0xC2, 5, 0},
                        Case{kCtrlPolyPressure, 60, 33, 0xA2, 60, 33}, Case{7, 100, 0, 0xB2, 7, 100}}) {
    Event e{};
    e.type = Event::kLegacyMIDICCOutEvent;
    e.midiCCOut = {uint8(c.number), 2, int8(c.value), int8(c.value2)};
    ASSERT_TRUE(FromVST3Event(e, m)) << c.number;
    EXPECT_EQ(m.GetData()[0], c.status) << c.number;
    EXPECT_EQ(m.GetData()[1], c.d1) << c.number;
    EXPECT_EQ(m.GetData()[2], c.d2) << c.number;
  }
  Event other{};
  other.type = Event::kLegacyMIDICCOutEvent;
  // 200 is above the 0 to 127 of MIDI controllers and is none of the special numbers used above.
  other.midiCCOut.controlNumber = 200;
  EXPECT_FALSE(FromVST3Event(other, m));
  other.type = Event::kDataEvent;
  EXPECT_FALSE(FromVST3Event(other, m));
}

TEST(VST3MidiEventsTest, ControllerValuesForMappedParameters) {
  int16 number = 0;
  double value = 0;
  ASSERT_TRUE(ControllerValue(Message(0xB1, 7, 2), number, value));
  EXPECT_EQ(number, 7);
  EXPECT_DOUBLE_EQ(value, 2.0 / 127.0);
  ASSERT_TRUE(ControllerValue(Message(0xE0, 0, 0), number, value));
  EXPECT_EQ(number, kPitchBend);
  EXPECT_DOUBLE_EQ(value, 0.0);
  // Both halves full make 127 * 128 + 127 = 16383, the largest 14-bit value, which must reach
  // exactly 1.0.
  ASSERT_TRUE(ControllerValue(Message(0xE0, 0x7F, 0x7F), number, value));
  EXPECT_DOUBLE_EQ(value, 1.0);
  ASSERT_TRUE(ControllerValue(Message(0xD0, 127, 0, 0, 2), number, value));
  EXPECT_EQ(number, kAfterTouch);
  EXPECT_DOUBLE_EQ(value, 1.0);
  EXPECT_FALSE(ControllerValue(Message(0x90, 60, 100), number, value));
}

TEST(VST3MidiEventsTest, ContextAdvancesTheSongOnlyWhilePlaying) {
  ProcessContext c{};
  c.sampleRate = 48000;
  c.tempo = 120;
  c.timeSigNumerator = 4;
  c.timeSigDenominator = 4;
  c.systemTime = 1000;
  // The state has no kPlaying flag yet: one second of samples adds 1000000000 nanoseconds to the
  // system time, while the song stays at 0.
  AdvanceProcessContext(c, 48000);
  EXPECT_EQ(c.projectTimeSamples, 0);
  EXPECT_EQ(c.systemTime, 1000 + 1000000000);
  c.state = ProcessContext::kPlaying;
  // Four bars of 4/4 at 120 take eight seconds; the bar start follows whole bars.
  AdvanceProcessContext(c, 48000 * 9);
  EXPECT_EQ(c.projectTimeSamples, 48000 * 9);
  // Nine seconds at two quarter notes a second give 18; the last whole bar of four starts at 16.
  EXPECT_DOUBLE_EQ(c.projectTimeMusic, 18.0);
  EXPECT_DOUBLE_EQ(c.barPositionMusic, 16.0);
  AdvanceProcessContext(c, 0);
  EXPECT_EQ(c.projectTimeSamples, 48000 * 9);
}
}  // namespace vST3MidiEventsTest
