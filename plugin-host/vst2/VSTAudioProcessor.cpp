/*
 * Drives a VST2 effect through its dispatcher and processReplacing. Setup announces rate, block
 * size and channels and sizes the buffers; Process then cuts a block into pieces no longer than
 * the announced size, and for each piece sends the MIDI input, gathers channel pointers, runs the
 * effect and copies back what it could not write directly. MIDI from the effect goes to
 * m_blockTarget or m_pending, both guarded by m_midiLock. The effect can call back in the middle
 * of processReplacing, so that lock must not be held around it.
 */
#include "plugin-host/vst2/VSTAudioProcessor.h"

#include <time.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "audio/dsp/MIDIEvent.h"

namespace Wexel::Audio::VSTHost {

using namespace Vst2;
using DSP::IAudioStream;

namespace {

// A speaker arrangement record with room for `channels` speakers.
std::vector<VstIntPtr> SpeakerArrangement(int channels) {
  // The record already has room for 8 speakers, so only those beyond add to it: 10 channels add
  // two. The storage is made of VstIntPtr to align the record, with the byte count rounded up to
  // whole elements.
  const std::size_t bytes =
      sizeof(VstSpeakerArrangement) + sizeof(VstSpeakerProperties) * std::size_t(std::max(channels - 8, 0));
  std::vector<VstIntPtr> storage((bytes + sizeof(VstIntPtr) - 1) / sizeof(VstIntPtr), 0);
  auto* record = reinterpret_cast<VstSpeakerArrangement*>(storage.data());
  record->type = channels == 0   ? kSpeakerArrEmpty
                 : channels == 1 ? kSpeakerArrMono
                 : channels == 2 ? kSpeakerArrStereo
                                 : kSpeakerArrUserDefined;
  record->numChannels = channels;
  for (int c = 0; c < channels; ++c) record->speakers[c].type = std::numeric_limits<VstInt32>::max();
  return storage;
}

std::unique_ptr<DSP::CIOConfiguration> Configuration(const DSP::IIOConfiguration& from, int inputs,
                                                     int outputs) {
  std::vector<DSP::CInputInfo> in(std::size_t(std::max(inputs, 0)));
  std::vector<DSP::COutputInfo> out(std::size_t(std::max(outputs, 0)));
  for (int i = 0; i < inputs && i < from.GetInputs().GetCount(); ++i)
    in[std::size_t(i)].SetName(from.GetInputs().GetAt(i).GetName());
  for (int i = 0; i < outputs && i < from.GetOutputs().GetCount(); ++i)
    out[std::size_t(i)].SetName(from.GetOutputs().GetAt(i).GetName());
  return std::make_unique<DSP::CIOConfiguration>(inputs, outputs, "Main", in.data(), out.data());
}

}  // namespace

CVSTAudioProcessor::CVSTAudioProcessor(AEffect* effect, audioMasterCallback host)
    : m_params(effect, host), m_effect(effect) {
  const int inputs = std::max(effect->numInputs, 0), outputs = std::max(effect->numOutputs, 0);
  std::vector<DSP::CInputInfo> in(static_cast<std::size_t>(inputs));
  std::vector<DSP::COutputInfo> out(static_cast<std::size_t>(outputs));
  for (int i = 0; i < inputs; ++i) {
    // Zeroed first and ended by hand below, so a plug-in that fills the whole label still leaves a
    // terminated string.
    VstPinProperties pin{};
    if (Dispatch(effGetInputProperties, i, 0, &pin)) {
      pin.label[sizeof pin.label - 1] = 0;
      in[std::size_t(i)].SetName(pin.label);
    }
  }
  for (int i = 0; i < outputs; ++i) {
    VstPinProperties pin{};
    if (Dispatch(effGetOutputProperties, i, 0, &pin)) {
      pin.label[sizeof pin.label - 1] = 0;
      out[std::size_t(i)].SetName(pin.label);
    }
  }
  m_processInfo = std::make_unique<DSP::CProcessInfo>(inputs, outputs, in.data(), out.data());
  m_current = Configuration(*m_processInfo, inputs, outputs);
  m_time.sampleRate = m_sampleRate;
  RefreshTimeInfo();
  BuildChannels();
  char bypass[] = "bypass", time[] = "receiveVstTimeInfo", older[] = "receiveTimeInfo",
       cockos[] = "hasCockosExtensions";
  m_canBypass = Dispatch(effCanDo, 0, 0, bypass) == 1;
  // The published capability name, and the name some plug-ins answer instead.
  m_wantsTime.store(Dispatch(effCanDo, 0, 0, time) == 1 || Dispatch(effCanDo, 0, 0, older) == 1);
  if (Dispatch(effCanDo, 0, 0, cockos) != 0)
    for (int i = 0; i < m_params.GetCount(); ++i) m_params.Item(i).SetExtensionFlag(true);
}

VstIntPtr CVSTAudioProcessor::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt) {
  return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

void CVSTAudioProcessor::BuildChannels() {
  m_inputs.assign(std::size_t(std::max(m_effect->numInputs, 0)), nullptr);
  m_outputs.assign(std::size_t(std::max(m_effect->numOutputs, 0)), nullptr);
  // Blocks run in pieces of the block size, so work buffers of that size never grow.
  m_work.resize(std::max(m_inputs.size(), m_outputs.size()));
  for (auto& buffer : m_work) buffer.SetLength(GetHostBlockSize());
  // Room for a second of latency (more when the plug-in reports more), so that a latency that
  // grows while it plays allocates nothing on the audio thread.
  const std::int32_t room = std::max(GetLatency(), std::int32_t(m_sampleRate));
  // At 44100 Hz a latency of 512 gives room for 44100 frames and one of 60000 gives 60000. The
  // channel count is the smaller side, since a dry channel needs both an input and an output.
  m_bypassDelay.Setup(room, std::int32_t(std::min(m_inputs.size(), m_outputs.size())));
}

std::int32_t CVSTAudioProcessor::GetTailSize() {
  const VstIntPtr tail = Dispatch(effGetTailSize);
  // The plug-in's 0 means that it gives no tail size and 1 that it has no tail; they become -1 and
  // 0, and other values pass unchanged.
  return tail == 0 ? -1 : tail == 1 ? 0 : std::int32_t(tail);
}

// The effect is switched off while its rate, block size and speakers change, and is left running
// afterwards even if it was stopped before.
void CVSTAudioProcessor::Setup(double sampleRate, const DSP::FilterSetup& setup) {
  Stop();
  m_sampleRate = sampleRate;
  Dispatch(effSetSampleRate, 0, 0, nullptr, float(sampleRate));
  m_maxBlock = std::max(setup.maxBlockSize, 0);
  Dispatch(effSetBlockSize, 0, GetHostBlockSize());
  // A negative count (none given) announces the plug-in's own.
  const int inputs =
      setup.inputChannels < 0 ? m_effect->numInputs : std::min(m_effect->numInputs, setup.inputChannels);
  const int outputs =
      setup.outputChannels < 0 ? m_effect->numOutputs : std::min(m_effect->numOutputs, setup.outputChannels);
  std::vector<VstIntPtr> in = SpeakerArrangement(inputs), out = SpeakerArrangement(outputs);
  // A nonzero answer accepts the arrangement. With 4 outputs on the effect and 2 asked for,
  // m_current then has 2; on refusal it has the effect's 4.
  if (Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(in.data()), out.data()) != 0)
    m_current = Configuration(*m_processInfo, inputs, outputs);
  else
    m_current = Configuration(*m_processInfo, m_effect->numInputs, m_effect->numOutputs);
  m_time.sampleRate = sampleRate;
  Start();
  // Comes last because it depends on the new rate and block size, and on a latency that the effect
  // may only settle once it is switched on.
  BuildChannels();
}

