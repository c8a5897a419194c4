// The two per-block objects the effect hands the filter: the host's time information as
// transport answers, and a MIDI target that turns the filter's events into the host's
// preallocated output records. Both live on the stack of one block.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/dsp/Filter.h"
#include "audio/dsp/MIDIEvent.h"
#include "platform/vst2/VSTEffectBase.h"
#include "platform/vst2/VSTEventBuffer.h"

namespace WexelExt::VSTPlugin {

// Events each way per block.
inline constexpr int kMaxBlockEvents = 2048;

// The fields the transport asks the host for (kVstPpqPosValid .. kVstClockValid).
inline constexpr Wexel::Vst2::VstInt32 kTimeInfoFilter = 0xfe00;

class CVSTTransportInfo : public Wexel::Audio::DSP::ITransportInfo {
 public:
  explicit CVSTTransportInfo(const Wexel::Vst2::CVstEffectBase& effect) noexcept : m_effect(effect) {}

  double GetTempo() const;
  int GetTimeSigNumerator() const;
  int GetTimeSigDenominator() const;
  bool IsPlaying() const { return State(Wexel::Vst2::kVstTransportPlaying); }
  bool IsLooping() const { return State(Wexel::Vst2::kVstTransportCycleActive); }
  bool IsRecording() const { return State(Wexel::Vst2::kVstTransportRecording); }
  std::int64_t GetPositionInSamples() const;
  double GetPositionInSeconds() const;
  double GetPositionInQuarterNotes() const;
  double GetBarStartPosition() const;
  double GetLoopStart() const;
  double GetLoopEnd() const;
  // The framework's frame-rate code; 0 when unknown.
  int GetFrameRate() const;
  // In frames (the host gives 1/80 frame).
  double GetSMPTEOffset() const;

  // The host's frame-rate value as the framework's code.
  static int FrameRateCode(Wexel::Vst2::VstInt32 smpteFrameRate) noexcept;

 private:
  // Asks the host once per block, on the first question; true when it has time information.
  // Lock-free: a question from another thread while the fetch runs answers as without time
  // information instead of waiting.
  bool Fetch() const;
  const Wexel::Vst2::VstTimeInfo* Valid(Wexel::Vst2::VstInt32 flag) const;
  bool State(Wexel::Vst2::VstInt32 flag) const { return Valid(0) && (m_timeInfo->flags & flag) != 0; }

  const Wexel::Vst2::CVstEffectBase& m_effect;
  mutable const Wexel::Vst2::VstTimeInfo* m_timeInfo = nullptr;
  // 0 not asked, 1 asking, 2 answered.
  mutable std::atomic<int> m_fetch{0};
};

class CVSTMIDITarget : public Wexel::Audio::MIDI::IMIDITarget {
 public:
  explicit CVSTMIDITarget(Wexel::Vst2::VstEvents& events) noexcept : m_events(events) {}
  bool SendEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event) override;
  bool SendEvents(const Wexel::Audio::MIDI::IConstMIDIEvents& events) override;

 private:
  Wexel::Vst2::VstEvents& m_events;
};

}  // namespace WexelExt::VSTPlugin
