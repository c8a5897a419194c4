/*
 * Runs a filter next to its unprocessed input, delayed by the filter's latency so that both line
 * up, and fades between the two when bypass is switched. Prepare sizes the buffers and comes
 * before processing; SetBypass flips the state and may start a fade; Run then picks the plain
 * filter, the bypassed path or RunFade for each block. Run feeds the delay lines in all three
 * cases, so a fade can start with the past input at hand. The ramp gain is 1 for active and 0 for
 * bypassed, and a gain line repeats it one latency later for the output.
 */
#include "audio/dsp/FilterBypassManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/dsp/AudioStreamFunctions.h"

namespace Wexel::Audio::DSP {

namespace {

// Zero or subnormal: all exponent bits clear.
inline float Flushed(float x) noexcept {
  std::uint32_t bits;
  // Copying the bytes is the defined way to read a float's bits. Subnormals can slow arithmetic
  // badly on many processors; infinities and NaN have exponent bits set and pass unchanged.
  std::memcpy(&bits, &x, sizeof bits);
  return (bits & 0x7F800000u) == 0 ? 0.0f : x;
}

// A default reader yields zero at every index, so the mixing loops need no special case for a
// missing, silent or short channel.
struct ChannelReader {
  const float* samples = nullptr;
  std::int32_t stride = 0;
  std::int32_t length = 0;
  float At(std::int32_t i) const noexcept {
    return samples && i < length ? samples[std::int64_t(i) * stride] : 0.0f;
  }
};

ChannelReader Channel(const IConstAudioStreams& streams, std::int32_t index) noexcept {
  ChannelReader reader;
  if (index < streams.GetCount()) {
    const IAudioStream& s = streams.GetAt(index);
    if (!s.IsSilent()) {
      reader.samples = s.GetReadSamples();
      reader.stride = s.GetStride();
      reader.length = s.GetLength();
    }
  }
  return reader;
}

// Blends along a ramp shared by the channels. From gain 0 with step 0.25 over 4 samples, g is 0,
// 0.25, 0.5 and 0.75; gain ends at 1 and the result is false, meaning that the ramp is over.
template <bool kLinear>
bool Crossfade(const IConstAudioStreams& first, const IConstAudioStreams& second, IAudioStreams& output,
               std::int32_t n, float& gain, float step, std::int32_t limit) noexcept {
  std::int32_t channels = output.GetCount();
  if (limit >= 0) channels = std::min(channels, limit);
  float g = gain;
  for (std::int32_t c = 0; c < channels; ++c) {
    const ChannelReader a = Channel(first, c);
    const ChannelReader b = Channel(second, c);
    IAudioStream& out = output.GetAt(c);
    // Each channel starts again from the caller's gain, which is written back only after the loop;
    // otherwise the second channel would go on where the first one ended.
    g = gain;
    if (!out.GetReadSamples()) continue;
    const std::int32_t count = std::min(n, out.GetLength());
    const std::int32_t stride = out.GetStride();
    float* d = out.GetWriteSamples();
    for (std::int32_t i = 0; i < count; ++i) {
      const float weight = kLinear ? 1.0f - g : 1.0f - g * g;
      d[std::int64_t(i) * stride] = Flushed(weight * a.At(i) + g * b.At(i));
      g = std::clamp(g + step, 0.0f, 1.0f);
    }
    // Samples past a short output still advance the ramp.
    for (std::int32_t i = count; i < n; ++i) g = std::clamp(g + step, 0.0f, 1.0f);
  }
  if (channels == 0)
    for (std::int32_t i = 0; i < n; ++i) g = std::clamp(g + step, 0.0f, 1.0f);
  gain = g;
  // The clamp produces exactly 0 and 1 at the ends, so comparing floats for equality is reliable
  // here.
  return g != 0.0f && g != 1.0f;
}

// out = w(g) * first + g * second with g taken per sample from gains; w(g) is
// 1 - g^2, or 1 - g when linear.
void MixWithGains(const IConstAudioStreams& first, const IConstAudioStreams& second, IAudioStreams& output,
                  std::int32_t n, const float* gains, bool linear) noexcept {
  for (std::int32_t c = 0; c < output.GetCount(); ++c) {
    const ChannelReader a = Channel(first, c);
    const ChannelReader b = Channel(second, c);
    IAudioStream& out = output.GetAt(c);
    if (!out.GetReadSamples()) continue;
    const std::int32_t count = std::min(n, out.GetLength());
    const std::int32_t stride = out.GetStride();
    float* d = out.GetWriteSamples();
    for (std::int32_t i = 0; i < count; ++i) {
      // Needs at least n entries in gains; RunFade calls RampGains first, which grows the arrays
      // if the block is longer than they are.
      const float g = gains[i];
      const float weight = linear ? 1.0f - g : 1.0f - g * g;
      d[std::int64_t(i) * stride] = Flushed(weight * a.At(i) + g * b.At(i));
    }
  }
}

// A filter's latency can move on the audio thread (a setting the host automates) before the
// host gets to set up again; the delay lines and the gain line have room for this much from
// Prepare on, so that such a change never allocates there.
constexpr double kLatencyRoomSeconds = 1.0;

CAudioStreams& NoStreams() noexcept {
  static CAudioStreams none(0, nullptr);
  return none;
}

// Writes the block's n input samples to d; silence past a short or missing input.
void CopyInput(float* d, const IAudioStream* input, std::int32_t n) noexcept {
  const float* s = input && !input->IsSilent() ? input->GetReadSamples() : nullptr;
  if (!s) {
    std::fill(d, d + n, 0.0f);
    return;
  }
  const std::int32_t stride = input->GetStride();
  const std::int32_t available = std::max(std::min(n, input->GetLength()), 0);
  if (stride == 1)
    std::copy_n(s, available, d);
  else
    for (std::int32_t i = 0; i < available; ++i) d[i] = s[std::int64_t(i) * stride];
  std::fill(d + available, d + n, 0.0f);
}

}  // namespace

bool CrossfadeAudioStreams(const IConstAudioStreams& first, const IConstAudioStreams& second,
                           IAudioStreams& output, std::int32_t n, float& gain, float step,
                           std::int32_t limit) noexcept {
  return Crossfade<false>(first, second, output, n, gain, step, limit);
}

bool LinearCrossfadeAudioStreams(const IConstAudioStreams& first, const IConstAudioStreams& second,
                                 IAudioStreams& output, std::int32_t n, float& gain, float step,
                                 std::int32_t limit) noexcept {
  return Crossfade<true>(first, second, output, n, gain, step, limit);
}

void CFilterBypassManagerBase::Prepare(IFilter* filter, double sampleRate, std::int32_t maxBlockSize) {
  m_filter = filter;
  if (m_filter) m_filter->SetProcessingFlag(!m_active);
  m_sampleRate = sampleRate;
  m_latency = m_filter ? std::max(m_filter->GetLatency(), 0) : 0;
  const IIOConfiguration* configuration = m_filter ? m_filter->GetCurrentIOConfiguration() : nullptr;
  const std::int32_t inputs = configuration ? configuration->GetInputs().GetCount() : 0;
  const std::int32_t outputs = configuration ? configuration->GetOutputs().GetCount() : 0;
  const std::int32_t widest = std::max(inputs, outputs);
  m_scratch->SetCount(widest);
  m_delayLines.SetCount(inputs);
  m_dryView.Reserve(widest);
  const std::int32_t block = std::max(maxBlockSize, 0);
  // A zero, negative or NaN sample rate gives no extra room, and the cap keeps the conversion to a
  // 32-bit integer in range.
  const double room = sampleRate > 0 ? std::min(sampleRate * kLatencyRoomSeconds, 1.0e7) : 0.0;
  const std::int32_t latencyRoom = std::max(m_latency, std::int32_t(room));
  for (std::int32_t i = 0; i < inputs; ++i) {
    CDynamicAudioStream& line = m_delayLines.GetStorage()[i];
    // The first call makes the room, the second sets the length in use. At 48000 Hz with a latency
    // of 64 and blocks of 512, that is 48512 and then 576 samples.
    line.SetLength(latencyRoom + block);
    line.SetLength(m_latency + block);
  }
  if (maxBlockSize >= 1)
    for (std::int32_t i = 0; i < widest; ++i) m_scratch->GetStorage()[i].SetLength(maxBlockSize);
  for (std::int32_t i = 0; i < inputs; ++i) {
    m_delayLines.GetStorage()[i].Clear();
    m_delayLines.GetStorage()[i].SetSilent(true);
  }
  // Has to follow the sample rate and latency assignments above, since the step is computed from
  // both.
  SetFadeTime(m_fadeTime);
  m_windowed = false;
  m_steady = 1;
  m_audioSeen = false;
  m_hasOutput = false;
  m_gain = m_active ? 1.0f : 0.0f;
  m_inputGains.assign(std::size_t(block), 0.0f);
  m_outputGains.assign(std::size_t(block), 0.0f);
  m_gainLine.reserve(std::size_t(latencyRoom));
  ResetGainLine(m_gain);
}

// Makes the delayed gains all equal, as if the ramp had stood at this gain for a whole latency.
// The run counters must agree with the line, because RunFade judges by them whether the line holds
// a single value.
void CFilterBypassManagerBase::ResetGainLine(float gain) noexcept {
  // Within the capacity reserved at Prepare unless the latency outgrew its room.
  m_gainLine.assign(std::size_t(m_latency), gain);
  m_gainLinePosition = 0;
  m_runGain = gain;
  m_runLength = m_latency;
}

// Fills the gains for the filter's input and the same ramp one latency later for the mix at its
// output, because input scaled now leaves the filter m_latency samples later.
void CFilterBypassManagerBase::RampGains(std::int32_t n) noexcept {
  const std::size_t count = std::size_t(n);
  if (m_inputGains.size() < count) {
    // A block longer than announced at Prepare.
    m_inputGains.resize(count);
    m_outputGains.resize(count);
  }
  float g = m_gain;
  for (std::size_t i = 0; i < count; ++i) {
    m_inputGains[i] = g;
    // Counts, across blocks, how many of the latest input gains were equal. Once the count reaches
    // the latency, the gain line holds nothing but that value.
    if (g == m_runGain) {
      ++m_runLength;
    } else {
      m_runGain = g;
      m_runLength = 1;
    }
    g = std::clamp(g + m_step, 0.0f, 1.0f);
  }
  m_gain = g;
  if (m_gainLine.empty()) {
    std::copy(m_inputGains.begin(), m_inputGains.begin() + std::ptrdiff_t(count), m_outputGains.begin());
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Reading the slot before overwriting it delays by the line's size. With a latency of 2 and a
    // line filled with 1, input gains 1, 0.75, 0.5, 0.25 give output gains 1, 1, 1, 0.75.
    m_outputGains[i] = m_gainLine[m_gainLinePosition];
    m_gainLine[m_gainLinePosition] = m_inputGains[i];
    if (++m_gainLinePosition == m_gainLine.size()) m_gainLinePosition = 0;
  }
}

void CFilterBypassManagerBase::SetFadeTime(double milliseconds) noexcept {
  m_fadeTime = milliseconds;
  // Without a usable rate or time a running fade ends at once, and the zero step keeps SetBypass
  // from starting another. The negated tests also catch NaN.
  if (!(m_sampleRate > 0) || !(milliseconds > 0)) {
    m_steady = 1;
    m_step = 0;
    return;
  }
  // The change per sample: 10 ms at 48000 Hz gives about 1/480.
  m_step = float(999.999952502551 / (m_sampleRate * milliseconds));
  if (m_latency > 0) {
    // Stretches the ramp to at least about one latency: with 960 samples of latency the step of
    // 1/480 drops to 1/960.
    const float perLatency = 1.0f / float(m_latency);
    if (perLatency < m_step) m_step = perLatency;
  }
  if (!m_active) m_step = -m_step;
}

void CFilterBypassManagerBase::SetBypass(bool bypassed) noexcept {
  if (m_filter) m_filter->SetProcessingFlag(bypassed);
  const bool active = !bypassed;
  if (active == m_active) return;
  m_active = active;
  // During a fade this is all that happens: the ramp turns round from its current gain, without a
  // jump.
  m_step = -m_step;
  // A fade starts only from the steady state, with a usable step and after Process has received
  // audio. Otherwise Run takes the other path from the next block on.
  if (m_step != 0.0f && m_steady == 1 && m_audioSeen) {
    m_gain = m_active ? 0.0f : 1.0f;
    m_step = m_active ? std::fabs(m_step) : -std::fabs(m_step);
    m_steady = 0;
    // The output keeps the old state's gain until the first ramped input sample has come through
    // the filter.
    ResetGainLine(m_gain);
  }
}

// Moves the newest m_windowLength samples to the front of each line and cuts the line there,
// restoring the layout BuildDry relies on: the history ends at the line's length.
void CFilterBypassManagerBase::EndWindow() noexcept {
  m_windowed = false;
  for (std::int32_t c = 0; c < m_delayLines.GetCount(); ++c) {
    CDynamicAudioStream& line = m_delayLines.GetStorage()[c];
    float* d = line.GetWriteSamples();
    std::memmove(d, d + (m_windowEnd - m_windowLength), sizeof(float) * std::size_t(m_windowLength));
    line.SetLength(m_windowLength);
  }
}

// Used while the filter is active and steady, when the dry signal is not mixed. Input is just
// appended, and the history moves to the front only when the capacity runs out, not on each block
// as in BuildDry. With a latency of 64, blocks of 512, a capacity of 48512 and a starting length
// of 576, 93 blocks are appended before the first move.
void CFilterBypassManagerBase::KeepHistory(const IConstAudioStreams* source, std::int32_t n) noexcept {
  const std::int32_t latency = m_latency;
  const std::int32_t lines = m_delayLines.GetCount();
  if (lines == 0) return;
  if (!m_windowed) {
    // The lines are always resized together, so the first one's length and capacity stand for all.
    m_windowEnd = m_windowLength = m_delayLines.GetStorage()[0].GetLength();
    m_windowed = true;
  }
  const std::int32_t capacity = m_delayLines.GetStorage()[0].GetCapacity();
  // A latency longer than the history held, or one without room beside the block, takes
  // the lines' usual way.
  if (latency > m_windowLength || latency + n > capacity) {
    BuildDry(source, n);
    return;
  }
  const bool moveBack = m_windowEnd + n > capacity;
  const IConstAudioStreams* dry = source ? source : &NoStreams();
  for (std::int32_t c = 0; c < lines; ++c) {
    CDynamicAudioStream& line = m_delayLines.GetStorage()[c];
    float* d = line.GetWriteSamples();
    if (moveBack) std::memmove(d, d + (m_windowEnd - latency), sizeof(float) * std::size_t(latency));
    const std::int32_t end = moveBack ? latency : m_windowEnd;
    line.SetLength(end + n);
    CopyInput(line.GetWriteSamples() + end, c < dry->GetCount() ? &dry->GetAt(c) : nullptr, n);
  }
  m_windowEnd = (moveBack ? latency : m_windowEnd) + n;
  // Counts the samples before m_windowEnd that are still valid. After a move back, exactly the
  // kept latency and the new block remain.
  m_windowLength = latency + n;
}

// Leaves in each line the last latency samples followed by the n new ones, so its first n samples
// are the delayed input. With latency 3 and n 4, a line ending in e, f, g becomes e, f, g plus
// four new samples, and the block reads e, f, g and the first new one. Finally m_dry is pointed at
// the channels to mix.
void CFilterBypassManagerBase::BuildDry(const IConstAudioStreams* source, std::int32_t n) noexcept {
  if (m_windowed) EndWindow();
  const IConstAudioStreams* dry = source ? source : &NoStreams();
  // Copied also without latency: a host may hand the same buffers as input and
  // output, and the outputs are written before every dry channel has been read.
  {
    const std::int32_t latency = m_latency;
    for (std::int32_t c = 0; c < m_delayLines.GetCount(); ++c) {
      CDynamicAudioStream& line = m_delayLines.GetStorage()[c];
      const std::int32_t length = line.GetLength();
      if (latency < length) {
        float* d = line.GetWriteSamples();
        std::memmove(d, d + (length - latency), sizeof(float) * std::size_t(latency));
      }
      line.SetLength(latency + n);
      float* d = line.GetWriteSamples();
      // The latency has grown past the history held. The held samples move up against the new
      // block and silence fills the gap: 3 held samples and a latency of 5 give 2 zeros in front.
      if (latency > length) {
        std::memmove(d + (latency - length), d, sizeof(float) * std::size_t(length));
        std::fill(d, d + (latency - length), 0.0f);
      }
      CopyInput(d + latency, c < dry->GetCount() ? &dry->GetAt(c) : nullptr, n);
    }
    dry = &m_delayLines;
  }
  const IIOConfiguration* configuration = m_filter->GetCurrentIOConfiguration();
  const std::int32_t sources = dry->GetCount();
  std::int32_t inputs = 0, outputs = 0;
  bool inputBuses = false, outputBuses = false;
  if (configuration) {
    inputBuses = configuration->GetInputBuses().GetCount() > 0;
    outputBuses = configuration->GetOutputBuses().GetCount() > 0;
    inputs = GetSideInputChannels(*configuration);
    outputs = GetSideOutputChannels(*configuration);
  }
  // Keeps only leading channels that both sides have: with 4 lines, 2 from GetSideInputChannels
  // and 2 from GetSideOutputChannels, the view shows the first 2.
  std::int32_t m = sources;
  if (inputBuses) m = std::min(m, inputs);
  if (outputBuses) m = std::min(m, outputs);
  // A single input channel is repeated on each output channel, so a mono-to-stereo filter sounds
  // on both sides when bypassed.
  if (inputs == 1 && outputs > 1 && sources > 0) {
    m_dryView.SetCount(outputs);
    for (std::int32_t i = 0; i < outputs; ++i) m_dryView.SetItem(i, dry, 0);
    m_dry = &m_dryView;
  } else if (m == sources) {
    m_dry = dry;
  } else {
    m_dryView.SetCount(m);
    for (std::int32_t i = 0; i < m; ++i) m_dryView.SetItem(i, dry, i);
    m_dry = &m_dryView;
  }
}

void CFilterBypassManagerBase::SizeScratch(std::int32_t count, std::int32_t n, bool silence) noexcept {
  m_scratch->SetCount(count);
  for (std::int32_t i = 0; i < count; ++i) {
    CDynamicAudioStream& s = m_scratch->GetStorage()[i];
    s.SetLength(n);
    if (silence) {
      s.Clear();
      s.SetSilent(true);
    }
  }
}

void CFilterBypassManagerBase::Process(const FilterProcessData& data) noexcept {
  if (data.sampleCount <= 0) return;
  m_audioSeen = m_audioSeen || data.sampleCount != 0;
  if (!m_filter) return;
  m_hasOutput = true;
  // Such a filter gets the block untouched; no delay line is fed and no fade is run for it.
  if (m_filter->HandlesBypass()) {
    m_filter->Process(data);
    return;
  }
  Run(data, false);
}

bool CFilterBypassManagerBase::ProcessSilentInput(const FilterProcessData& data) noexcept {
  // Without a filter or samples, the answer of the last run is repeated.
  if (!m_filter || data.sampleCount <= 0) return m_hasOutput;
  if (m_filter->HandlesBypass()) {
    m_hasOutput = m_filter->ProcessSilentInput(data);
    return m_hasOutput;
  }
  Run(data, true);
  return m_hasOutput;
}

void CFilterBypassManagerBase::Run(const FilterProcessData& data, bool silentInput) noexcept {
  const bool addMode = m_filter->GetBypassOption1();
  const std::int32_t latency = std::max(m_filter->GetLatency(), 0);
  // The step limit and the gain line's size both depend on the latency, so both are renewed before
  // this block uses them. A running ramp goes on from m_gain.
  if (latency != m_latency) {
    m_latency = latency;
    SetFadeTime(m_fadeTime);
    ResetGainLine(m_gain);
  }
  FilterProcessData copy = data;
  // Declared at function level because copy may point to them until the filter calls below have
  // returned.
  MIDI::CMIDIEventCollection noEvents;
  CDummyMidiTarget noOutput;
  // The events go straight to the output, and the filter gets an empty list and a dummy target so
  // that it neither handles nor sends them again. This covers a fade to bypass too, since m_active
  // is already false then.
  if (data.midiOutput && !m_active && m_filter->GetBypassOption2()) {
    if (data.inputEvents) data.midiOutput->SendEvents(*data.inputEvents);
    copy.inputEvents = &noEvents;
    copy.midiOutput = &noOutput;
  }
  const IIOConfiguration* configuration = m_filter->GetCurrentIOConfiguration();
  const std::int32_t inputs = configuration ? configuration->GetInputs().GetCount() : 0;
  const std::int32_t outputs = configuration ? configuration->GetOutputs().GetCount() : 0;
  const std::int32_t n = data.sampleCount;
  m_silentInputs.SetCount(inputs);
  m_silentInputs.SetLength(n);
  const IConstAudioStreams* source = silentInput ? &m_silentInputs : data.inputs;
  // Both ways record the input before any output is written; only the fade and the bypassed path
  // need the dry signal laid out for mixing.
  if (m_steady == 1 && m_active)
    KeepHistory(source, n);
  else
    BuildDry(source, n);
  IAudioStreams& blockOutputs = data.outputs ? *data.outputs : NoStreams();
  const IConstAudioStreams& blockInputs = data.inputs ? *data.inputs : NoStreams();

  if (m_steady == 0) {
    RunFade(copy, blockInputs, blockOutputs, inputs, outputs, silentInput, addMode);
  } else if (!m_active) {
    // The bypassed filter keeps running on silence into the scratch streams, so its tail goes on;
    // that output is heard only in add mode.
    SizeScratch(outputs, n, false);
    copy.inputs = silentInput ? data.inputs : nullptr;
    copy.outputs = m_scratch;
    m_hasOutput = m_filter->ProcessSilentInput(copy);
    CopyAudioStreamsClearRest(*m_dry, blockOutputs, n);
    if (addMode) MixAudioStreams(*m_scratch, blockOutputs, n);
  } else if (silentInput) {
    m_hasOutput = m_filter->ProcessSilentInput(copy);
  } else {
    m_filter->Process(copy);
  }
  // The pointer refers to streams arranged for this block only.
  m_dry = nullptr;
}

void CFilterBypassManagerBase::RunFade(const FilterProcessData& copy, const IConstAudioStreams& blockInputs,
                                       IAudioStreams& blockOutputs, std::int32_t inputs, std::int32_t outputs,
                                       bool silentInput, bool addMode) noexcept {
  const std::int32_t n = copy.sampleCount;
  RampGains(n);
  FilterProcessData wet = copy;
  if (silentInput) {
    SizeScratch(outputs, n, true);
    wet.outputs = m_scratch;
    m_hasOutput = m_filter->ProcessSilentInput(wet);
  } else {
    // The scratch streams are the filter's input and output at once, so they need the larger of
    // the two channel counts.
    SizeScratch(std::max(inputs, outputs), n, true);
    // The first operand is silent, which leaves the input times g: the filter is faded at its
    // input.
    MixWithGains(m_silentInputs, blockInputs, *m_scratch, n, m_inputGains.data(), true);
    wet.inputs = m_scratch;
    wet.outputs = m_scratch;
    m_filter->Process(wet);
  }
  if (addMode) {
    // The wet signal already carries g from its input, so the dry part takes 1 - g. For a filter
    // that passes its input unchanged, g = 0.25 gives 0.75 + 0.25 = 1.
    MixWithGains(*m_dry, m_silentInputs, blockOutputs, n, m_outputGains.data(), true);
    MixAudioStreams(*m_scratch, blockOutputs, n);
  } else {
    // Here the wet signal is scaled by g a second time, and the dry weight 1 - g^2 matches that.
    // For a filter that passes its input unchanged, g = 0.5 gives 0.75 + 0.5 * 0.5 = 1.
    MixWithGains(*m_dry, *m_scratch, blockOutputs, n, m_outputGains.data(), false);
  }
  // Over once the ramp has reached its end and the output has followed it.
  const bool atEnd = m_gain == 0.0f || m_gain == 1.0f;
  // m_gain is the gain for the next sample and may not be in the gain line yet. With a latency of
  // 100, the fade goes on until 100 input samples have had the end gain; stopping earlier would
  // make the output jump.
  if (atEnd && (m_latency == 0 || (m_runGain == m_gain && m_runLength >= m_latency))) m_steady = 1;
}

}  // namespace Wexel::Audio::DSP
