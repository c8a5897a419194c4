// One host block through a hosted VST3 plug-in.
#include <algorithm>

#include "plugin-host/vst3/VST3AudioProcessor.h"
#include "plugin-host/vst3/VST3MidiEvents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;
using DSP::IAudioStream;

void CVST3AudioProcessor::Silence(const DSP::FilterProcessData& block) {
  if (!block.outputs) return;
  for (int m = 0; m < block.outputs->GetCount(); ++m) block.outputs->GetAt(m).SetSilent(true);
}

void CVST3AudioProcessor::Process(const DSP::FilterProcessData& block) {
  // Set before the lock is tried, so blocks that end up silent count as activity too.
  m_activity.store(true);
  // Only tried: a set-up or an idle flush under way costs this block, never a wait.
  if (!m_processLock.TryLock()) {
    Silence(block);
    return;
  }
  m_processLock.SetValue(true);
  if (!m_processor || !m_setUp.load()) {
    Silence(block);
    m_processLock.Unlock();
    return;
  }
  // Collected ahead of the bypass branch, because both the bypassed and the normal path deliver
  // these edits.
  IParameterChanges* changes = CollectParamChanges();
  FillProcessContext();
  // A negative index selects the host's own bypass, a delay as long as the plug-in's latency, so
  // the dry signal stays in line with the processed one. The delay is also fed while the plug-in
  // runs, so that it already holds the recent input when the bypass is switched on.
  if (m_bypassIndex < 0) {
    m_bypassDelay.SetDelay(GetLatency());
    if (m_bypassed.load()) {
      ProcessBypassed(block, changes);
      m_processLock.Unlock();
      return;
    }
    m_bypassDelay.Write(block);
  }
  ProcessData data;
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numInputs = int32(m_inputBuses.size());
  data.numOutputs = int32(m_outputBuses.size());
  data.inputs = m_inputBuses.data();
  data.outputs = m_outputBuses.data();
  data.outputParameterChanges = &m_outputChanges;
  data.inputEvents = &m_inputEvents;
  data.outputEvents = &m_outputEvents;
  data.processContext = &m_context;
  const std::int32_t total = std::max(block.sampleCount, 0);
  // Never more than the plug-in was set up for; each chunk has its own changes, at offsets
  // within it.
  for (std::int32_t from = 0; from < total; from += m_pluginBlock) {
    // With m_pluginBlock at 512, a block of 1200 frames runs as 512, 512 and 176.
    const std::int32_t frames = std::min(m_pluginBlock, total - from);
    // The collected edits belong to the first chunk alone; without the clear, each later chunk
    // would apply them again.
    if (from > 0) {
      m_inputChanges.Clear();
      changes = nullptr;
    }
    // Controller and program messages add points to m_inputChanges, so the plug-in must be given
    // that list even when no edits were collected and changes is null.
    if (AddChunkEvents(block, from, frames)) changes = &m_inputChanges;
    BindChannels(block, from, frames);
    data.numSamples = frames;
    data.inputParameterChanges = changes;
    // Input events are dropped right after the call so that the next chunk does not play them
    // again. Output is sent and copied back before the next pass binds the channels anew and
    // reuses the work buffers, and the context then moves on by the frames just played.
    m_processor->process(data);
    m_inputEvents.Clear();
    SendOutputEvents(block.midiOutput, from);
    m_outputChanges.Clear();
    CopyBack(block, from, frames);
    AdvanceProcessContext(m_context, frames);
  }
  m_processLock.Unlock();
}

void CVST3AudioProcessor::ProcessBypassed(const DSP::FilterProcessData& block, IParameterChanges* changes) {
  m_bypassDelay.Process(block);
  if (block.inputEvents && block.midiOutput) block.midiOutput->SendEvents(*block.inputEvents);
  // Edits still reach the plug-in, so that it is current when the bypass ends.
  if (changes) {
    m_inputEvents.Clear();
    FlushParamChanges(changes);
  }
}

// Points each plug-in channel at the host's samples where they are contiguous, otherwise at a work
// buffer. Channels are numbered straight through all buses, so i and k index both the host streams
// and m_work. Runs once per chunk, since the pointers include the chunk's start.
void CVST3AudioProcessor::BindChannels(const DSP::FilterProcessData& block, std::int32_t from,
                                       std::int32_t frames) {
  const int hostInputs = block.inputs ? block.inputs->GetCount() : 0;
  std::size_t i = 0;
  for (std::size_t bus = 0; bus < m_inputChannels.size(); ++bus) {
    for (float*& pointer : m_inputChannels[bus]) {
      const IAudioStream* stream = int(i) < hostInputs ? &block.inputs->GetAt(int(i)) : nullptr;
      if (stream && stream->GetStride() == 1 && stream->GetReadSamples()) {
        pointer = const_cast<float*>(stream->GetReadSamples()) + from;
      } else {
        // A single host input feeds every channel.
        const IAudioStream* source = stream ? stream : hostInputs == 1 ? &block.inputs->GetAt(0) : nullptr;
        const float* samples = source ? source->GetReadSamples() : nullptr;
        const std::int32_t stride = source ? source->GetStride() : 0;
        float* work = m_work[i].GetWriteSamples();
        // Gathers interleaved samples into a contiguous run: with stride 2 and from 512, frame 3
        // is read from index 1030. Without a source the channel is filled with zeros, so nothing
        // of an earlier chunk is left in it.
        for (std::int32_t k = 0; k < frames; ++k) work[k] = samples ? samples[(from + k) * stride] : 0.0f;
        pointer = work;
      }
      ++i;
    }
  }
  const int hostOutputs = block.outputs ? block.outputs->GetCount() : 0;
  std::size_t k = 0;
  for (std::size_t bus = 0; bus < m_outputChannels.size(); ++bus) {
    for (float*& pointer : m_outputChannels[bus]) {
      IAudioStream* stream = int(k) < hostOutputs ? &block.outputs->GetAt(int(k)) : nullptr;
      float* samples = stream && stream->GetStride() == 1 ? stream->GetWriteSamples() : nullptr;
      // The work buffer stands in for an output that is missing, interleaved or without samples.
      // It may be the one holding the input of the same number, in which case the plug-in works in
      // place.
      pointer = samples ? samples + from : m_work[k].GetWriteSamples();
      ++k;
    }
  }
}

