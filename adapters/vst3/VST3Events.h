// MIDI between the host and the framework: host events and MIDI pseudo-parameters to
// framework events, framework events to host output events, and the host's process
// context as transport information.
#pragma once

#include "audio/dsp/Filter.h"
#include "audio/dsp/MIDIEvent.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace WexelExt::VST3Plugin {

// Controller numbers of a channel's pseudo-parameters: 0..127 control changes, then
// channel aftertouch and pitch bend.
inline constexpr int kControllersPerChannel = 130;
inline constexpr int kMIDIChannels = 16;

// A host event as a framework event (time = its sample offset). False for kinds the
// framework does not take. Channels outside 0..15 become channel 1; data bytes are held
// to 0..127.
bool HostEventToMIDI(const Steinberg::Vst::Event& event, Wexel::Audio::MIDI::CMIDIEvent& out) noexcept;
// A controller pseudo-parameter point: channel 0..15, controller 0..129, value 0..1.
bool ControllerPointToMIDI(int channel, int controller, double value, int sampleOffset,
                           Wexel::Audio::MIDI::CMIDIEvent& out) noexcept;
// A program-change pseudo-parameter point of channel 0..15.
bool ProgramPointToMIDI(int channel, double value, int sampleOffset,
                        Wexel::Audio::MIDI::CMIDIEvent& out) noexcept;
// A framework event as a host output event on bus 0; false for kinds a host does not take.
bool MIDIToHostEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event, Steinberg::Vst::Event& out) noexcept;

// The plug-in's MIDI output of one block: the host's output event list (may be absent).
class CVST3MIDITarget : public Wexel::Audio::MIDI::IMIDITarget {
 public:
  explicit CVST3MIDITarget(Steinberg::Vst::IEventList* events) noexcept : m_events(events) {}
  bool SendEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event) override;
  bool SendEvents(const Wexel::Audio::MIDI::IConstMIDIEvents& events) override;

 private:
  Steinberg::Vst::IEventList* m_events;
};

// The host's process context of one block (may be absent); a field whose validity bit is
// clear reads as 0.
class CVST3TransportInfo : public Wexel::Audio::DSP::ITransportInfo {
 public:
  // The process-context fields read below, as a host is asked for them (the sample position
  // needs no flag).
  static constexpr Steinberg::uint32 kContextRequirements =
      Steinberg::Vst::IProcessContextRequirements::kNeedTempo |
      Steinberg::Vst::IProcessContextRequirements::kNeedTimeSignature |
      Steinberg::Vst::IProcessContextRequirements::kNeedTransportState |
      Steinberg::Vst::IProcessContextRequirements::kNeedProjectTimeMusic |
      Steinberg::Vst::IProcessContextRequirements::kNeedBarPositionMusic |
      Steinberg::Vst::IProcessContextRequirements::kNeedCycleMusic |
      Steinberg::Vst::IProcessContextRequirements::kNeedFrameRate;

  explicit CVST3TransportInfo(const Steinberg::Vst::ProcessContext* context) noexcept : m_context(context) {}
  double GetTempo() const noexcept;
  int GetTimeSignatureNumerator() const noexcept;
  int GetTimeSignatureDenominator() const noexcept;
  bool IsPlaying() const noexcept { return State(Steinberg::Vst::ProcessContext::kPlaying); }
  bool IsLooping() const noexcept { return State(Steinberg::Vst::ProcessContext::kCycleActive); }
  bool IsRecording() const noexcept { return State(Steinberg::Vst::ProcessContext::kRecording); }
  double GetPositionInSamples() const noexcept;
  double GetPositionInSeconds() const noexcept;
  double GetPositionInQuarterNotes() const noexcept;
  double GetBarStartPosition() const noexcept;
  double GetLoopStart() const noexcept;
  double GetLoopEnd() const noexcept;
  // 1 = 24, 2 = 25, 5 = 30, 6 = 30 drop-frame, 10 = 60 frames per second, else 0.
  int GetFrameRate() const noexcept;
  // The SMPTE offset in frames.
  double GetSMPTEOffset() const noexcept;

 private:
  bool State(Steinberg::uint32 bit) const noexcept { return m_context && (m_context->state & bit) != 0; }

  const Steinberg::Vst::ProcessContext* m_context;
};

}  // namespace WexelExt::VST3Plugin
