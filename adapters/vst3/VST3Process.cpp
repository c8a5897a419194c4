// The audio block of the component: runs on the host's audio thread, takes only the
// core's processing lock (and gives up the block when it is busy), allocates nothing and
// never speaks to the host's component handler.
#include <algorithm>
#include <cstring>

#include "adapters/vst3/VST3Controller.h"
#include "adapters/vst3/VST3Events.h"
#include "adapters/vst3/VST3Plug.h"
#include "audio/dsp/AudioStreamFunctions.h"

namespace WexelExt::VST3Plugin {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Wexel::Audio::DSP::CAudioStream;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

// Applies to the inputs alone; an output channel counts as silent only at exact zero, see
// WroteSilence.
constexpr float kSilenceThreshold = 1e-10f;

// A channel of a piece is silent when the filter marked it so or wrote only zeros into it, so
// that a host may skip what follows.
bool WroteSilence(const CAudioStream& stream) noexcept {
  // The mark saves the scan. Without it each sample is compared with exact zero: -0.0f passes as
  // silent, while a NaN or the smallest denormal does not.
  if (stream.IsSilent()) return true;
  const float* samples = stream.GetReadSamples();
  if (samples == nullptr) return true;
  // The step may be 0, as for a stream over the shared zero; the loop then reads the same float
  // each time.
  const std::int32_t step = stream.GetStride();
  for (std::int32_t i = 0; i < stream.GetLength(); ++i) {
    if (samples[std::ptrdiff_t(i) * step] != 0.0f) return false;
  }
  return true;
}

// The block's events as the filter reads them.
class CEventView : public Wexel::Audio::MIDI::IConstMIDIEvents {
 public:
  // Keeps a bare pointer into the component's event array, so that array must not reallocate while
  // the view lives. The count is set later, once the piece's events have been gathered.
  CEventView(const CMIDIEvent* events, std::int32_t count) noexcept : m_events(events), m_count(count) {}
  std::int32_t GetCount() const override { return m_count; }
  const Wexel::Audio::MIDI::IConstMIDIEvent& GetAt(int index) const override { return m_events[index]; }
  void SetCount(std::int32_t count) noexcept { m_count = count; }

 private:
  const CMIDIEvent* m_events;
  std::int32_t m_count;
};

// The streams of a piece, shown as the filter's stream lists without copying.
class CStreamView : public Wexel::Audio::DSP::IAudioStreams {
 public:
  // Holds the vector by reference, so streams rebound after the view was built are what the filter
  // sees.
  explicit CStreamView(std::vector<CAudioStream>& streams) noexcept : m_streams(streams) {}
  std::int32_t GetCount() const override { return std::int32_t(m_streams.size()); }
  const Wexel::Audio::DSP::IAudioStream& GetAt(int index) const override {
    return m_streams[std::size_t(index)];
  }
  Wexel::Audio::DSP::IAudioStream& GetAt(int index) override { return m_streams[std::size_t(index)]; }

 private:
  std::vector<CAudioStream>& m_streams;
};

// Points the stream at memory someone else owns; nothing is copied. A stride of 0 lets a single
// float stand for all count samples.
void Borrow(CAudioStream& stream, float* samples, std::int32_t count, std::int32_t stride) noexcept {
  stream = CAudioStream(samples, count, 0, stride, false);
}

// Whether a point or event at `at` belongs to the piece [offset, offset + count): the
// first piece also takes early ones, the last piece late ones.
bool InPiece(std::int32_t at, std::int32_t offset, std::int32_t count, bool last) noexcept {
  // Pieces adjoin, so each time falls into exactly one. With pieces of 256 in a block of 512, -3
  // goes to the first, 256 to the second and 600 also to the second. A block of one piece takes
  // everything, even when its count is 0.
  return (at >= offset || offset == 0) && (at < offset + count || last);
}

// Turns a block time into one relative to the piece, kept within its samples: with offset 256 and
// count 256, 300 becomes 44 and a late 600 becomes 255. The inner max keeps the upper bound at 0
// for an empty piece, as std::clamp needs bounds in order.
std::int32_t PieceTime(std::int32_t at, std::int32_t offset, std::int32_t count) noexcept {
  return std::clamp(at - offset, 0, std::max(count - 1, 0));
}

// The 32-bit and 64-bit pointers share a union in AudioBusBuffers, so doublePrecision must match
// the block's sample size. A null channel array or channel pointer is skipped. The channel must be
// below the bus's numChannels, which callers ensure.
void ClearChannel(AudioBusBuffers& bus, int channel, std::int32_t offset, std::int32_t count,
                  bool doublePrecision) noexcept {
  if (doublePrecision) {
    if (bus.channelBuffers64 && bus.channelBuffers64[channel])
      std::fill_n(bus.channelBuffers64[channel] + offset, count, 0.0);
  } else if (bus.channelBuffers32 && bus.channelBuffers32[channel]) {
    std::fill_n(bus.channelBuffers32[channel] + offset, count, 0.0f);
  }
}

}  // namespace

