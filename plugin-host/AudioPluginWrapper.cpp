/*
 * Runs a hosted processor at a ratio of the host's sample rate by converting each block on the way
 * in and out. Setup has to come first: it configures the hosted processor, reads its channel
 * counts, then builds the converters and buffers Process works with. Process takes the audio up,
 * moves events in, runs the hosted processor, then moves events out and takes the audio down. The
 * two converter delays measured in Setup, both kept in host samples, tie audio, events, transport
 * and reported latency together. Before Setup, and after Destroy, blocks go straight to the hosted
 * processor.
 */
#include "plugin-host/AudioPluginWrapper.h"

#include <algorithm>
#include <cmath>

#include "audio/dsp/AudioStreamFunctions.h"

namespace Wexel::Audio::PluginHost {

namespace {

// The block size buffers are prepared for when the host names none.
constexpr std::int32_t kDefaultBlock = 512;
// Least event count the MIDI buffers are sized for. Setup takes four events per sample when that
// is more: a block of 256 gets 2048, a block of 1024 gets 4096.
constexpr std::int32_t kMinEvents = 2048;

std::int32_t RoundHalfAway(double value) noexcept { return std::int32_t(std::lround(value)); }

void SetLengths(DSP::CDynamicAudioStreams& streams, std::int32_t length) {
  for (std::int32_t i = 0; i < streams.GetCount(); ++i) streams.GetStorage()[i].SetLength(length);
}

// Moves every event by delta samples.
void ShiftEvents(MIDI::CBufferMIDITarget& buffer, double delta) noexcept {
  // One delta for all events keeps their order. Times may become negative, as they do for events
  // MoveEventsOut holds back.
  MIDI::IMIDIEvents& events = buffer.GetWritableEvents();
  for (std::int32_t i = 0; i < events.GetCount(); ++i)
    events.GetAt(i).SetTime(events.GetAt(i).GetTime() + delta);
}

}  // namespace

// The delay is in host samples, so it comes off before scaling. At ratio 2 with a delay of 16,
// host sample 1000 becomes 1968, and host sample 0 becomes -32.
std::int64_t CLocalTransportInfoWrapper::GetPositionInSamples(std::int64_t hostSamples) const noexcept {
  return std::llround((double(hostSamples) - m_upLatency) * m_ratio);
}

// Seconds run alike at both rates, so the ratio plays no part; 48 samples of delay at 48000 Hz
// take off one millisecond.
double CLocalTransportInfoWrapper::GetPositionInSeconds(double hostSeconds) const noexcept {
  return hostSeconds - m_upLatency / m_sampleRate;
}

double CLocalTransportInfoWrapper::GetPositionInQuarterNotes(double hostQuarterNotes, double tempo,
                                                             int denominator) const noexcept {
  const double beatsPerSecond = tempo / 60.0;
  if (beatsPerSecond == 0.0) return hostQuarterNotes;
  double delay = m_upLatency / m_sampleRate * beatsPerSecond;
  // A beat is one note of the denominator's kind, so it is converted to quarters: at tempo 120 a
  // delay of 0.01 s is 0.02 beats, which over 8 is 0.01 quarter notes. Without a positive
  // denominator a beat counts as a quarter.
  if (denominator > 0) delay *= 4.0 / double(denominator);
  return hostQuarterNotes - delay;
}

CAudioPluginWrapper::CAudioProcessorWrapper::CAudioProcessorWrapper(Plugin::IAudioProcessor& wrapped,
                                                                    double ratio, std::int32_t quality)
    : m_wrapped(wrapped), m_ratio(ratio), m_quality(quality) {}

std::int32_t CAudioPluginWrapper::CAudioProcessorWrapper::GetTailSize() {
  const std::int32_t tail = m_wrapped.GetTailSize();
  return tail < 0 ? tail : RoundHalfAway(double(tail) / m_ratio);
}

std::int32_t CAudioPluginWrapper::CAudioProcessorWrapper::GetLatency() {
  // Adds before rounding, so fractions are not lost part by part: a hosted latency of 4 at ratio 2
  // with delays of 10.4 each gives 22.8, hence 23. Both delays are zero until Setup has measured
  // them, so the result can change there.
  return RoundHalfAway(double(m_wrapped.GetLatency()) / m_ratio + m_upLatency + m_downLatency);
}

Plugin::IParamList& CAudioPluginWrapper::CAudioProcessorWrapper::GetParams() { return m_wrapped.GetParams(); }

void CAudioPluginWrapper::CAudioProcessorWrapper::Setup(double sampleRate, const DSP::FilterSetup& setup) {
  m_sampleRate = sampleRate;
  DSP::FilterSetup oversampled = setup;
  // A negative block size is handed on unconverted; zero and above are scaled to the oversampled
  // length.
  if (setup.maxBlockSize >= 0)
    oversampled.maxBlockSize = DSP::CSampleRateConverter::OutputFramesFor(setup.maxBlockSize, m_ratio);
  m_wrapped.Setup(sampleRate * m_ratio, oversampled);

  Destroy();
  // Read after the hosted Setup. These counts size the converters, buffers and stream lists, and
  // the resampling steps loop over them, so a changed I/O configuration needs another Setup.
  const std::int32_t inputs = m_wrapped.GetCurrentIOConfiguration().GetInputs().GetCount();
  const std::int32_t outputs = m_wrapped.GetCurrentIOConfiguration().GetOutputs().GetCount();
  m_up = std::make_unique<DSP::CSampleRateConverter>(inputs, m_quality);
  m_down = std::make_unique<DSP::CSampleRateConverter>(outputs, m_quality);
  // The up converter's delay is divided by the ratio to bring it to host samples. The down
  // converter already puts out host samples, so its delay is used as it is.
  m_upLatency = std::max(m_up->GetLatency(m_ratio), 0.0) / m_ratio;
  m_downLatency = std::max(m_down->GetLatency(1.0 / m_ratio), 0.0);

  // Sized for the largest host block at this ratio, so that blocks do not allocate.
  const std::int32_t block = setup.maxBlockSize > 0 ? setup.maxBlockSize : kDefaultBlock;
  const std::int32_t longest = DSP::CSampleRateConverter::OutputFramesFor(block, m_ratio);
  m_oversampledInputs.SetCount(inputs);
  m_oversampledOutputs.SetCount(outputs);
  // Both directions share these buffers, hence the larger count. This works because ResampleUp is
  // done with them before ResampleDown starts.
  m_hostRateBuffers.SetCount(std::max(inputs, outputs));
  SetLengths(m_oversampledInputs, longest);
  SetLengths(m_oversampledOutputs, longest);
  SetLengths(m_hostRateBuffers, block);
  m_inputRefs.SetCount(inputs);
  m_outputRefs.SetCount(outputs);
  const std::int32_t events = std::max(kMinEvents, 4 * std::max(setup.maxBlockSize, 0));
  for (MIDI::CBufferMIDITarget* buffer : {&m_midiIn, &m_midiOut}) {
    buffer->Clear();
    buffer->Resize(events);
    buffer->Clear();
  }
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Destroy() {
  m_up.reset();
  m_down.reset();
  m_oversampledInputs.SetCount(0);
  m_oversampledOutputs.SetCount(0);
  m_hostRateBuffers.SetCount(0);
  m_inputRefs.SetCount(0);
  m_outputRefs.SetCount(0);
  m_midiIn.Clear();
  m_midiOut.Clear();
}

std::int32_t CAudioPluginWrapper::CAudioProcessorWrapper::ResampleUp(const DSP::FilterProcessData& block) {
  const std::int32_t frames = block.sampleCount;
  const std::int32_t channels = m_inputRefs.GetCount();
  if (!block.inputs || channels == 0) {
    // With nothing to convert, the hosted inputs are marked silent and the block length comes from
    // the ratio alone.
    for (std::int32_t i = 0; i < m_oversampledInputs.GetCount(); ++i)
      m_oversampledInputs.GetAt(i).SetSilent(true);
    return RoundHalfAway(double(frames) * m_ratio);
  }
  for (std::int32_t i = 0; i < channels; ++i) {
    auto& buffer = m_hostRateBuffers.GetStorage()[i];
    // The hosted processor has more inputs than the host supplies; the converter still needs a
    // stream for every channel, so the missing ones get silence.
    if (i >= block.inputs->GetCount()) {
      buffer.SetLength(frames);
      buffer.SetSilent(true);
      m_inputRefs.Set(i, &buffer);
      continue;
    }
    const DSP::IAudioStream& host = block.inputs->GetAt(i);
    // A host stream is used directly only if its samples are contiguous and cover the whole block;
    // otherwise it is copied into a buffer that is.
    if (host.GetReadSamples() && host.GetStride() == 1 && host.GetLength() >= frames) {
      // Read only by the converter.
      m_inputRefs.Set(i, const_cast<DSP::IAudioStream*>(&host));
    } else {
      buffer.SetLength(frames);
      DSP::CopyAudioStream(host, buffer, frames);
      m_inputRefs.Set(i, &buffer);
    }
  }
  return m_up->Process(m_inputRefs, m_oversampledInputs, frames, m_ratio);
}

void CAudioPluginWrapper::CAudioProcessorWrapper::MoveEventsIn(const DSP::FilterProcessData& block,
                                                               std::int32_t oversampled) {
  if (block.inputEvents) {
    for (std::int32_t i = 0; i < block.inputEvents->GetCount(); ++i) {
      MIDI::CMIDIEvent event(block.inputEvents->GetAt(i));
      // Delays the event as much as the audio, then scales it: at ratio 2 with a delay of 16, host
      // time 100 becomes 232. An event late in the block can land beyond its end; it then stays in
      // the buffer for a later block.
      event.SetTime((event.GetTime() + m_upLatency) * m_ratio);
      m_midiIn.SendEvent(event);
    }
  }
  m_midiIn.LimitToBefore(double(oversampled));
}

void CAudioPluginWrapper::CAudioProcessorWrapper::MoveEventsOut(const DSP::FilterProcessData& block,
                                                                std::int32_t oversampled) {
  // Events up to the down converter's delay before the block's end come out in this block.
  const double due = double(oversampled) - m_ratio * m_downLatency;
  if (due > 0) {
    if (block.midiOutput) {
      m_midiOut.LimitToBefore(due);
      const MIDI::IConstMIDIEvents& events = m_midiOut.GetEvents();
      for (std::int32_t i = 0; i < events.GetCount(); ++i) {
        MIDI::CMIDIEvent event(events.GetAt(i));
        event.SetTime(event.GetTime() / m_ratio + m_downLatency);
        block.midiOutput->SendEvent(event);
      }
    }
    // Runs even when the host takes no MIDI output, so events left from earlier blocks do not pile
    // up.
    m_midiOut.ConsumeBefore(due);
  }
  // The rest belongs to later blocks, whose time starts one block later.
  ShiftEvents(m_midiOut, -(double(oversampled) - std::max(due, 0.0)));
  m_midiIn.ConsumeBefore(double(oversampled));
}

void CAudioPluginWrapper::CAudioProcessorWrapper::ResampleDown(const DSP::FilterProcessData& block,
                                                               std::int32_t oversampled) {
  const std::int32_t frames = block.sampleCount;
  const std::int32_t channels = m_outputRefs.GetCount();
  if (!block.outputs || channels == 0) return;
  for (std::int32_t i = 0; i < channels; ++i) {
    DSP::IAudioStream* host = i < block.outputs->GetCount() ? &block.outputs->GetAt(i) : nullptr;
    // Writes straight into the host's stream when it is contiguous and long enough. Otherwise, or
    // when the host offers fewer outputs, the converter writes into a buffer of our own.
    if (host && host->GetReadSamples() && host->GetStride() == 1 && host->GetLength() >= frames) {
      m_outputRefs.Set(i, host);
    } else {
      auto& buffer = m_hostRateBuffers.GetStorage()[i];
      buffer.SetLength(frames);
      m_outputRefs.Set(i, &buffer);
    }
  }
  const std::int32_t produced =
      m_down->Process(m_oversampledOutputs, m_outputRefs, oversampled, 1.0 / m_ratio);
  for (std::int32_t i = 0; i < channels; ++i) {
    DSP::IAudioStream& out = m_outputRefs.GetAt(i);
    // A converter that gave fewer samples leaves no stale ones behind.
    if (produced < frames)
      std::fill(out.GetWriteSamples() + std::max(produced, 0), out.GetWriteSamples() + frames, 0.0f);
    // A differing address means the channel went through our buffer and still has to be copied to
    // the host. Channels the host has no output for are dropped.
    if (i < block.outputs->GetCount() && &out != &block.outputs->GetAt(i))
      DSP::CopyAudioStream(out, block.outputs->GetAt(i), frames);
  }
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Process(const DSP::FilterProcessData& block) {
  if (!m_up) {
    m_wrapped.Process(block);
    return;
  }
  DSP::FilterProcessData oversampled = block;
  // Lives on the stack for this call, so the hosted processor must not keep the transport pointer
  // beyond its Process.
  std::optional<CLocalTransportInfoWrapper> transport;
  if (block.transport) {
    transport.emplace(*block.transport, m_ratio, m_upLatency, m_sampleRate);
    oversampled.transport = &*transport;
  }
  // The streams are given room for the most samples the converter may put out; the number it
  // really produced becomes the hosted block's sample count.
  const std::int32_t longest = DSP::CSampleRateConverter::OutputFramesFor(block.sampleCount, m_ratio);
  SetLengths(m_oversampledInputs, longest);
  SetLengths(m_oversampledOutputs, longest);

  const std::int32_t frames = ResampleUp(block);
  MoveEventsIn(block, frames);
  // The condition covers both tests: events carried over from an earlier block are delivered even
  // when the host passes no event list now.
  oversampled.inputEvents =
      block.inputEvents || m_midiIn.GetEvents().GetCount() > 0 ? &m_midiIn.GetEvents() : nullptr;
  if (block.midiOutput) oversampled.midiOutput = &m_midiOut;
  oversampled.inputs = &m_oversampledInputs;
  oversampled.outputs = &m_oversampledOutputs;
  oversampled.sampleCount = frames;
  m_wrapped.Process(oversampled);
  MoveEventsOut(block, frames);
  ResampleDown(block, frames);
}

// The plug-in must not be null. The processor keeps a reference into it, so m_plugin has to stay
// declared before m_processor: it is then built first and destroyed last.
CAudioPluginWrapper::CAudioPluginWrapper(std::unique_ptr<Plugin::IAudioPlugin> plugin, double ratio,
                                         std::int32_t quality)
    : m_plugin(std::move(plugin)), m_processor(m_plugin->GetAudioProcessor(), ratio, quality) {}

bool CAudioPluginWrapper::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // The plug-in interface itself does not promise serialization, so it is asked for at run time.
  const auto* state = dynamic_cast<const Serialization::ISerialize*>(m_plugin.get());
  return state && state->SerializeTo(stream);
}

bool CAudioPluginWrapper::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  auto* state = dynamic_cast<Serialization::IDeSerialize*>(m_plugin.get());
  return state && state->DeSerializeFrom(stream);
}

}  // namespace Wexel::Audio::PluginHost
