/*
 * Answers transport questions from one host time record and writes MIDI events into the host's
 * output list. The getters go through Valid, which fetches the record on first use and hands it
 * out only when the wanted flag is set; otherwise they answer 0. The MIDI half uses the list's
 * numEvents as its write position, so the count must be set before the first event is sent.
 */
#include "adapters/vst2/VSTTransport.h"

#include <algorithm>
#include <cstring>

namespace WexelExt::VSTPlugin {

using namespace Wexel::Vst2;

bool CVSTTransportInfo::Fetch() const {
  int state = m_fetch.load(std::memory_order_acquire);
  // Only the thread that moves the state from 0 to 1 calls the host. The pointer is written before
  // the release store of 2, so a thread that reads 2 with acquire also sees the pointer. A null
  // answer is kept too, and the host is not asked again.
  if (state == 0 && m_fetch.compare_exchange_strong(state, 1, std::memory_order_acq_rel)) {
    m_timeInfo = m_effect.getTimeInfo(kTimeInfoFilter);
    m_fetch.store(2, std::memory_order_release);
    return m_timeInfo != nullptr;
  }
  return m_fetch.load(std::memory_order_acquire) == 2 && m_timeInfo != nullptr;
}

const VstTimeInfo* CVSTTransportInfo::Valid(VstInt32 flag) const {
  if (!Fetch()) return nullptr;
  // A flag of 0 asks for the record without requiring a validity bit.
  return flag == 0 || (m_timeInfo->flags & flag) != 0 ? m_timeInfo : nullptr;
}

double CVSTTransportInfo::GetTempo() const {
  const VstTimeInfo* info = Valid(kVstTempoValid);
  return info ? info->tempo : 0.0;
}

int CVSTTransportInfo::GetTimeSigNumerator() const {
  const VstTimeInfo* info = Valid(kVstTimeSigValid);
  return info ? info->timeSigNumerator : 0;
}

int CVSTTransportInfo::GetTimeSigDenominator() const {
  const VstTimeInfo* info = Valid(kVstTimeSigValid);
  return info ? info->timeSigDenominator : 0;
}

std::int64_t CVSTTransportInfo::GetPositionInSamples() const {
  const VstTimeInfo* info = Valid(0);
  if (!info) return 0;
  const double x = info->samplePos;
  // The cast cuts toward zero, so the half is added away from zero: 10.5 gives 11 and -10.5 gives
  // -11.
  return std::int64_t(x >= 0.0 ? x + 0.5 : x - 0.5);
}

double CVSTTransportInfo::GetPositionInSeconds() const {
  const VstTimeInfo* info = Valid(0);
  return info && info->sampleRate != 0.0 ? info->samplePos / info->sampleRate : 0.0;
}

double CVSTTransportInfo::GetPositionInQuarterNotes() const {
  const VstTimeInfo* info = Valid(kVstPpqPosValid);
  return info ? info->ppqPos : 0.0;
}

double CVSTTransportInfo::GetBarStartPosition() const {
  const VstTimeInfo* info = Valid(kVstBarsValid);
  return info ? info->barStartPos : 0.0;
}

double CVSTTransportInfo::GetLoopStart() const {
  const VstTimeInfo* info = Valid(kVstCyclePosValid);
  return info ? info->cycleStartPos : 0.0;
}

double CVSTTransportInfo::GetLoopEnd() const {
  const VstTimeInfo* info = Valid(kVstCyclePosValid);
  return info ? info->cycleEndPos : 0.0;
}

int CVSTTransportInfo::FrameRateCode(VstInt32 smpteFrameRate) noexcept {
  static constexpr int kCodes[14] = {1, 2, 3, 5, 4, 6, 1, 1, 7, 8, 9, 10, 0, 0};
  return smpteFrameRate >= 0 && smpteFrameRate < 14 ? kCodes[smpteFrameRate] : 0;
}

int CVSTTransportInfo::GetFrameRate() const {
  const VstTimeInfo* info = Valid(kVstSmpteValid);
  return info ? FrameRateCode(info->smpteFrameRate) : 0;
}

double CVSTTransportInfo::GetSMPTEOffset() const {
  const VstTimeInfo* info = Valid(kVstSmpteValid);
  // An offset of 40 gives 0.5 frames.
  return info ? info->smpteOffset * 0.0125 : 0.0;
}

bool CVSTMIDITarget::SendEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event) {
  const int at = m_events.numEvents;
  VstEvent* const* pointers = EventPointers(m_events);
  // A full list or an empty slot refuses the event and leaves the count as it was.
  if (at >= kMaxBlockEvents || !pointers[at]) return false;
  auto* record = reinterpret_cast<VstMidiEvent*>(pointers[at]);
  std::memset(record, 0, sizeof *record);
  const std::uint8_t* data = event.GetData();
  // The record takes at most four bytes; a longer event is cut and still counts as sent.
  const int size = data ? std::min(event.GetSize(), 4) : 0;
  for (int i = 0; i < size; ++i) record->midiData[i] = char(data[i]);
  record->byteSize = sizeof(VstMidiEvent);
  const double time = event.GetTime();
  // The time is cut to whole frames. Negative times and NaN fail the comparison and become 0, and
  // the cap of 2.0e9 keeps the cast within 32 bits.
  record->deltaFrames = time > 0.0 ? VstInt32(std::min(time, 2.0e9)) : 0;
  record->type = kVstMidiType;
  // Raised last, so the count covers only finished records.
  m_events.numEvents = at + 1;
  return true;
}

bool CVSTMIDITarget::SendEvents(const Wexel::Audio::MIDI::IConstMIDIEvents& events) {
  // Stops at the first refusal; the events already written stay in the list.
  for (int i = 0; i < events.GetCount(); ++i)
    if (!SendEvent(events.GetAt(i))) return false;
  return true;
}

}  // namespace WexelExt::VSTPlugin