// Answers kResultOk on each path; a block that can't be processed comes out as silence rather than
// as an error.
tresult PLUGIN_API CVST3Plug::process(ProcessData& data) {
  const std::int32_t total = std::max(data.numSamples, 0);
  if (!m_setupApplied || data.symbolicSampleSize != kSample32) {
    SilenceAllOutputs(data);
    return kResultOk;
  }
  // A host block longer than the prepared maximum runs in pieces of it.
  const std::int32_t piece = m_setup.maxBlockSize > 0 ? m_setup.maxBlockSize : std::max(total, 1);
  // Hosts may send parameter changes without audio. One empty piece, both first and last, still
  // takes up all points and events and reports the output parameters.
  if (total == 0) {
    ProcessPiece(data, 0, 0, true);
    return kResultOk;
  }
  // With a maximum of 512, a block of 1000 runs as (0, 512) and then (512, 488) marked last; 1024
  // gives two full pieces, the second marked last, and no empty third.
  for (std::int32_t offset = 0; offset < total; offset += piece)
    ProcessPiece(data, offset, std::min(piece, total - offset), offset + piece >= total);
  return kResultOk;
}

// What the core asks of the host for one piece: the views it hands the filter live here.
class CVST3Plug::CPiece final : public Wexel::Audio::Plugin::IBlockPieceHost {
 public:
  // Built on the stack for a single piece. The views start out on the component's streams and an
  // empty event list; BindPiece fills them in.
  CPiece(CVST3Plug& plug, ProcessData& data, std::int32_t offset, std::int32_t count, bool last) noexcept
      : m_plug(plug),
        m_data(data),
        m_offset(offset),
        m_count(count),
        m_last(last),
        m_inputs(plug.m_inputStreams),
        m_outputs(plug.m_outputStreams),
        m_events(plug.m_events.data(), 0),
        m_target(data.outputEvents),
        m_transport(data.processContext) {}

  void ApplyParameterChanges() override {
    // The event array is shared by all pieces, so each starts it afresh. Parameter points go in
    // first, then the host's events behind them.
    m_plug.m_eventCount = 0;
    m_plug.ReadParameterChanges(m_data.inputParameterChanges, m_offset, m_count, m_last);
    const bool pseudoEvents = m_plug.m_eventCount > 0;
    m_plug.ReadHostEvents(m_data.inputEvents, m_offset, m_count, m_last);
    // Points arrive queue by queue, so times can run 0, 100 from one queue and then 50 from the
    // next, with host events after that. Without such points the list keeps the order the host
    // gave and the sort is skipped.
    if (pseudoEvents) Wexel::Audio::MIDI::SortMIDIEvents(m_plug.m_events.data(), m_plug.m_eventCount);
  }
  // Needs ApplyParameterChanges to have run for this piece, since the event count comes from
  // there. The result tells the core whether the inputs are silent.
  bool BindPiece(Wexel::Audio::DSP::FilterProcessData& block) override {
    m_plug.MapInputStreams(m_data, m_offset, m_count);
    m_plug.MapOutputStreams(m_data, m_offset, m_count);
    m_events.SetCount(m_plug.m_eventCount);
    block.inputs = &m_inputs;
    block.outputs = &m_outputs;
    block.inputEvents = &m_events;
    block.midiOutput = m_data.outputEvents ? &m_target : nullptr;
    block.transport = m_data.processContext ? &m_transport : nullptr;
    return Wexel::Audio::DSP::AreAudioStreamsSilent(m_inputs, kSilenceThreshold);
  }
  // Clears only this piece's range, so what earlier pieces wrote stays. Precision is fixed at 32
  // bits because process turns other sample sizes away before any piece is made.
  void SilencePiece() override {
    for (int32 b = 0; b < m_data.numOutputs; ++b)
      for (int32 c = 0; c < m_data.outputs[b].numChannels; ++c)
        ClearChannel(m_data.outputs[b], c, m_offset, m_count, false);
  }
  void PublishOutputParams(const Wexel::Audio::DSP::IConstParamsValues& values) override {
    m_plug.PublishOutputParams(values);
  }
  void ReportLatency(std::int32_t latency, std::int32_t tail) override {
    m_plug.m_tail.store(tail);
    // exchange returns the previous latency, so the flag goes up only on a real change; the same
    // value reported again leaves it alone. The flag stands in for a call to the host from the
    // audio thread.
    if (m_plug.m_latency.exchange(latency) != latency) m_plug.m_latencyChanged.store(1);
  }