// Sorts the block's messages that fall inside this chunk: notes and the like go to m_inputEvents,
// controllers and program changes become parameter points. Returns true only when points were
// added, not for events.
bool CVST3AudioProcessor::AddChunkEvents(const DSP::FilterProcessData& block, std::int32_t from,
                                         std::int32_t frames) {
  if (!block.inputEvents) return false;
  bool points = false;
  const int count = std::min(block.inputEvents->GetCount(), kMaxEvents);
  for (int e = 0; e < count; ++e) {
    const MIDI::IConstMIDIEvent& message = block.inputEvents->GetAt(e);
    const double at = message.GetTime();
    // The half-open range gives a message to one chunk only: with 512 frames from 0, time 511.5
    // becomes offset 511 and time 512 waits for the next chunk. Written as a negation, the test
    // also drops a time that is not a number.
    if (!(at >= from && at < from + frames)) continue;
    const int32 offset = int32(at - from);
    Event event{};
    if (!ToVST3Event(message, event)) continue;
    // The legacy controller type serves here only as a marker from the conversion; such an event
    // is not queued for the plug-in but turned into parameter points.
    if (event.type != Event::kLegacyMIDICCOutEvent) {
      event.sampleOffset = offset;
      m_inputEvents.addEvent(event);
    } else if (event.midiCCOut.controlNumber == kCtrlProgramChange) {
      points = AddProgramPoints(message, offset) || points;
    } else {
      points = AddControllerPoints(message, offset) || points;
    }
  }
  return points;
}

bool CVST3AudioProcessor::AddControllerPoints(const MIDI::IConstMIDIEvent& message, int32 offset) {
  int16 number = 0;
  double value = 0;
  if (m_midiMapping.empty() || !ControllerValue(message, number, value) || number >= kMappable) return false;
  const std::size_t channel = message.GetData()[0] & 0x0F;
  bool added = false;
  // The mapping is a flat table of 16 channels by kMappable controllers, repeated. Channel 2 with
  // controller 7 starts at 2 * kMappable + 7 and steps by 16 * kMappable, so the same controller
  // is looked up in each repetition and may move several parameters.
  for (std::size_t at = channel * kMappable + std::size_t(number); at < m_midiMapping.size();
       at += 16 * kMappable)
    if (m_midiMapping[at] != kNoParamId && m_inputChanges.Add(m_midiMapping[at], offset, value)) added = true;
  return added;
}

// Sets the program parameters of the unit assigned to the message's channel. A parameter with
// fewer steps than the program number is passed over; with 127 steps, program 10 becomes 10/127,
// about 0.079.
bool CVST3AudioProcessor::AddProgramPoints(const MIDI::IConstMIDIEvent& message, int32 offset) {
  if (message.GetSize() < 2) return false;
  const UnitID unit = m_programUnits[message.GetData()[0] & 0x0F];
  const int32 program = message.GetData()[1] & 0x7F;
  bool added = false;
  for (const ProgramParam& param : m_programParams)
    if (param.unit == unit && param.steps >= program &&
        m_inputChanges.Add(param.id, offset, double(program) / double(param.steps)))
      added = true;
  return added;
}

void CVST3AudioProcessor::SendOutputEvents(MIDI::IMIDITarget* target, std::int32_t from) {
  if (target) {
    MIDI::CMIDIEvent message;
    for (const Event& event : m_outputEvents.Events()) {
      if (!FromVST3Event(event, message)) continue;
      // Offsets are within the chunk; the target counts from the block's start.
      message.SetTime(message.GetTime() + from);
      target->SendEvent(message);
    }
  }
  // Cleared without a target as well, or the events would pile up from chunk to chunk.
  m_outputEvents.Clear();
}

void CVST3AudioProcessor::CopyBack(const DSP::FilterProcessData& block, std::int32_t from,
                                   std::int32_t frames) {
  const int hostOutputs = block.outputs ? block.outputs->GetCount() : 0;
  for (int m = 0; m < hostOutputs; ++m) {
    IAudioStream& stream = block.outputs->GetAt(m);
    const std::int32_t stride = stream.GetStride();
    if (m < m_totalOutputs) {
      // A contiguous output was bound directly, so the plug-in has already written it; only
      // interleaved ones are scattered from their work buffer.
      if (stride == 1) continue;
      float* to = stream.GetWriteSamples();
      const float* work = m_work[std::size_t(m)].GetReadSamples();
      for (std::int32_t i = 0; to && i < frames; ++i) to[(from + i) * stride] = work[i];
      continue;
    }
    // Outputs the plug-in lacks: its only channel again, else silence.
    const IAudioStream& first = block.outputs->GetAt(0);
    // Relies on the ascending loop: output 0 has its samples for this chunk by the time a later
    // output copies them.
    const float* source = m_totalOutputs == 1 ? first.GetReadSamples() : nullptr;
    float* to = stream.GetWriteSamples();
    for (std::int32_t i = 0; to && i < frames; ++i)
      to[(from + i) * stride] = source ? source[(from + i) * first.GetStride()] : 0.0f;
  }
}

}  // namespace Wexel::Audio::VST3Host
