// The host's musical position as the framework's transport answers, built for one block over
// the transport the host gave the effect (possibly none).
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/dsp/Filter.h"
#include "platform/aax/AAXTransport.h"

namespace WexelExt::AAXPlugin {

inline constexpr double kDefaultTicksPerQuarter = 960000.0;

class CAAXTransportInfo : public Wexel::Audio::DSP::ITransportInfo {
 public:
  CAAXTransportInfo(const AAX_ITransport* transport, double sampleRate) noexcept;

  double GetTempo() const;
  int GetTimeSigNumerator() const;
  int GetTimeSigDenominator() const;
  bool IsPlaying() const;
  bool IsLooping() const;
  bool IsRecording() const { return false; }
  std::int64_t GetPositionInSamples() const;
  double GetPositionInSeconds() const;
  double GetPositionInQuarterNotes() const;
  double GetBarStartPosition() const;
  double GetLoopStart() const;
  double GetLoopEnd() const;
  int GetFrameRate() const;
  double GetSMPTEOffset() const;
  double GetTicksPerQuarter() const noexcept { return m_ticksPerQuarter; }

 private:
  // Each group is asked of the host once per object. Lock-free on the audio thread: a question
  // from another thread while the fetch runs answers as without the group instead of waiting.
  enum : int { kNotAsked = 0, kAsking = 1, kInvalid = 2, kValid = 3 };
  template <class F>
  bool Group(std::atomic<int>& state, F fetch) const;
  bool LoopGroup() const;
  bool BarGroup() const;
  bool TimeCodeGroup() const;

  const AAX_ITransport* m_transport;
  double m_sampleRate;
  double m_ticksPerQuarter = kDefaultTicksPerQuarter;
  mutable std::atomic<int> m_loopState{kNotAsked}, m_barState{kNotAsked}, m_timeCodeState{kNotAsked};
  mutable bool m_looping = false;
  mutable double m_loopStart = 0.0, m_loopEnd = 0.0, m_barStart = 0.0, m_smpteOffset = 0.0;
  mutable int m_frameRate = 0;
};

}  // namespace WexelExt::AAXPlugin