 private:
  CVST3Plug& m_plug;
  ProcessData& m_data;
  std::int32_t m_offset, m_count;
  bool m_last;
  CStreamView m_inputs, m_outputs;
  CEventView m_events;
  CVST3MIDITarget m_target;
  CVST3TransportInfo m_transport;
};

void CVST3Plug::ProcessPiece(ProcessData& data, std::int32_t offset, std::int32_t count, bool last) {
  CPiece piece(*this, data, offset, count, last);
  // The core calls back into the piece from here. When it did not run, the output streams may
  // still be bound to an earlier piece, so neither they nor the output parameters are looked at.
  const bool ran = m_core->ProcessPiece(piece, count);
  m_eventCount = 0;
  if (!ran) return;
  UpdateSilenceFlags(data, offset);
  // What follows covers the whole block, not a piece, and so runs once at its end.
  if (!last) return;
  m_controller->ReportOutputs(data.outputParameterChanges);
  if (ConfigurationChannels(CurrentConfiguration(), kOutputSide) == 0) CopyInputsToOutputs(data);
  SilenceExtraOutputs(data);
}

// Silence flags say what the filter produced; a channel is silent when every piece was.
void CVST3Plug::UpdateSilenceFlags(ProcessData& data, std::int32_t offset) {
  for (int32 b = 0, stream = 0; b < data.numOutputs; ++b) {
    AudioBusBuffers& bus = data.outputs[b];
    const int channels =
        b < int32(m_outputBuses.size()) && m_outputBuses[std::size_t(b)].active
            ? std::min(bus.numChannels, ConfigurationBusChannels(CurrentConfiguration(), kOutputSide, b))
            : 0;
    for (int c = 0; c < channels && stream < int32(m_outputStreams.size()); ++c, ++stream) {
      const uint64 bit = uint64(1) << c;
      const bool silentNow = WroteSilence(m_outputStreams[std::size_t(stream)]);
      // The first piece overwrites whatever the flag held before the block; later ones can only
      // clear it. Pieces that are silent, loud, silent give 1, 0, 0.
      if (offset == 0)
        bus.silenceFlags = silentNow ? (bus.silenceFlags | bit) : (bus.silenceFlags & ~bit);
      else if (!silentNow)
        bus.silenceFlags &= ~bit;
    }
  }
}