void CVSTAudioProcessor::Start() {
  if (m_started) return;
  Dispatch(effMainsChanged, 0, 1);
  m_started = true;
}

void CVSTAudioProcessor::Stop() {
  if (!m_started) return;
  Dispatch(effMainsChanged, 0, 0);
  m_started = false;
}

void CVSTAudioProcessor::SetBypass(bool bypassed) {
  if (m_canBypass) Dispatch(effSetBypass, 0, bypassed ? 1 : 0);
  if (m_bypassed.exchange(bypassed) != bypassed) m_bypassEvents.Notify();
}

void CVSTAudioProcessor::SetParamValue(std::int32_t index, double value) {
  // SetValueFromHost makes no automation callback; an index out of range is ignored.
  if (index >= 0 && index < m_params.GetCount()) m_params.Item(index).SetValueFromHost(value);
}

VstTimeInfo* CVSTAudioProcessor::RequestTimeInfo() noexcept {
  m_wantsTime.store(true);
  // Points into this object, so it stays valid as long as the processor does; Process refreshes
  // the contents in place.
  return &m_time;
}

void CVSTAudioProcessor::RefreshTimeInfo() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  m_time.nanoSeconds = double(now.tv_sec) * 1e9 + double(now.tv_nsec);
  m_time.flags |= kVstNanosValid;
  if (m_time.tempo != 0.0) {
    m_time.flags |= kVstTempoValid;
  } else {
    // Gives the plug-in a usable tempo, while the cleared flag says that it is not a real one.
    m_time.tempo = 100.0;
    m_time.flags &= ~kVstTempoValid;
  }
  if (m_time.timeSigNumerator != 0 && m_time.timeSigDenominator != 0) {
    m_time.flags |= kVstTimeSigValid | kVstBarsValid | kVstPpqPosValid;
  } else {
    m_time.timeSigNumerator = 4;
    m_time.timeSigDenominator = 4;
    m_time.flags &= ~kVstTimeSigValid;
    m_time.flags |= kVstBarsValid | kVstPpqPosValid;
  }
}

