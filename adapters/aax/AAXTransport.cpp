/*
 * Answers transport questions from the host's transport, with 0 or false when there is none or a
 * call fails. Tempo, meter and position are asked anew on each call. Loop, bar and time code
 * values are fetched on first use and then kept for the life of the object, even if that fetch
 * failed; Group guards each set with one atomic state.
 */
#include "adapters/aax/AAXTransport.h"

namespace WexelExt::AAXPlugin {

CAAXTransportInfo::CAAXTransportInfo(const AAX_ITransport* transport, double sampleRate) noexcept
    : m_transport(transport), m_sampleRate(sampleRate) {
  std::uint32_t ticks = 0;
  // The tick count is a divisor in later conversions, so a zero or failed answer leaves the
  // member's initial value in place.
  if (m_transport && m_transport->GetCurrentTicksPerBeat(&ticks) == AAX_SUCCESS && ticks > 0)
    m_ticksPerQuarter = double(ticks);
}

double CAAXTransportInfo::GetTempo() const {
  double tempo = 0.0;
  if (!m_transport || m_transport->GetCurrentTempo(&tempo) != AAX_SUCCESS) return 0.0;
  return tempo;
}

int CAAXTransportInfo::GetTimeSigNumerator() const {
  std::int32_t numerator = 0, denominator = 0;
  if (!m_transport || m_transport->GetCurrentMeter(&numerator, &denominator) != AAX_SUCCESS) return 0;
  return numerator;
}

int CAAXTransportInfo::GetTimeSigDenominator() const {
  std::int32_t numerator = 0, denominator = 0;
  if (!m_transport || m_transport->GetCurrentMeter(&numerator, &denominator) != AAX_SUCCESS) return 0;
  return denominator;
}

bool CAAXTransportInfo::IsPlaying() const {
  bool playing = false;
  return m_transport && m_transport->IsTransportPlaying(&playing) == AAX_SUCCESS && playing;
}

bool CAAXTransportInfo::IsLooping() const { return LoopGroup() && m_looping; }

std::int64_t CAAXTransportInfo::GetPositionInSamples() const {
  if (!m_transport) return 0;
  std::int64_t location = 0;
  // The host's sample location is used only while playing; otherwise the position is worked out
  // from the tick position and the tempo. Quarter note 4 at 120 beats per minute and 48000 Hz
  // gives 4 * 60 * 48000 / 120 = 96000. A tempo of 0 becomes 1 to avoid a division by zero.
  if (IsPlaying() && m_transport->GetCurrentNativeSampleLocation(&location) == AAX_SUCCESS) return location;
  double tempo = GetTempo();
  if (tempo == 0.0) tempo = 1.0;
  return std::int64_t(GetPositionInQuarterNotes() * 60.0 * m_sampleRate / tempo + 0.5);
}

double CAAXTransportInfo::GetPositionInSeconds() const {
  return m_sampleRate == 0.0 ? 0.0 : double(GetPositionInSamples()) / m_sampleRate;
}

double CAAXTransportInfo::GetPositionInQuarterNotes() const {
  std::int64_t ticks = 0;
  if (!m_transport || m_transport->GetCurrentTickPosition(&ticks) != AAX_SUCCESS) return 0.0;
  return double(ticks) / m_ticksPerQuarter;
}

double CAAXTransportInfo::GetBarStartPosition() const { return BarGroup() ? m_barStart : 0.0; }

double CAAXTransportInfo::GetLoopStart() const { return LoopGroup() ? m_loopStart : 0.0; }

double CAAXTransportInfo::GetLoopEnd() const { return LoopGroup() ? m_loopEnd : 0.0; }

int CAAXTransportInfo::GetFrameRate() const { return TimeCodeGroup() ? m_frameRate : 0; }

double CAAXTransportInfo::GetSMPTEOffset() const { return TimeCodeGroup() ? m_smpteOffset : 0.0; }

template <class F>
bool CAAXTransportInfo::Group(std::atomic<int>& state, F fetch) const {
  int seen = state.load(std::memory_order_acquire);
  if (seen == kNotAsked && state.compare_exchange_strong(seen, kAsking, std::memory_order_acq_rel)) {
    const bool valid = m_transport && fetch();
    state.store(valid ? kValid : kInvalid, std::memory_order_release);
    return valid;
  }
  return state.load(std::memory_order_acquire) == kValid;
}

bool CAAXTransportInfo::LoopGroup() const {
  return Group(m_loopState, [this] {
    bool looping = false;
    std::int64_t start = 0, end = 0;
    if (m_transport->GetCurrentLoopPosition(&looping, &start, &end) != AAX_SUCCESS) return false;
    m_looping = looping;
    m_loopStart = double(start) / m_ticksPerQuarter;
    m_loopEnd = double(end) / m_ticksPerQuarter;
    return true;
  });
}

bool CAAXTransportInfo::BarGroup() const {
  return Group(m_barState, [this] {
    std::int64_t ticks = 0, displayTicks = 0;
    std::int32_t bars = 0, beats = 0;
    if (m_transport->GetCurrentTickPosition(&ticks) != AAX_SUCCESS) return false;
    if (m_transport->GetBarBeatPosition(&bars, &beats, &displayTicks, GetPositionInSamples()) != AAX_SUCCESS)
      return false;
    // Beats count from 1. With 960000 ticks per quarter, tick 5280000, beat 3 and 480000 display
    // ticks, beatTicks is 1920000 and the bar starts at 2880000 ticks, which is quarter note 3.0.
    const auto beatTicks = std::int64_t(double(beats - 1) * m_ticksPerQuarter + 0.5);
    m_barStart = double(ticks - beatTicks - displayTicks) / m_ticksPerQuarter;
    return true;
  });
}

bool CAAXTransportInfo::TimeCodeGroup() const {
  return Group(m_timeCodeState, [this] {
    std::int32_t frameRate = 0, offset = 0;
    if (m_transport->GetTimeCodeInfo(&frameRate, &offset) != AAX_SUCCESS) return false;
    // A frame rate outside 0 to 7 rejects the whole group, so the offset reads as 0 too.
    if (frameRate < 0 || frameRate > 7) return false;
    m_frameRate = frameRate;
    m_smpteOffset = double(offset);
    return true;
  });
}

}  // namespace WexelExt::AAXPlugin