// A full array drops the event and counts it. Growing it would allocate on the audio thread and
// leave CEventView with a dangling pointer.
void CVST3Plug::AppendEvent(const CMIDIEvent& event) noexcept {
  if (std::size_t(m_eventCount) >= m_events.size()) {
    m_droppedEvents.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  m_events[std::size_t(m_eventCount++)] = event;
}

// Walks all queues again for each piece; InPiece picks out the points that belong to it.
void CVST3Plug::ReadParameterChanges(IParameterChanges* changes, std::int32_t offset, std::int32_t count,
                                     bool last) {
  if (!changes) return;
  const CParamLayout& layout = m_controller->GetLayout();
  CMIDIEvent event;
  const int32 queues = changes->getParameterCount();
  for (int32 q = 0; q < queues; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (!queue) continue;
    const ParamID id = queue->getParameterId();
    const int32 points = queue->getPointCount();
    const EParamKind kind = layout.KindOf(id);
    if (kind == EParamKind::kInput) {
      // Only the last point of a host parameter counts, applied with the first piece.
      int32 at = 0;
      ParamValue value = 0;
      if (offset == 0 && points > 0 && queue->getPoint(points - 1, at, value) == kResultOk)
        m_controller->GetInputAdapter(int(id)).SetFromHost(value, false);
      continue;
    }
    // Parameters of other kinds are not taken from the host here.
    if (kind != EParamKind::kController && kind != EParamKind::kProgramChange) continue;
    for (int32 p = 0; p < points; ++p) {
      int32 at = 0;
      ParamValue value = 0;
      if (queue->getPoint(p, at, value) != kResultOk || !InPiece(at, offset, count, last)) continue;
      const int32 time = PieceTime(at, offset, count);
      bool made;
      if (kind == EParamKind::kController) {
        // An id at base + 2 * kControllersPerChannel + 7 splits into channel 2 and controller 7.
        const int index = int(id) - layout.ControllerBase();
        made = ControllerPointToMIDI(index / kControllersPerChannel, index % kControllersPerChannel, value,
                                     time, event);
      } else {
        made = ProgramPointToMIDI(int(id) - layout.ProgramChangeBase(), value, time, event);
      }
      if (made) AppendEvent(event);
    }
  }
}

void CVST3Plug::ReadHostEvents(IEventList* list, std::int32_t offset, std::int32_t count, bool last) {
  if (!list) return;
  CMIDIEvent converted;
  const int32 events = list->getEventCount();
  for (int32 i = 0; i < events; ++i) {
    Event event{};
    if (list->getEvent(i, event) != kResultOk || !InPiece(event.sampleOffset, offset, count, last)) continue;
    // The time is made relative to the piece before conversion, as the filter counts samples from
    // the piece's start.
    event.sampleOffset = PieceTime(event.sampleOffset, offset, count);
    if (HostEventToMIDI(event, converted)) AppendEvent(converted);
  }
}

// Leaves no input stream unbound: a missing, inactive or null channel reads zero. It still takes
// up its place, so with two stereo buses and the first inactive, streams 0 and 1 are zero and the
// second bus stays on 2 and 3.
void CVST3Plug::MapInputStreams(ProcessData& data, std::int32_t offset, std::int32_t count) {
  const auto& configuration = CurrentConfiguration();
  std::size_t next = 0;
  auto zero = [&] {
    // The mark has to follow Borrow, which replaces the whole stream object and would lose it.
    Borrow(m_inputStreams[next], &m_zero, count, 0);
    m_inputStreams[next++].SetSilent(true);
  };
  const int32 buses = std::min(data.numInputs, ConfigurationBusCount(configuration, kInputSide));
  for (int32 b = 0; b < buses && next < m_inputStreams.size(); ++b) {
    const int channels = ConfigurationBusChannels(configuration, kInputSide, b);
    const AudioBusBuffers& bus = data.inputs[b];
    const bool usable = b < int32(m_inputBuses.size()) && m_inputBuses[std::size_t(b)].active &&
                        bus.channelBuffers32 && bus.numChannels > 0;
    for (int c = 0; c < channels && next < m_inputStreams.size(); ++c) {
      float* samples = usable && c < bus.numChannels ? bus.channelBuffers32[c] : nullptr;
      // A channel the host marks silent reads the shared zero instead of its buffer.
      if (!samples || (c < 64 && (bus.silenceFlags >> c) & 1)) {
        zero();
        continue;
      }
      Borrow(m_inputStreams[next++], samples + offset, count, 1);
    }
  }
  while (next < m_inputStreams.size()) zero();
}

// Output streams are numbered across buses as the inputs are, and a channel with no host buffer
// still gets memory the filter can write to.
void CVST3Plug::MapOutputStreams(ProcessData& data, std::int32_t offset, std::int32_t count) {
  const auto& configuration = CurrentConfiguration();
  std::size_t next = 0;
  auto scratch = [&] {
    // Each stream has a scratch buffer of its own, since a shared one would mix the channels'
    // writes. It is reused from its start for each piece and must hold count samples.
    Borrow(m_outputStreams[next], m_scratch[next].data(), count, 1);
    ++next;
  };
  const int32 buses = std::min(data.numOutputs, ConfigurationBusCount(configuration, kOutputSide));
  for (int32 b = 0; b < buses && next < m_outputStreams.size(); ++b) {
    const int channels = ConfigurationBusChannels(configuration, kOutputSide, b);
    const AudioBusBuffers& bus = data.outputs[b];
    const bool usable = b < int32(m_outputBuses.size()) && m_outputBuses[std::size_t(b)].active &&
                        bus.channelBuffers32 && bus.numChannels > 0;
    for (int c = 0; c < channels && next < m_outputStreams.size(); ++c) {
      float* samples = usable && c < bus.numChannels ? bus.channelBuffers32[c] : nullptr;
      if (!samples) {
        scratch();
        continue;
      }
      // Unlike scratch, the host's buffer spans the whole block, so the piece starts at its
      // offset.
      Borrow(m_outputStreams[next++], samples + offset, count, 1);
    }
  }
  while (next < m_outputStreams.size()) scratch();
}

// The smaller count bounds the loop, so neither side is read past its end. A later piece
// overwrites what an earlier one set.
void CVST3Plug::PublishOutputParams(const Wexel::Audio::DSP::IConstParamsValues& values) {
  const int outputs = std::min(m_controller->GetLayout().outputs, values.GetCount());
  for (int i = 0; i < outputs; ++i) m_controller->GetOutputAdapter(i).SetSilently(values.GetAt(i), false);
}

void CVST3Plug::SilenceExtraOutputs(ProcessData& data) {
  const auto& configuration = CurrentConfiguration();
  const int32 buses = std::min(data.numOutputs, ConfigurationBusCount(configuration, kOutputSide));
  for (int32 b = 0; b < buses; ++b) {
    AudioBusBuffers& bus = data.outputs[b];
    // With a stereo configuration on a host bus of six channels, channels 2 to 5 are cleared and
    // flagged, adding 0x3C to the flags.
    for (int c = ConfigurationBusChannels(configuration, kOutputSide, b); c < bus.numChannels; ++c) {
      ClearChannel(bus, c, 0, data.numSamples, false);
      // The flags hold 64 bits, and a shift by 64 or more would be undefined; channels beyond that
      // are cleared but not flagged.
      if (c < 64) bus.silenceFlags |= uint64(1) << c;
    }
  }
}

void CVST3Plug::SilenceAllOutputs(ProcessData& data) {
  // This path also serves 64-bit blocks, so the precision comes from the block itself.
  const bool doublePrecision = data.symbolicSampleSize == kSample64;
  for (int32 b = 0; b < data.numOutputs; ++b) {
    AudioBusBuffers& bus = data.outputs[b];
    for (int c = 0; c < bus.numChannels; ++c) {
      ClearChannel(bus, c, 0, std::max(data.numSamples, 0), doublePrecision);
      if (c < 64) bus.silenceFlags |= uint64(1) << c;
    }
  }
}

void CVST3Plug::CopyInputsToOutputs(ProcessData& data) {
  for (int32 b = 0; b < data.numOutputs; ++b) {
    AudioBusBuffers& out = data.outputs[b];
    if (!out.channelBuffers32) continue;
    const bool hasInput = b < data.numInputs && data.inputs[b].channelBuffers32;
    // Buses and channels pair up by index. From a mono input to a stereo output, channel 0 is
    // copied and channel 1 cleared.
    const int copied = hasInput ? std::min(out.numChannels, data.inputs[b].numChannels) : 0;
    for (int c = 0; c < out.numChannels; ++c) {
      if (!out.channelBuffers32[c]) continue;
      const float* in = c < copied ? data.inputs[b].channelBuffers32[c] : nullptr;
      // A host processing in place passes the same buffer on both sides, which then already holds
      // the result. memmove allows for buffers that partly overlap.
      if (in && in != out.channelBuffers32[c])
        std::memmove(out.channelBuffers32[c], in, sizeof(float) * std::size_t(std::max(data.numSamples, 0)));
      else if (!in)
        ClearChannel(out, c, 0, std::max(data.numSamples, 0), false);
    }
  }
}

}  // namespace WexelExt::VST3Plugin