void CVSTAudioProcessor::FillTimeInfo(const DSP::FilterProcessData&) noexcept {
  // The framework's transport answers no questions yet: the record carries the rate, the
  // system time and the defaults, with the play and record state of the previous block kept.
  const VstInt32 kept = m_time.flags & (kVstTransportPlaying | kVstTransportRecording);
  const double position = m_time.samplePos;
  // Must be cleared before RefreshTimeInfo, which would otherwise find the 100 it wrote last time
  // and flag it as a valid tempo.
  m_time = VstTimeInfo{};
  m_time.flags = kept;
  m_time.samplePos = position;
  m_time.sampleRate = m_sampleRate;
  RefreshTimeInfo();
}

VstIntPtr CVSTAudioProcessor::ProcessEventsFromPlugin(const VstEvents* events) {
  if (!events || events->numEvents < 1) return 0;
  std::lock_guard<std::mutex> guard(m_midiLock);
  // Inside a block the event goes straight to the block's target; between blocks, or when Process
  // did not get the lock, m_blockTarget is null and m_pending takes it.
  MIDI::IMIDITarget& target = m_blockTarget ? *m_blockTarget : m_pending;
  bool all = true;
  MIDI::CMIDIEvent event;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* record = Vst2::EventPointers(*events)[i];
    if (!record || record->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(record);
    for (int b = 0; b < 3; ++b) event.GetData()[b] = std::uint8_t(midi->midiData[b]);
    event.SetSize(3);
    event.SetTime(midi->deltaFrames);
    // SendEvent stands on the left so that it still runs after an earlier event was refused.
    all = target.SendEvent(event) && all;
  }
  return all ? 1 : 0;
}

void CVSTAudioProcessor::SendInputEvents(const DSP::FilterProcessData& block, std::int32_t offset,
                                         std::int32_t frames) {
  if (!block.inputEvents) return;
  VstEvents* list = m_events.Events();
  int count = 0;
  for (int k = 0; k < block.inputEvents->GetCount() && count < kMaxEvents; ++k) {
    const MIDI::IConstMIDIEvent& event = block.inputEvents->GetAt(k);
    const double at = event.GetTime();
    const bool last = offset + frames >= block.sampleCount;
    // Events belong to their piece; the first takes early ones, the last late ones.
    if ((at < offset && offset > 0) || (at >= offset + frames && !last)) continue;
    VstMidiEvent& record = m_events.Record(count++);
    record = VstMidiEvent{};
    record.type = kVstMidiType;
    record.byteSize = sizeof(VstMidiEvent);
    // Turns block time into piece time. In a block of 2500 frames cut at 1024, an event at 1500 is
    // sent with the second piece at 476, one at -3 with the first at 0, and one at 2600 with the
    // last, 452 frames long, at 451.
    record.deltaFrames = VstInt32(std::clamp(at - offset, 0.0, double(std::max(frames - 1, 0))));
    const std::uint8_t* data = event.GetData();
    for (int b = 0; data && b < std::min(event.GetSize(), 4); ++b) record.midiData[b] = char(data[b]);
  }
  list->numEvents = count;
  list->reserved = 0;
  if (count > 0) Dispatch(effProcessEvents, 0, 0, list);
}

float* CVSTAudioProcessor::InputPointer(const DSP::FilterProcessData& block, int j, std::int32_t offset,
                                        std::int32_t frames) {
  const int streams = block.inputs ? block.inputs->GetCount() : 0;
  // A single stream feeds every input, so mono reaches both sides of a stereo effect; with 2
  // streams and 4 inputs, the last two get silence.
  const IAudioStream* stream = j < streams    ? &block.inputs->GetAt(j)
                               : streams == 1 ? &block.inputs->GetAt(0)
                                              : nullptr;
  if (stream && j < streams && stream->GetStride() == 1 && stream->GetReadSamples())
    return const_cast<float*>(stream->GetReadSamples()) + offset;
  float* work = m_work[std::size_t(j)].GetWriteSamples();
  const float* from = stream ? stream->GetReadSamples() : nullptr;
  const std::int32_t stride = stream ? stream->GetStride() : 0;
  for (std::int32_t i = 0; i < frames; ++i) work[i] = from ? from[(offset + i) * stride] : 0.0f;
  return work;
}

void CVSTAudioProcessor::ProcessPiece(const DSP::FilterProcessData& block, std::int32_t offset,
                                      std::int32_t frames) {
  SendInputEvents(block, offset, frames);
  for (std::size_t j = 0; j < m_inputs.size(); ++j) m_inputs[j] = InputPointer(block, int(j), offset, frames);
  const int outputStreams = block.outputs ? block.outputs->GetCount() : 0;
  for (std::size_t i = 0; i < m_outputs.size(); ++i) {
    IAudioStream* stream = int(i) < outputStreams ? &block.outputs->GetAt(int(i)) : nullptr;
    float* samples = stream && stream->GetStride() == 1 ? stream->GetWriteSamples() : nullptr;
    // A missing or strided stream gets the work buffer, without the offset because that buffer
    // holds one piece only. Input and output i may share m_work[i], in which case the effect works
    // in place.
    m_outputs[i] = samples ? samples + offset : m_work[i].GetWriteSamples();
  }
  m_effect->processReplacing(m_effect, m_inputs.data(), m_outputs.data(), frames);
  const int copied = std::min(outputStreams, m_current->GetOutputs().GetCount());
  for (int k = 0; k < copied && std::size_t(k) < m_outputs.size(); ++k) {
    IAudioStream& stream = block.outputs->GetAt(k);
    float* samples = stream.GetWriteSamples();
    // Contiguous streams were written directly, so only strided ones are filled here: with stride
    // 2, frame 3 of the piece at 1024 lands in sample 2054.
    if (stream.GetStride() == 1 || !samples) continue;
    for (std::int32_t i = 0; i < frames; ++i)
      samples[(offset + i) * stream.GetStride()] = m_work[std::size_t(k)].GetWriteSamples()[i];
  }
}

void CVSTAudioProcessor::Process(const DSP::FilterProcessData& block) {
  // The effect may have gained channels since Setup, and processReplacing expects as many pointers
  // as its current counts.
  if (std::size_t(std::max(m_effect->numInputs, 0)) > m_inputs.size() ||
      std::size_t(std::max(m_effect->numOutputs, 0)) > m_outputs.size())
    BuildChannels();
  if (m_wantsTime.load()) FillTimeInfo(block);
  // Only tried: a thread that sends MIDI outside a block never holds the audio thread up; its
  // events wait for the next block.
  if (m_midiLock.try_lock()) {
    m_blockTarget = block.midiOutput;
    // Events kept since an earlier block go out before the effect adds new ones. Without a target
    // they stay in m_pending.
    if (m_blockTarget && m_pending.GetEvents().GetCount() > 0) {
      m_blockTarget->SendEvents(m_pending.GetEvents());
      m_pending.Clear();
    }
    m_midiLock.unlock();
  }
  if (!m_canBypass) {
    m_bypassDelay.SetDelay(GetLatency());
    // Without a bypass of its own the effect is not run at all here: the delayed input takes its
    // place and MIDI is passed through.
    if (m_bypassed.load()) {
      m_bypassDelay.Process(block);
      if (block.inputEvents && block.midiOutput) block.midiOutput->SendEvents(*block.inputEvents);
      std::lock_guard<std::mutex> guard(m_midiLock);
      m_blockTarget = nullptr;
      return;
    }
    // Keeps the delay line supplied while the effect runs, so that switching to bypass finds the
    // recent input. It comes before the pieces because outputs may share memory with inputs.
    m_bypassDelay.Write(block);
  }
  // Blocks longer than the announced maximum always run in pieces of it.
  const std::int32_t piece = GetHostBlockSize();
  const std::int32_t total = std::max(block.sampleCount, 0);
  for (std::int32_t offset = 0; offset < total; offset += piece)
    ProcessPiece(block, offset, std::min(piece, total - offset));
  std::lock_guard<std::mutex> guard(m_midiLock);
  // The target came with this block, so MIDI sent after it must not go there.
  m_blockTarget = nullptr;
}

}  // namespace Wexel::Audio::VSTHost
